#pragma once
#include <stdexcept>

namespace Engine {

// Input that cannot be decoded or decrypted: bad Base64, a cipher text that is not whole
// blocks, wrong padding after decryption (usually a wrong key or damaged data).
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine
