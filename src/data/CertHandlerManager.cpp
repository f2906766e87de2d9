/*
 * Puts the shared certificate policy into a request definition, which must happen before the
 * request is sent.
 */
#include "data/CertHandlerManager.h"

namespace KivUtils::Data {

CertHandlerManager& CertHandlerManager::Instance() {
  static CertHandlerManager instance;
  return instance;
}

void CertHandlerManager::ApplyCertHandler(Engine::WebRequestDef& request) {
  request.certificate = Instance().GetCertificateHandler();
}

}  // namespace KivUtils::Data
