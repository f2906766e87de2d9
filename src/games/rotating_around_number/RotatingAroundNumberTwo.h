/*
 * Supplies the limits and hooks through which the base class handles groups of switchable objects.
 */
#pragma once
#include <vector>

#include "games/rotating_around_number/RotatingAroundNumberBase.h"
#include "visual/ObjectSequence.h"

// Groups of zero to three plain things.
class RotatingAroundNumberTwo : public RotatingAroundNumberBase {
 public:
  // Per group, its object slots 0..2.
  std::vector<KivUtils::Visual::MultiDimensionalSceneObjectArray> elementObjects;

  static void Describe(Engine::Fields<RotatingAroundNumberTwo>& f) {
    f.Inherit<RotatingAroundNumberBase>();
    f("elementObjects", &RotatingAroundNumberTwo::elementObjects);
  }

  float EndThreshold() const override { return 0.75f; }
  float GroupScale() const override { return 0.7f; }
  // A count of 0 is valid: ShowObjects then turns nothing on.
  int MinCount() const override { return 0; }
  // PrepareVariant demands at least this many slots in every group, so raising it also calls for
  // more slots in the scene data.
  int MaxCount() const override { return 3; }

 protected:
  bool PrepareVariant() override;
  void ResetGroup(int group) override;
  void ShowObjects(int group, int count) override;
};
