/*
 * Supplies the look of each group: a random colour and one picture shared by its things.
 * PrepareVariant checks the scene and makes the randomizers; then, for each carousel, ResetGroup
 * must hide a group's slots before ShowObjects turns on those the count asks for.
 */
#include "games/rotating_around_number/RotatingAroundNumber.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(RotatingAroundNumber);

using KivUtils::Visual::ObjectSequence;

bool RotatingAroundNumber::PrepareVariant() {
  const std::size_t groups = elements.size();
  bool ok = elementColors.size() == groups && elementObjects.size() == groups;
  for (std::size_t k = 0; ok && k < groups; ++k) {
    ok = elementColors[k] && !elementColors[k]->children.empty() && elementObjects[k].Length() > kSingleSlot;
    for (int s = 0; ok && s < elementObjects[k].Length(); ++s)
      ok = elementObjects[k][s] && !elementObjects[k][s]->children.empty();
  }
  if (!ok) throw std::logic_error("RotatingAroundNumber needs a colour and four object slots for every group.");
  // Indexes are drawn from group 0 alone and used for every group, so all groups need the same
  // colours and pictures in the same order.
  rndColor.emplace(elementColors[0]->children, true);
  rndElement.emplace(elementObjects[0][0]->children, true);
  return true;
}

void RotatingAroundNumber::ResetGroup(int group) {
  const auto k = static_cast<std::size_t>(group);
  elementColors[k]->setCurrentChildIndex(rndColor->getRandom(false));
  for (const auto& slot : elementObjects[k]) slot->Object().SetActive(false);
}

void RotatingAroundNumber::ShowObjects(int group, int count) {
  const auto& slots = elementObjects[static_cast<std::size_t>(group)];
  const int picture = rndElement->getRandom(false);
  auto show = [&](int s) {
    ObjectSequence* slot = slots[s].Get();
    slot->Object().SetActive(true);
    slot->setCurrentChildIndex(picture);
  };
  if (count == 1) {
    show(kSingleSlot);
    return;
  }
  // A count of 2 shows slots 0 and 1, a count of 3 slots 0 to 2.
  for (int s = 0; s < count && s < kSingleSlot; ++s) show(s);
}

// The first active slot speaks for all, as they share one picture; -1 when every slot is hidden.
int RotatingAroundNumber::PictureOf(int group) const {
  const auto& slots = elementObjects[static_cast<std::size_t>(group)];
  for (const auto& slot : slots)
    if (slot->Object().ActiveSelf()) return static_cast<int>(slot->CurrentChildIndex());
  return -1;
}
