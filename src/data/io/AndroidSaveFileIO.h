#pragma once
#include <filesystem>

#include "data/Crypto.h"
#include "data/io/common/AbstractSaveFileIO.h"

namespace KivUtils::Data::IO {

// The file copy: persistent data folder / (file name + ".sav"). The folder name is not used.
class AndroidSaveFileIO : public Common::AbstractSaveFileIO<Crypto> {
 public:
  std::string ReadFile(const std::string& folderName, const std::string& fileName, bool encrypted) override;
  // Replaces the file atomically: a crash leaves the old copy or the new one.
  void WriteFile(const std::string& folderName, const std::string& fileName, const std::string& data,
                 bool encrypted) override;
  bool SaveFileExists(const std::string& folderName, const std::string& fileName) override;
  const char* LayerName() const override { return "AndroidSaveFileIO"; }

  static std::filesystem::path PathOf(const std::string& fileName);
};

}  // namespace KivUtils::Data::IO
