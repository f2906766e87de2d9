#pragma once
#include "data/API/VersionCheck.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ObjectTemplate.h"

// Brings the app from the start-up scene to the logo film: logging, online services, settings,
// the connectivity check, the navigator's loading screen, quality and volumes, then the logo.
class GlobalInit : public Engine::Component {
 public:
  Engine::TemplateRef loadingScreenTemplate;

  void ServicesInitComplete(bool result);
  void versionCheckDone(KivUtils::Interface::Standalone::VersionCheckState state);
  void openLogo();

  static void Describe(Engine::Fields<GlobalInit>& f) { f("loadingScreenTemplate", &GlobalInit::loadingScreenTemplate); }

 protected:
  void OnCreate() override;

 private:
  static Engine::Routine DoGlobalInit(Engine::Handle<GlobalInit> self);
};
