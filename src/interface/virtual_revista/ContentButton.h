#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// An entry of the magazine's contents panel: the page it opens.
class ContentButton : public Engine::Component {
 public:
  int chapterPageIndex = 0;
  static void Describe(Engine::Fields<ContentButton>& f) { f("chapterPageIndex", &ContentButton::chapterPageIndex); }
};

}  // namespace KivUtils::Interface
