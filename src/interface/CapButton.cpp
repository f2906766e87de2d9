/*
 * Routes a click from either a sprite or a UI button to openCap(), which reads the object's name
 * to decide between the intro movie and a chapter. A chapter is passed on through the shared
 * ActionList index, which must be set before the navigation request goes out.
 */
#include "interface/CapButton.h"

#include "common/StringUtils.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Controls.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/video/MovieConfig.h"

KIV_COMPONENT(KivUtils::Interface::CapButton);

namespace KivUtils::Interface {

using Target = NavigationEventParams::NavigationTargetType;

void CapButton::OnStart() {
  // An object with both components is wired through the sprite path alone.
  if (Get<Engine::SpriteRenderer>()) {
    wirePointer();
  } else if (auto* ui = Get<Engine::UiButton>()) {
    ui->onClick.Subscribe(Engine::Handle<CapButton>(this), [this] { openCap(); });
  }
}

void CapButton::buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) {
  InterfaceButton::buttonEvent(target, type);
  if (type == Events::MouseEventType::CLICK) openCap();
}

void CapButton::openCap() {
  auto* hub = NavigationEventSystem::getInstance();
  const std::string& name = Object().Name();
  if (name == "intro") {
    MovieConfig::Create(
        {.targetMovie = "intro.mp4", .targetScene = "Interface", .prevScene = "Interface", .useLoadingScreen = true});
    hub->dispatchNavivigationStartEvent(MakeNavigationRequest(Target::MOVIE, ""));
    return;
  }
  const std::string number = name.rfind("cap", 0) == 0 ? name.substr(3) : std::string();
  if (!Common::StringUtils::isInt(number)) {
    Engine::Log::Error("The chapter button " + name + " has no chapter number after \"cap\".");
    return;
  }
  // Names count from 1 and the index from 0, so "cap12" selects index 11. The reset makes a
  // reopened chapter begin at its first action.
  ActionList::currentChapterIndex() = std::stoi(number) - 1;
  if (ActionList* chapter = ActionList::currentChapter()) chapter->Reset();
  hub->dispatchNavivigationStartEvent(MakeNavigationRequest(Target::CAPITOL, ""));
}

}  // namespace KivUtils::Interface
