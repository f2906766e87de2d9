#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A named output bus with a volume. Every group feeds "Master" (or the parent it was made
// with); a source's gain is its own volume times the volumes of its group chain. Groups live
// for the whole run and are found by name, also as resources ("Mixer/Music" names "Music").
class MixerGroup {
 public:
  // The group of that name, made (under `parent`, default Master) on first use.
  static std::shared_ptr<MixerGroup> Get(const std::string& name, std::shared_ptr<MixerGroup> parent = nullptr);
  static std::shared_ptr<MixerGroup> Find(const std::string& name);  // null when none was made
  static std::shared_ptr<MixerGroup> Master();

  const std::string& Name() const { return name_; }
  const std::shared_ptr<MixerGroup>& Parent() const { return parent_; }
  float Volume() const { return volume_.load(std::memory_order_relaxed); }
  void SetVolume(float volume);  // clamped to 0…1; fades in over a few milliseconds
  // Product of the volumes from this group up to Master. Safe from any thread.
  float EffectiveVolume() const;

  // Puts every group back at volume 1 (tests).
  static void ResetVolumes();

  MixerGroup(std::string name, std::shared_ptr<MixerGroup> parent);

 private:
  std::string name_;
  std::shared_ptr<MixerGroup> parent_;
  std::atomic<float> volume_{1.0f};
};

}  // namespace Engine
