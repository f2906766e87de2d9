#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"

namespace KivUtils::Interface {

// On a UI text label: a tap on a link whose ID starts with LinkID opens URL in the browser, behind
// the parent gate.
class TextLinkHandler : public Engine::UiSelectable {
 public:
  std::string LinkID = "SUPPORT_LINK_ID";
  std::string URL;  // the publisher's support page unless set
  Engine::Handle<Engine::TextLabel> _tmpTextBox;

  TextLinkHandler();

  static void Describe(Engine::Fields<TextLinkHandler>& f) {
    f.Inherit<Engine::UiSelectable>()("LinkID", &TextLinkHandler::LinkID)("URL", &TextLinkHandler::URL);
  }

  void PointerClick(Engine::Vec2 screen) override;

 protected:
  void OnCreate() override;
};

}  // namespace KivUtils::Interface
