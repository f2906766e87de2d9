/*
 * Holds the capture flag's storage; each thread starts with it off.
 */
#include "logging/CaptureGuard.h"

namespace KivUtils::Common::Logging {

thread_local bool CaptureGuard::IgnoreCapture = false;

}  // namespace KivUtils::Common::Logging
