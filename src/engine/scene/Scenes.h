#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/events/Event.h"
#include "engine/scene/Fields.h"

namespace Engine {

// A scene load under way in the background. The file is read and checked off the main thread;
// the switch happens at the end of a frame once the data is ready and activation is allowed.
class SceneLoad {
 public:
  const std::string& SceneName() const { return name_; }
  // 0…0.9 while loading, 0.9 while ready and held back, 1 once the scene is active.
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  bool allowSceneActivation = true;

 struct Pending;

 private:
  friend class Scenes;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
  std::shared_ptr<Pending> pending_;
};

// Scenes by name: files "scenes/<name>.scene.json" in the assets folder, or scenes registered
// from text. One scene is active at a time; objects kept across scenes survive every switch.
class Scenes {
 public:
  // A scene file larger than this is refused unread (the largest real one is about 110 kB).
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

  // Switches at the end of this frame. A scene that cannot be built leaves the current one in place.
  static void Load(std::string name);
  static std::shared_ptr<SceneLoad> LoadInBackground(std::string name);
  // Switches now (outside the frame's component calls); false with the error logged on failure.
  static bool LoadNow(const std::string& name);

  // Reads and parses a scene's file (or its registered text); safe on any thread.
  static bool ReadDocument(const std::string& name, Json& document, std::string& error);

  static const std::string& ActiveName();
  static bool Exists(const std::string& name);
  static void RegisterText(const std::string& name, std::string jsonText);
  static void Unregister(const std::string& name);

  // Raised after a new scene's objects have been created, with its name.
  static Event<const std::string&>& SceneLoaded();

  // Off: background loads read and parse on the calling thread, so frame counts in tests do not
  // depend on thread timing. The switch still waits for the end of a frame.
  static void SetBackgroundThreads(bool on);
  static bool BackgroundThreads();

  static void ProcessEndOfFrame();  // main loop
  static bool HasPendingLoad();
  static void Reset();
};

}  // namespace Engine
