/*
 * Starts the services, then polls their state each frame until it is no longer Initialising. An
 * exception at the start is logged and goes no further, so the polling still decides what is
 * reported.
 */
#include "app/PlatformServicesInit.h"

#include <exception>

#include "engine/app/Platform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

void PlatformServicesInit::OnStart() {
  try {
    Engine::OnlineServices::Initialise();
  } catch (const std::exception& e) {
    Engine::Log::Exception(e.what());
  }
}

void PlatformServicesInit::OnFrame() {
  if (dispatched) return;
  auto state = Engine::OnlineServices::GetState();
  if (state == Engine::OnlineServices::State::Initialising) return;
  // Set before Raise, so that later frames cannot repeat the report.
  dispatched = true;
  PlatformServicesInitComplete.Raise(state == Engine::OnlineServices::State::Initialised);
}

KIV_COMPONENT(PlatformServicesInit);
