/*
 * Switches analytics off, both directly and for initialisation on startup.
 */
#include "app/AndroidInit.h"

#include "engine/app/Platform.h"

void AndroidInit::DisableAnalytcs() {
  Engine::Platform::SetAnalyticsEnabled(false);
  Engine::Platform::SetAnalyticsInitialiseOnStartup(false);
}
