/*
 * Finds the link under a tap on the label and, if its ID fits, opens URL through the parent gate.
 */
#include "interface/TextLinkHandler.h"

#include "data/Endpoints.h"
#include "engine/scene/ComponentRegistry.h"
#include "interface/SiteButton.h"

KIV_COMPONENT(KivUtils::Interface::TextLinkHandler);

namespace KivUtils::Interface {

TextLinkHandler::TextLinkHandler() : URL(Data::Endpoints::Get().publisherSite + "/index.php?page=support#1") {}

void TextLinkHandler::OnCreate() { _tmpTextBox = Get<Engine::TextLabel>(); }

void TextLinkHandler::PointerClick(Engine::Vec2 screen) {
  Engine::TextLabel* label = _tmpTextBox.Get();
  if (!label) return;
  const std::string link = label->LinkAt(Engine::Vec3{screen.x, screen.y, 0});
  // Compares the start only, so SUPPORT_LINK_ID_2 fits as well. The empty check is needed because
  // an empty LinkID would match a tap beside any link.
  if (link.empty() || link.rfind(LinkID, 0) != 0) return;
  SiteButton::OpenGuarded(URL);
}

}  // namespace KivUtils::Interface
