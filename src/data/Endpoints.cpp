/*
 * Keeps one process-wide set of service addresses, built from the build settings on first use. Get
 * returns a copy, so a caller's set stays consistent while Override swaps the shared one.
 */
#include "data/Endpoints.h"

#include <mutex>

#include "NetworkSettings.h"

namespace KivUtils::Data {
namespace {
std::mutex& mtx() {
  static std::mutex m;
  return m;
}
// Call only with mtx() held, since it returns the shared object itself.
Endpoints& current() {
  static Endpoints e = Endpoints::BuildDefaults();
  return e;
}
}  // namespace

Endpoints Endpoints::BuildDefaults() {
  Endpoints e;
  e.publisherSite = KIV_PUBLISHER_SITE;
  e.publisherApi = KIV_PUBLISHER_API;
  e.probes = {KIV_PROBE_GOOGLE, KIV_PROBE_APPLE, KIV_PROBE_CLOUDFLARE, KIV_PROBE_MICROSOFT, KIV_PROBE_UBUNTU};
  return e;
}

Endpoints Endpoints::Get() {
  std::lock_guard lock(mtx());
  return current();
}

void Endpoints::Override(Endpoints endpoints) {
  std::lock_guard lock(mtx());
  current() = std::move(endpoints);
}

void Endpoints::Reset() { Override(BuildDefaults()); }

}  // namespace KivUtils::Data
