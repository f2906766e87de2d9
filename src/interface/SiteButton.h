#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// Opens the publisher's web page in the browser, behind the parent gate.
class SiteButton : public Engine::Component {
 public:
  std::string url;  // the publisher's site when blank

  static void Describe(Engine::Fields<SiteButton>& f) { f("url", &SiteButton::url); }

  // Opens an http(s) address behind the parent gate.
  static void OpenGuarded(const std::string& address);

 protected:
  void OnStart() override;

 private:
  void clicked(Engine::SceneObject* target, Events::MouseEventType type);
};

// Opens the publisher's developer page in the app store, behind the parent gate.
class PlayStoreButton : public Engine::Component {
 public:
  std::string url;

  static void Describe(Engine::Fields<PlayStoreButton>& f) { f("url", &PlayStoreButton::url); }

 protected:
  void OnStart() override;

 private:
  void clicked(Engine::SceneObject* target, Events::MouseEventType type);
};

}  // namespace KivUtils::Interface
