#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ReadOnlyAssetLoadResult.h"

namespace KivUtils::Data {

// Temporary copies ("kiv_tmp.<ext>") in the persistent data folder, for playing packed videos from
// the file system. Space and naming problems throw std::runtime_error with the messages below.
class IOUtility {
 public:
  // An extraction under way; done on the main thread, polled each frame.
  class AssetTask {
   public:
    bool IsDone() const { return done_; }
    const ReadOnlyAssetLoadResult& Result() const { return result_; }

   private:
    friend class IOUtility;
    bool done_ = false;
    ReadOnlyAssetLoadResult result_;
    std::atomic<bool> copied_{false};
    bool copyOk_ = false;
  };

  static std::string GetTempFolder();
  static std::optional<std::string> GetTempFile(std::string extension);
  static std::string WriteToTempFile(const std::vector<std::uint8_t>& data, const std::string& extension = "mp4");
  // source: a missing stream throws std::invalid_argument("source").
  static std::string WriteToTempFile(std::istream* source, std::int64_t sourceLength = 0, const std::string& extension = "mp4");
  static std::int64_t GetAvailableSpace(const std::optional<std::string>& path = std::nullopt);
  static bool TryGetSpaceAndroid(const std::string& path, std::int64_t& free);
  static std::shared_ptr<AssetTask> GetRawFileFromReadOnlyAsset(const std::string& assetName);
  static bool CleanTempFiles(bool canClean = true);

  static constexpr std::size_t CopyBufferSize = 1048576;
  // Storage statistics for a path (free bytes, or none when not reported); tests stand in here.
  using SpaceSource = std::function<std::optional<std::int64_t>(const std::string& path)>;
  static void SetSpaceSourceForTests(SpaceSource source);
};

}  // namespace KivUtils::Data
