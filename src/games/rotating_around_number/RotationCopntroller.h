#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Fields.h"

// Moves its object in a circle around a centre, speeding up from rest, while the pictures of the
// object stay upright. Also remembers how many things the object shows.
class RotationCopntroller : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> rotationPoint;
  float degreesPerSecond = 20;  // top angular speed

  static void Describe(Engine::Fields<RotationCopntroller>& f) {
    f("rotationPoint", &RotationCopntroller::rotationPoint)("degreesPerSecond", &RotationCopntroller::degreesPerSecond);
  }

  // Speed-up from rest, in degrees per second each second.
  static constexpr float kAcceleration = 25;

  void StartRotating() { canRotate = true; }
  void StopRotating() { canRotate = false; }
  void SetSpeed(float value) { speed = value; }
  void SetNumberOfElements(int count) { numberOfElements = count; }
  int GetNumberOfElements() const { return numberOfElements; }

  bool IsRotating() const { return canRotate; }
  float Speed() const { return speed; }
  // One step of the given seconds (what each frame does while rotating).
  void Step(float seconds);

 protected:
  void OnFrame() override;

 private:
  bool canRotate = false;
  float speed = 0;
  int numberOfElements = 0;
};
