#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Video downloading is withdrawn: every video travels in the assets. What stays is the download
// state, which the main interface reads; it never leaves CEHCK_NOT_RUN.
class VideoDownloader : public Engine::Component {
 public:
  enum class State { CEHCK_NOT_RUN = 0, FILES_VERIFIED = 1, NO_SPACE = 2, ERROR = 3, COULD_NOT_VERIFY = 4 };

  static State VideoState() { return videoState_; }

  static void Describe(Engine::Fields<VideoDownloader>&) {}

 protected:
  // A scene that still holds a downloader goes on without it.
  void OnCreate() override;

 private:
  static inline State videoState_ = State::CEHCK_NOT_RUN;
};

inline constexpr auto EnumEntries(VideoDownloader::State*) {
  using S = VideoDownloader::State;
  return std::array{std::pair{"CEHCK_NOT_RUN", S::CEHCK_NOT_RUN}, std::pair{"FILES_VERIFIED", S::FILES_VERIFIED},
                    std::pair{"NO_SPACE", S::NO_SPACE}, std::pair{"ERROR", S::ERROR},
                    std::pair{"COULD_NOT_VERIFY", S::COULD_NOT_VERIFY}};
}

// Holders of a download list; nothing fills or reads them any more.
class IDownloadList {
 public:
  virtual ~IDownloadList() = default;
  virtual std::vector<std::string> getFileNames() = 0;
  virtual std::vector<long> getFileSizez() = 0;
  virtual void parse(const std::string& json) = 0;
};

class GenericDownloadList : public IDownloadList {
 public:
  std::vector<std::string> fileNames;
  std::vector<long> fileSizeInBytes;
  std::vector<std::string> getFileNames() override { return fileNames; }
  std::vector<long> getFileSizez() override { return fileSizeInBytes; }
  void parse(const std::string& json) override;
};

class Tandor4VideoList : public GenericDownloadList {};

}  // namespace KivUtils::Interface
