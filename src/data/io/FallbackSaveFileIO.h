#pragma once
#include "data/Crypto.h"
#include "data/io/common/AbstractSaveFileIO.h"

namespace KivUtils::Data::IO {

// The copy in the preferences store, under the file name as key. The folder name is not used.
class FallbackSaveFileIO : public Common::AbstractSaveFileIO<Crypto> {
 public:
  std::string ReadFile(const std::string& folderName, const std::string& fileName, bool encrypted) override;
  void WriteFile(const std::string& folderName, const std::string& fileName, const std::string& data,
                 bool encrypted) override;
  bool SaveFileExists(const std::string& folderName, const std::string& fileName) override;
  const char* LayerName() const override { return "FallbackSaveFileIO"; }
};

}  // namespace KivUtils::Data::IO
