#pragma once
#include <filesystem>
#include <memory>

#include "data/Crypto.h"
#include "data/io/common/AbstractSaveFileIO.h"

namespace KivUtils::Data::IO {

// Copies in the user's documents folder: documents / folder / (file + ".sav"), for desktop
// systems. Writes run as background jobs; their completion is reported on the main thread.
class StandaloneSaveFileIO : public Common::AbstractSaveFileIO<Crypto> {
 public:
  StandaloneSaveFileIO();
  ~StandaloneSaveFileIO() override;

  std::string ReadFile(const std::string& folderName, const std::string& fileName, bool encrypted) override;
  void WriteFile(const std::string& folderName, const std::string& fileName, const std::string& data,
                 bool encrypted) override;
  bool SaveFileExists(const std::string& folderName, const std::string& fileName) override;
  const char* LayerName() const override { return "StandaloneSaveFileIO"; }

  // Waits until every write started so far is on disk (shutdown); the completions follow on the
  // main thread.
  void WaitForWrites();

  static constexpr int MAX_RETRIES = 5;
  const std::filesystem::path baseFolder;

 private:
  void WriteFileAsync(std::filesystem::path path, std::string text);
  std::filesystem::path PathOf(const std::string& folderName, const std::string& fileName) const;
  struct Pending;
  std::shared_ptr<Pending> pending_;
};

}  // namespace KivUtils::Data::IO
