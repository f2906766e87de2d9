#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>

namespace KivUtils::Interface {

// A one-shot record of what the video scene is to play and where it goes afterwards. Whoever
// wants a video played creates one and then loads "VideoPlayer", whose player consumes it.
class MovieConfig {
 public:
  enum class MovieType { NORMAL = 0, STREAMING_ASSETS = 1, FORCED_TEMP_FILE = 2 };

  std::string targetMovie;
  std::string targetScene;
  std::string prevScene;
  bool showRestartAndContinue = false;
  bool useLoadingScreen = false;
  bool useActionListForNavigation = false;
  bool showControlUI = false;
  bool skipable = true;
  MovieType type = MovieType::NORMAL;
  bool hideBackButton = false;

  // What Create sets, named: MovieConfig::Create({.targetMovie = "logo.mp4", .skipable = false}).
  struct Options {
    std::string targetMovie{};
    std::string targetScene{};
    std::string prevScene{};
    bool skipable = true;
    bool useLoadingScreen = false;
    bool showControlUI = false;
    bool showRestartAndContinue = false;
    bool useActionListForNavigation = false;
    MovieType type = MovieType::NORMAL;
    bool hideBackButton = false;
  };
  static std::shared_ptr<MovieConfig> Create(Options options);
  static std::shared_ptr<MovieConfig> Consume();
  static bool Exists();

  // "MovieConfig(targetMovie=logo.mp4, targetScene=Interface, ...)", for log lines.
  std::string ToString() const;

  static std::shared_ptr<MovieConfig>& lastInstance();
};

inline constexpr auto EnumEntries(MovieConfig::MovieType*) {
  return std::array{std::pair{"NORMAL", MovieConfig::MovieType::NORMAL},
                    std::pair{"STREAMING_ASSETS", MovieConfig::MovieType::STREAMING_ASSETS},
                    std::pair{"FORCED_TEMP_FILE", MovieConfig::MovieType::FORCED_TEMP_FILE}};
}

enum class MobileVideoPlaybackMode { FROM_STREAMING_ASSETS = 0, FROM_FILE_SYSTEM = 1 };

inline constexpr auto EnumEntries(MobileVideoPlaybackMode*) {
  return std::array{std::pair{"FROM_STREAMING_ASSETS", MobileVideoPlaybackMode::FROM_STREAMING_ASSETS},
                    std::pair{"FROM_FILE_SYSTEM", MobileVideoPlaybackMode::FROM_FILE_SYSTEM}};
}

// FullscreenPlayer::isDebug: true until the start-up sequence clears it, so a video scene started
// on its own plays its stand-alone test configuration. Kept here so the start-up code can clear
// it without depending on the player.
inline bool& FullscreenPlayerDebug() {
  static bool isDebug = true;
  return isDebug;
}

enum class VideoForceState { NONE = 0, FORCE_DIRECTSHOW_NO_HW = 1, FORCE_DIRECTSHOW_HW = 2, FORCE_MF_NO_HW = 3, FORCE_MF_HW = 4 };

}  // namespace KivUtils::Interface
