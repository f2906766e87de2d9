#pragma once

namespace KivUtils::Common::Logging {

// Marker for code that must log through KIVLogger; it has no behaviour.
struct MustUseKIVLoggerAttribute {};

}  // namespace KivUtils::Common::Logging
