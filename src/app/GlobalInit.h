#pragma once
#include <string>

#include "data/API/VersionCheck.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ObjectTemplate.h"

// Brings the app from the start-up scene to the logo film: logging, online services, settings,
// the connectivity check, the navigator's loading screen, quality and volumes, then the logo.
class GlobalInit : public Engine::Component {
 public:
  Engine::TemplateRef loadingScreenTemplate;
  // A scene named on the command line: opened at once in place of the logo once the app is set up.
  static inline std::string DirectScene;

  void ServicesInitComplete(bool result);
  void versionCheckDone(KivUtils::Interface::Standalone::VersionCheckState state);
  void openLogo();

  static void Describe(Engine::Fields<GlobalInit>& f) { f("loadingScreenTemplate", &GlobalInit::loadingScreenTemplate); }

 protected:
  void OnCreate() override;

 private:
  static Engine::Routine DoGlobalInit(Engine::Handle<GlobalInit> self);
};
