/*
 * Checks and switches the object slots of each group: PrepareVariant verifies the table,
 * ResetGroup hides a group's slots and ShowObjects turns on the first few.
 */
#include "games/rotating_around_number/RotatingAroundNumberTwo.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(RotatingAroundNumberTwo);

bool RotatingAroundNumberTwo::PrepareVariant() {
  bool ok = elementObjects.size() == elements.size();
  for (std::size_t k = 0; ok && k < elementObjects.size(); ++k) {
    // Reached only while ok still holds, so this assignment can't wipe out a failure found in an
    // earlier group.
    ok = elementObjects[k].Length() >= MaxCount();
    for (const auto& slot : elementObjects[k]) ok = ok && slot.Get() != nullptr;
  }
  if (!ok) throw std::logic_error("RotatingAroundNumberTwo needs three object slots for every group.");
  return true;
}

void RotatingAroundNumberTwo::ResetGroup(int group) {
  for (const auto& slot : elementObjects[static_cast<std::size_t>(group)]) slot->SetActive(false);
}

void RotatingAroundNumberTwo::ShowObjects(int group, int count) {
  const auto& slots = elementObjects[static_cast<std::size_t>(group)];
  // Slots from count on stay as they are, so a group showing 3 needs ResetGroup before it can show
  // 1.
  for (int s = 0; s < count && s < slots.Length(); ++s) slots[s]->SetActive(true);
}
