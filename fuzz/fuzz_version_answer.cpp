// The version-check answer of the publisher's API: any bytes either decode into a response or
// fail with an exception the client turns into an error response; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/API/APIResponseDecoder.h"
#include "data/API/ServerVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  try {
    auto r = KivUtils::Data::API::APIResponseDecoder::Decode<KivUtils::Data::API::ServerVersion>(body);
    if (r.Data) {
      (void)r.Data->IsValid();
      if (r.Data->Version) (void)r.Data->Version->ToString();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
