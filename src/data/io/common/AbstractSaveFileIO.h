#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "data/DataNode.h"
#include "data/io/common/ISaveFileIO.h"
#include "engine/io/Files.h"

namespace KivUtils::Data::IO::Common {

// Base of the storage layers; T is the cipher.
template <typename T>
class AbstractSaveFileIO : public ISaveFileIO {
 public:
  FileWriteHandler& FileWriteCompelte() override { return fileWriteCompelte_; }

  // True when the text parses as a JSON object.
  static bool TryVerify(const std::string& contents) {
    try {
      return DataNode::Parse(contents)->IsObject();
    } catch (const std::exception&) {
      return false;
    }
  }

  // Stored copies larger than this are refused unread: settings and scores are a few hundred bytes.
  static constexpr std::size_t MaxStoredSize = 16u << 20;

 protected:
  // Decrypts once, or twice for a copy that was encrypted twice; throws failMessage when neither
  // gives a document. Decoding and decryption errors pass through.
  std::string DecryptVerified(const std::string& stored, const char* failMessage) {
    std::string once = crypto.Decrypt(stored);
    if (TryVerify(once)) return once;
    std::string twice = crypto.Decrypt(once);
    if (TryVerify(twice)) return twice;
    throw std::runtime_error(failMessage);
  }

  // The whole file, decrypted as above when asked; read errors throw.
  std::string ReadStoredFile(const std::filesystem::path& path, bool encrypted, const char* failMessage) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > MaxStoredSize) throw std::runtime_error("Save file " + path.string() + " is too large");
    auto text = Engine::Files::Read(path);
    if (!text) throw std::runtime_error("Could not read " + path.string());
    return encrypted ? DecryptVerified(*text, failMessage) : *text;
  }

  void RaiseWriteComplete(bool success) {
    if (fileWriteCompelte_.HasSubscribers()) fileWriteCompelte_.Raise(success);
  }

  T crypto;

 private:
  FileWriteHandler fileWriteCompelte_;
};

}  // namespace KivUtils::Data::IO::Common
