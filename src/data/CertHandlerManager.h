#pragma once
#include <optional>

#include "engine/net/Http.h"

namespace KivUtils::Data {

// The certificate policy every request of the app gets: the standard validation of the chain and
// the host name. A request whose certificate fails it fails with the transfer's error.
class CertHandlerManager {
 public:
  static CertHandlerManager& Instance();
  static void ApplyCertHandler(Engine::WebRequestDef& request);
  // None: the standard validation with the default trust store.
  std::optional<Engine::CertificatePolicy> GetCertificateHandler() const { return std::nullopt; }
};

}  // namespace KivUtils::Data
