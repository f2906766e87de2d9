#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "interface/video/MovieConfig.h"

namespace KivUtils::Interface {

// Decides where the player goes when a video ends or the child presses skip, back, restart or
// continue. The player hands it the configuration being played.
class VideoPlayerNavigator : public Engine::Component {
 public:
  std::shared_ptr<MovieConfig> config;

  virtual void doSkip() = 0;
  virtual void goBack() = 0;
  virtual void doContinue() = 0;
  virtual void doRestart() = 0;
  virtual void loadScene(const std::string& levelName) = 0;
  virtual void videoDone() = 0;
};

// Lets the chapter's action list go on when the configuration says so, else loads the named scenes.
class DefaultVideoPlayerNavigator : public VideoPlayerNavigator {
 public:
  static void Describe(Engine::Fields<DefaultVideoPlayerNavigator>&) {}

  void doSkip() override;
  void goBack() override;
  void doContinue() override;
  void doRestart() override;
  void loadScene(const std::string& levelName) override;
  void videoDone() override;
};

}  // namespace KivUtils::Interface
