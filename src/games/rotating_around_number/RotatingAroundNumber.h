#pragma once
#include <optional>
#include <vector>

#include "games/rotating_around_number/RotatingAroundNumberBase.h"
#include "visual/ObjectSequence.h"

// Groups of one to three things, each group on a plate of a random colour, all things of a group
// the same random picture.
class RotatingAroundNumber : public RotatingAroundNumberBase {
 public:
  // Per group, its colour; children are the colours.
  std::vector<Engine::Handle<KivUtils::Visual::ObjectSequence>> elementColors;
  // Per group, four object slots, each a sequence of pictures: slots 0..2 for groups of two or
  // three, slot 3 alone for a group of one.
  std::vector<KivUtils::Visual::MultiDimensionalSpriteArray> elementObjects;

  static void Describe(Engine::Fields<RotatingAroundNumber>& f) {
    f.Inherit<RotatingAroundNumberBase>();
    f("elementColors", &RotatingAroundNumber::elementColors)("elementObjects", &RotatingAroundNumber::elementObjects);
  }

  static constexpr int kSingleSlot = 3;

  float EndThreshold() const override { return 0.82f; }
  float GroupScale() const override { return 1; }
  int MinCount() const override { return 1; }
  int MaxCount() const override { return 3; }

  // The picture the things of the current carousel's group show.
  int PictureOf(int group) const;

 protected:
  bool PrepareVariant() override;
  void ResetGroup(int group) override;
  void ShowObjects(int group, int count) override;

 private:
  std::optional<KivUtils::GameUtil::Randomizer> rndColor;
  std::optional<KivUtils::GameUtil::Randomizer> rndElement;
};
