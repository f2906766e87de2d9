/*
 * Keeps one process-wide table of named volume buses, with Master held beside the table. Creating
 * or finding a named group locks the table, whose own reference keeps the group alive after
 * callers drop theirs. Volumes are atomics outside that lock, so working out a gain only walks the
 * parent chain.
 */
#include "engine/audio/MixerGroup.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine {
namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<MixerGroup>> groups;
  std::shared_ptr<MixerGroup> master = std::make_shared<MixerGroup>("Master", nullptr);
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

MixerGroup::MixerGroup(std::string name, std::shared_ptr<MixerGroup> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

std::shared_ptr<MixerGroup> MixerGroup::Master() { return registry().master; }

std::shared_ptr<MixerGroup> MixerGroup::Get(const std::string& name, std::shared_ptr<MixerGroup> parent) {
  Registry& r = registry();
  if (name.empty() || name == "Master") return r.master;
  std::lock_guard lock(r.mutex);
  auto& g = r.groups[name];
  // The parent counts only on first use: a later call with a different one gets the existing group
  // unchanged.
  if (!g) g = std::make_shared<MixerGroup>(name, parent ? std::move(parent) : r.master);
  return g;
}

std::shared_ptr<MixerGroup> MixerGroup::Find(const std::string& name) {
  Registry& r = registry();
  if (name == "Master") return r.master;
  std::lock_guard lock(r.mutex);
  auto it = r.groups.find(name);
  return it == r.groups.end() ? nullptr : it->second;
}

void MixerGroup::SetVolume(float volume) { volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed); }

float MixerGroup::EffectiveVolume() const {
  float v = Volume();
  // With 0.5 here, 0.8 on the parent and Master at 1, the result is 0.4. Parents are set only at
  // construction, so the walk needs no lock.
  for (const MixerGroup* g = parent_.get(); g; g = g->parent_.get()) v *= g->Volume();
  return v;
}

void MixerGroup::ResetVolumes() {
  Registry& r = registry();
  r.master->SetVolume(1);
  std::lock_guard lock(r.mutex);
  for (auto& [name, g] : r.groups) g->SetVolume(1);
}

}  // namespace Engine
