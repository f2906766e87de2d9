#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/IndexedList.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"

namespace Engine {

class Sprite;
class SpriteRenderer;

// The named states of an animation controller, from "<path>.controller.json":
//   {"defaultState": "idle",
//    "states": {
//      "idle": {"loop": true, "fps": 8, "frames": ["Pictures/cat_0", "Pictures/cat_1"]},
//      "eat":  {"loop": false, "next": "idle", "length": 0.8,
//               "curves": [{"path": "Mouth", "property": "scale.y", "keys": [[0, 1], [0.4, 1.3], [0.8, 1]]}],
//               "events": [{"time": 0.8, "message": "dispatchEvent", "argument": ""}]}}}
// Frames are sprite resource paths shown on the object's sprite renderer (or the one at "path").
// Curve properties: position.x/.y, scale (x and y), scale.x/.y, rotation (local, degrees),
// color.r/.g/.b/.a (sprite renderer), active (0 or 1), or "<Component>.<field>" for a number
// field of a registered component. Keys are [seconds, value], linear in between.
struct AnimationStates {
  struct Curve {
    std::string path;
    std::string property;
    std::vector<std::pair<float, float>> keys;
    float Evaluate(float t) const;
  };
  struct AnimEvent {
    float time = 0;
    std::string message;
    std::string argument;
  };
  struct State {
    std::string name;
    bool loop = true;
    float fps = 12;
    float length = 0;  // seconds; frames / fps or the last key unless given
    std::string next;  // state to go to when a state that does not loop ends
    std::string framesPath;
    std::vector<std::shared_ptr<Sprite>> frames;
    std::vector<Curve> curves;
    std::vector<AnimEvent> events;
  };

  std::string name;
  std::string defaultState;
  std::map<std::string, State, std::less<>> states;

  const State* Find(std::string_view state) const;
  // Null (and a warning naming the controller) when the text is not a usable controller.
  static std::shared_ptr<AnimationStates> Parse(const Json& json, const std::string& name);
  static std::shared_ptr<AnimationStates> Load(const std::string& resourcePath);
};

// Plays the named states of its controller on its object. It starts in the default state when
// enabled; Play switches state by name (an unknown name warns and changes nothing). A state that
// does not loop holds its last pose when it ends (IsDone) or goes on to its "next" state.
// Like tweens, a state begun during a frame shows its first pose in that frame's update and
// advances from the next frame on.
class AnimationController : public Component {
 public:
  std::shared_ptr<AnimationStates> controller;
  float speed = 1;
  bool unscaledTime = false;

  static void Describe(Fields<AnimationController>& f) {
    f("controller", &AnimationController::controller)("speed", &AnimationController::speed)(
        "unscaledTime", &AnimationController::unscaledTime);
  }

  bool Play(std::string_view state, float normalizedTime = 0);
  bool HasState(std::string_view state) const;
  const std::string& CurrentStateName() const { return current_; }
  bool IsDone() const { return done_; }
  float StateTime() const { return time_; }
  float NormalizedTime() const;

  // Raised when a state that does not loop reaches its end.
  Event<AnimationController&, const std::string&> StateFinished;

  void Advance(float seconds);  // one update (the animation system calls it each frame)
  static std::size_t ActiveCount();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void applyPose();
  void fireEvents(float from, float to);
  SceneObject* targetAt(const std::string& path) const;
  const AnimationStates::State* state_ = nullptr;
  std::string current_;
  float time_ = 0;
  bool done_ = false;
  bool fresh_ = true;
  ListSlot slot_;
  friend struct AnimationSystem;
};

}  // namespace Engine
