#pragma once
#include <array>
#include <string>

namespace KivUtils::Data {

// Where the network code goes: scheme and host of each service, from the build settings.
// Tests point them at loopback servers with Override.
struct Endpoints {
  std::string publisherSite;  // connectivity endpoint, online-logging switch
  std::string publisherApi;   // version query, log upload
  // The public connectivity-check services, in probe order (probes 2 to 6).
  std::array<std::string, 5> probes;

  static Endpoints Get();
  static Endpoints BuildDefaults();
  static void Override(Endpoints endpoints);
  static void Reset();
};

}  // namespace KivUtils::Data
