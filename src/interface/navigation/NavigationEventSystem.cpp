/*
 * Owns the navigation hub and ties its life to a component in the scene. getInstance() makes the
 * hub and its manager object on demand; when the manager is destroyed, reset() empties the hub's
 * events and puts a new hub with a higher generation in place. Before a start event is raised, the
 * navigator is fetched so that it can subscribe to a hub it has not joined yet.
 */
#include "interface/navigation/NavigationEventSystem.h"

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "interface/navigation/Navigator.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Interface {
namespace {
std::unique_ptr<NavigationEventSystem>& hub() {
  static std::unique_ptr<NavigationEventSystem> h;
  return h;
}
Engine::Handle<NavigationEventManager>& managerInstance() {
  static Engine::Handle<NavigationEventManager> h;
  return h;
}
// The navigator goes first: it is subscribed to the hub.
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { NavigationEventSystem::reset(); }), true);
}  // namespace

NavigationEventSystem::NavigationEventSystem() {
  // The first hub gets 1, so the navigator's initial 0 never matches a real hub.
  static std::uint64_t made = 0;
  generation_ = ++made;
}

NavigationEventSystem* NavigationEventSystem::getInstance() {
  if (!hub()) hub() = std::make_unique<NavigationEventSystem>();
  hub()->checkOrCreateManager();
  return hub().get();
}

void NavigationEventSystem::checkOrCreateManager() {
  // A manager already being destroyed counts as gone, so the hub is not left hosted by an object
  // about to disappear.
  if (manager && !manager->IsDestroying()) return;
  manager = Engine::World::Create("NAVIGATION_EVENT_MANAGER")->Add<NavigationEventManager>();
}

void NavigationEventSystem::reset() {
  if (auto& h = hub()) {
    h->NavigationStartEvent.Clear();
    h->NavigationCompleteEvent.Clear();
    h->manager.Reset();
  }
  // Replaced rather than cleared, so a dispatch under way finishes on the old hub.
  static std::unique_ptr<NavigationEventSystem> retired;
  retired = std::move(hub());
  hub() = std::make_unique<NavigationEventSystem>();
}

void NavigationEventSystem::dispatchNavivigationStartEvent(NavigationEventParamsRef param) {
  Navigator::getInstance();  // subscribes the navigator to this very hub
  NavigationStartEvent.Raise(param);
}

void NavigationEventSystem::dispatchNavivigationCompleteEvent(NavigationEventParamsRef param) {
  NavigationCompleteEvent.Raise(param);
}

NavigationEventManager* NavigationEventManager::Instance() { return managerInstance().Get(); }

void NavigationEventManager::OnCreate() { managerInstance() = this; }

void NavigationEventManager::OnDestroyed() {
  // A newer manager may have registered itself by now; its handle must stay.
  if (managerInstance() == this) managerInstance().Reset();
  NavigationEventSystem::reset();
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::NavigationEventManager);
