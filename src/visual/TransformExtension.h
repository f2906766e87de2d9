#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace KivUtils::Visual {

// 2D helpers on transforms. Angles are degrees about z.
struct TransformExtension {
  // Turns the transform so its x axis points at the target.
  static void LookAt2D(Engine::Transform& transform, const Engine::Transform& target);
  static void LookAt2D(Engine::Transform& transform, Engine::Vec3 target);
  // The Euler angles (made positive) of that rotation, without turning.
  static Engine::Vec3 GetLookRotaion2D(const Engine::Transform& transform, const Engine::Transform& target);
  static Engine::Vec3 GetLookRotaion2D(const Engine::Transform& transform, Engine::Vec3 target);
  static void set2DRotation(Engine::Transform& transform, float rotation);
  static float get2DRotation(const Engine::Transform& transform);
  static void setLocal2DRotation(Engine::Transform& transform, float rotation);
  static void setX(Engine::Transform& transform, float value);
  static void setY(Engine::Transform& transform, float value);
  static std::vector<Engine::SceneObject*> GetChildrenAsSceneObjects(const Engine::Transform& transform);
};

struct SpriteRendererExtension {
  // The colour of every sprite renderer of the renderer's object and all its descendants,
  // inactive ones too.
  static void SetColorWithChildren(Engine::SpriteRenderer& renderer, Engine::Color color);
};

}  // namespace KivUtils::Visual
