#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Visual {

// When the camera moves: 0 every frame, 1 every physics step, 2 after the frame's other work.
enum class UpdateType { Frame = 0, Physics = 1, Late = 2 };
inline constexpr auto EnumEntries(UpdateType*) {
  return std::array{std::pair{"Frame", UpdateType::Frame}, std::pair{"Physics", UpdateType::Physics},
                    std::pair{"Late", UpdateType::Late}};
}

// Follows a target on the chosen axes, directly or smoothly with a look-ahead in the direction
// the target runs, within optional bounds.
class FollowerCam : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> target;
  bool followOnY = false;
  bool followOnX = true;
  bool constrainedOnX = false;
  bool constrainedOnY = false;
  bool useSmoothFollow = false;
  bool useOffsetForSmooth = false;
  float smoothing = 0.8f;
  UpdateType updateToUse = UpdateType::Frame;
  float minY = 0, maxY = 0, minX = 0, maxX = 0;
  Engine::Vec3 offset;

  static void Describe(Engine::Fields<FollowerCam>& f) {
    f("target", &FollowerCam::target)("followOnY", &FollowerCam::followOnY)("followOnX", &FollowerCam::followOnX)(
        "constrainedOnX", &FollowerCam::constrainedOnX)("constrainedOnY", &FollowerCam::constrainedOnY)(
        "useSmoothFollow", &FollowerCam::useSmoothFollow)("useOffsetForSmooth", &FollowerCam::useOffsetForSmooth)(
        "smoothing", &FollowerCam::smoothing)("updateToUse", &FollowerCam::updateToUse)("minY", &FollowerCam::minY)(
        "maxY", &FollowerCam::maxY)("minX", &FollowerCam::minX)("maxX", &FollowerCam::maxX);
  }

  void Move(float deltaTime);

  // One step of a critically damped spring from current towards target (smoothTime seconds to
  // mostly close the gap), carrying velocity between calls.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Engine::Vec3 originalPosition, targetLastPostion, lookAheadPosition, currentVelocity;
  Engine::SubscriptionId stepSubscription_ = 0;
};

}  // namespace KivUtils::Visual
