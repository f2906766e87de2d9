#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Gets a scene's pictures and sounds ready before it is switched to, while something else is on
// screen (a loading screen fading in, an introduction speaking): its file is read, and every
// resource it names, through its templates too, is decoded on workers and handed to the resource
// cache on the main thread, a little each frame. The switch then builds the scene from the cache.
// A background load of a scene being prepared waits for the preparation before it switches.
// Whatever a preparation misses (an error, a resource nobody prepares) loads with the scene as
// without preparation. With the scenes' background threads off (tests counting frames), the work
// is done at once on the calling thread and every hand-over runs at the next end of frame.
class ScenePreparation {
 public:
  // What a module prepares. Key: for a text of the scene file, the key of the work it stands for
  // ("atlas:Atlases/Food"), empty when the text is none of this module's or is cached already;
  // texts sharing a key are prepared once. Make: on a worker, the work of a key; it returns the
  // hand-over to run on the main thread, or sets error.
  struct Preparer {
    std::function<std::optional<std::string>(const std::string& text)> key;
    std::function<std::function<void()>(const std::string& key, std::string& error)> make;
  };
  static void RegisterPreparer(Preparer preparer);

  // Starts preparing the scene; nothing when it is under way or ready already. False (with a
  // line in the log) when its file cannot be read: the scene then loads the usual way.
  static bool Start(const std::string& scene);
  // Under way: neither ready nor failed.
  static bool IsPreparing(const std::string& scene);
  // Every resource found was handed over (or failed and was logged).
  static bool IsReady(const std::string& scene);
  // Forgets the scene's preparation (its hand-overs stay in the cache).
  static void Forget(const std::string& scene);

  // Main thread, once a frame: hand-overs within a few milliseconds (at least one).
  static void Step();
  static void Reset();
};

}  // namespace Engine
