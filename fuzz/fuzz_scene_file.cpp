// Scene files: any text is either built completely or refused with an error, never a crash, and
// a refused scene leaves nothing behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "FuzzFolders.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"

namespace KivFuzz {

// The numbers matter less than the names: EnumEntries pairs each value with the text that stands
// for it.
enum class Mood { Calm = 0, Happy = 1 };
// The unnamed pointer is never read; its type alone picks this overload for Mood. A value added to
// the enum needs a pair here too, or the table has no name for it.
inline constexpr auto EnumEntries(Mood*) { return std::array{std::pair{"Calm", Mood::Calm}, std::pair{"Happy", Mood::Happy}}; }

struct Entry {
  std::string label;
  int count = 0;
  // Each call returns something that can be called again, so fields chain. A member left out of
  // the chain is not described to the engine.
  static void Describe(Engine::Fields<Entry>& f) { f("label", &Entry::label)("count", &Entry::count); }
};

// A component with a field of every kind scene files set.
class Probe : public Engine::Component {
 public:
  float speed = 1;
  int lives = 3;
  bool flag = false;
  std::string text;
  Mood mood = Mood::Calm;
  Engine::Vec2 size;
  Engine::Vec3 offset;
  Engine::Color tint;
  std::vector<Entry> entries;
  std::vector<int> numbers;
  // The handles cover one object, another component of this same type and a list of objects, so
  // fuzzed text can exercise each sort of reference.
  Engine::Handle<Engine::SceneObject> target;
  Engine::Handle<Probe> other;
  std::vector<Engine::Handle<Engine::SceneObject>> others;
  Engine::TemplateRef spawnable;
  static void Describe(Engine::Fields<Probe>& f) {
    f("speed", &Probe::speed)("lives", &Probe::lives)("flag", &Probe::flag)("text", &Probe::text)("mood", &Probe::mood)(
        "size", &Probe::size)("offset", &Probe::offset)("tint", &Probe::tint)("entries", &Probe::entries)(
        "numbers", &Probe::numbers)("target", &Probe::target)("other", &Probe::other)("others", &Probe::others)(
        "spawnable", &Probe::spawnable);
  }
};

}  // namespace KivFuzz

KIV_COMPONENT(KivFuzz::Probe);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto assets = KivFuzz::ScratchFolder() / "assets";
  std::filesystem::create_directories(assets / "templates");
  // This gives the input a template that exists. Its lives value of 1 differs from the default of
  // 3. The temporary stream closes at the end of the statement, so the file is complete before the
  // assets folder is switched.
  std::ofstream(assets / "templates/Ball.template.json") << R"({"name": "Ball", "components": [{"type": "Probe", "lives": 1}]})";
  Engine::Paths::OverrideAssets(assets);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Engine::Scenes::RegisterText("fuzz", std::string(reinterpret_cast<const char*>(data), size));
  // Counted before loading, so that a refused scene can be compared with it: with 0 objects
  // before, a refusal that leaves 1 behind traps. After a successful load the count is not looked
  // at.
  std::size_t before = Engine::World::ObjectCount();
  if (!Engine::Scenes::LoadNow("fuzz") && Engine::World::ObjectCount() != before) __builtin_trap();
  // Runs after either outcome, so that one input's scene does not carry over into the next round.
  Engine::Loop::ResetState();
  return 0;
}
