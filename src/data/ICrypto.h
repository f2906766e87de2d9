#pragma once
#include <string>

namespace KivUtils::Data {

// Turns a document text into its stored form and back.
class ICrypto {
 public:
  virtual ~ICrypto() = default;
  virtual std::string Encrypt(const std::string& originalString) = 0;
  virtual std::string Decrypt(const std::string& cryptedString) = 0;
};

}  // namespace KivUtils::Data
