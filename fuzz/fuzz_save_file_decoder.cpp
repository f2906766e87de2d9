// The stored form of a save file and the document text inside it: decoding, decryption (once and
// twice) and parsing never crash, and every readable document survives writing and reading back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Crypto.h"
#include "data/DataNode.h"
#include "data/io/common/AbstractSaveFileIO.h"

using KivUtils::Data::Crypto;
using KivUtils::Data::DataNode;

namespace {

void checkRoundTrip(const DataNode::Ptr& doc) {
  std::string once = doc->ToString();
  std::string twice = DataNode::Parse(once)->ToString();
  if (once != twice) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  static Crypto crypto;

  // As stored text: the layers' decrypt-once-then-twice rule.
  try {
    std::string once = crypto.Decrypt(input);
    if (!KivUtils::Data::IO::Common::AbstractSaveFileIO<Crypto>::TryVerify(once)) crypto.Decrypt(once);
  } catch (const std::exception&) {
  }

  // As document text.
  try {
    auto doc = DataNode::Parse(input);
    checkRoundTrip(doc);
    if (doc->IsObject()) {
      std::string text = doc->ToString();
      if (crypto.Decrypt(crypto.Encrypt(text)) != text) __builtin_trap();
      for (const auto& key : doc->Keys()) {
        auto member = (*doc)[key];
        (void)member.ToInt();
        (void)member.ToFloat();
        (void)member.ToFlag();
      }
    }
  } catch (const KivUtils::Data::DataFormatError&) {
  }
  return 0;
}
