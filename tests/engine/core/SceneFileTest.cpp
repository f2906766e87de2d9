/*
 * Loads scenes and templates from JSON text and checks the objects, field values, references and
 * lifecycle calls that result. Probe has a field of every kind tested through scene text, and
 * Recorder logs its hooks so that switching scenes can be checked call by call. Texts are
 * registered under a name and then loaded by that name, at once, at the end of a frame or in the
 * background. Refused scenes must leave the active one untouched, which is checked through the
 * object count, the hook log and the error lines.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "PlayHarness.h"
#include "Recorder.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/io/Paths.h"
#include "TempFolder.h"

using namespace Engine;
using KivTest::Calls;

namespace KivTest {

enum class Mood { Calm = 0, Happy = 1 };
// The unnamed pointer serves just to select the overload for Mood by its type; its value is not
// used.
inline constexpr auto EnumEntries(Mood*) { return std::array{std::pair{"Calm", Mood::Calm}, std::pair{"Happy", Mood::Happy}}; }

struct Entry {
  std::string label;
  int count = 0;
  // Names listed here are the keys accepted in scene text; an unlisted one such as "lable" is an
  // error.
  static void Describe(Fields<Entry>& f) { f("label", &Entry::label)("count", &Entry::count); }
};

class Probe : public Component {
 public:
  float speed = 1;
  bool flag = false;
  // A recognisable default, which the text walking test looks for.
  std::string text = "UNDEFINED";
  Mood mood = Mood::Calm;
  Vec3 offset;
  Color tint;
  std::vector<Entry> entries;
  // Scene text gives handles as slash-separated object paths, which are resolved to live objects
  // on loading. For a component handle the object found must also carry that component.
  Handle<SceneObject> target;
  Handle<Recorder> recorder;
  std::vector<Handle<SceneObject>> others;
  TemplateRef spawnable;
  static void Describe(Fields<Probe>& f) {
    f("speed", &Probe::speed)("flag", &Probe::flag)("text", &Probe::text)("mood", &Probe::mood)("offset", &Probe::offset)(
        "tint", &Probe::tint)("entries", &Probe::entries)("target", &Probe::target)("recorder", &Probe::recorder)(
        "others", &Probe::others)("spawnable", &Probe::spawnable);
  }
};

}  // namespace KivTest

// Scene text names these types without their namespace, as "Recorder" and "Probe".
KIV_COMPONENT(KivTest::Recorder);
KIV_COMPONENT(KivTest::Probe);

namespace {
using KivTest::Probe;
using KivTest::Recorder;

// The second entry leaves out its count, which falls back to 0. The references point into another
// root object, so they are resolved across the whole scene and not just below their owner.
const char* kGoodScene = R"({
  "objects": [
    {"name": "Canvas", "children": [
      {"name": "Panel", "children": [
        {"name": "Play", "position": [1, 2], "rotation": 45, "scale": 2,
         "components": [{"type": "Recorder", "label": "play"}]}
      ]}
    ]},
    {"name": "Game", "tag": "GameController", "components": [
      {"type": "Probe", "speed": 2.5, "flag": true, "text": "hi", "mood": "Happy", "offset": [1, 2, 3],
       "tint": "#FF000080", "entries": [{"label": "a", "count": 2}, {"label": "b"}],
       "target": "Canvas/Panel/Play", "recorder": "Canvas/Panel/Play", "others": ["Canvas", "Canvas/Panel"]}
    ]}
  ]
})";

TEST(SceneFile, LoadsObjectsFieldsAndReferences) {
  Testing::PlayHarness h;
  Scenes::RegisterText("good", kGoodScene);
  ASSERT_TRUE(h.LoadScene("good"));
  EXPECT_EQ(Scenes::ActiveName(), "good");
  SceneObject* play = World::Find("Canvas/Panel/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->transform.LocalPosition().y, 2);
  EXPECT_FLOAT_EQ(play->transform.LocalRotation(), 45);
  // The single number 2 in the text sets the scale of the axes, where position takes an array.
  EXPECT_FLOAT_EQ(play->transform.LocalScale().x, 2);
  auto* p = World::FindWithTag("GameController")->Get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->text, "hi");
  EXPECT_EQ(p->mood, KivTest::Mood::Happy);
  EXPECT_FLOAT_EQ(p->offset.z, 3);
  // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0, 1e-6);
  ASSERT_EQ(p->entries.size(), 2u);
  EXPECT_EQ(p->entries[0].count, 2);
  EXPECT_EQ(p->target.Get(), play);
  EXPECT_EQ(p->recorder.Get(), play->Get<Recorder>());
  ASSERT_EQ(p->others.size(), 2u);
  EXPECT_EQ(p->others[1]->Name(), "Panel");
}

struct BadCase {
  const char* name;
  const char* json;
  const char* mustMention;
};

// GoogleTest finds this overload by argument type and prints the case name; without it the struct
// would be shown as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SceneFileErrors : public ::testing::TestWithParam<BadCase> {};

// Children nested 8000 deep: once a stack overflow in the builder.
const char* deeplyNested() {
  // Static because BadCase keeps a bare pointer, which has to stay valid until the tests run.
  // Every opened level is closed by its own "]}", so the text is valid JSON and nesting is the one
  // thing wrong with it.
  static const std::string text = [] {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < 8000; ++i) s += R"({"name": "n", "children": [)";
    s += R"({"name": "leaf"})";
    for (int i = 0; i < 8000; ++i) s += "]}";
    return s + "]}";
  }();
  return text.c_str();
}

TEST_P(SceneFileErrors, RefusedWithOneLineAndTheOldSceneStays) {
  Testing::PlayHarness h;
  Scenes::RegisterText("good", kGoodScene);
  ASSERT_TRUE(h.LoadScene("good"));
  h.RunFrames(1);
  // Cleared once the good scene has started, so any later entry comes from the refused load.
  Calls().clear();
  const std::size_t objects = World::ObjectCount();
  // A null json registers nothing, so the load fails at finding the scene.
  if (GetParam().json) Scenes::RegisterText("bad", GetParam().json);
  EXPECT_FALSE(Scenes::LoadNow("bad"));
  EXPECT_EQ(Scenes::ActiveName(), "good");
  EXPECT_EQ(World::ObjectCount(), objects);
  EXPECT_TRUE(Calls().empty()) << "no component of the refused scene may run, nor the old scene stop";
  auto errors = h.Log().Lines(LogLevel::Error);
  // Stops here on a wrong count, as the next line reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().mustMention), std::string::npos) << errors[0];
}

// Each case pairs one mistake with text the error must contain, so that the message leads to the
// spot: an object path, a field, or a zero-based index such as entries[1] for the second record.
// The case names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadCase{"JsonError", R"({"objects": [ {"name": "A", } ]})", "JSON error"},
        BadCase{"UnknownComponent", R"({"objects": [{"name": "A", "children": [{"name": "B",
                 "components": [{"type": "Nope"}]}]}]})", "object \"A/B\""},
        BadCase{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 1}]}]})",
                "field \"Probe.sped\""},
        BadCase{"WrongFieldType", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
                "expected a number"},
        BadCase{"BadEnumValue", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Grumpy"}]}]})",
                "Grumpy"},
        BadCase{"NestedRecordField", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
                 "entries": [{"label": "x"}, {"lable": "y"}]}]}]})", "entries[1].lable"},
        BadCase{"UnresolvedReference", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
                 "target": "Canvas/Nowhere"}]}]})", "Canvas/Nowhere"},
        BadCase{"ReferenceWithoutComponent", R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe",
                 "recorder": "A"}]}]})", "field \"Probe.recorder\""},
        BadCase{"MissingTemplate", R"({"objects": [{"name": "A", "template": "NoSuchTemplate"}]})", "NoSuchTemplate"},
        BadCase{"MissingScene", nullptr, "not found"},
        BadCase{"NestedTooDeep", deeplyNested(), "nested deeper than 64 levels"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SceneFile, MissingResourceWarnsAndLeavesFieldEmpty) {
  struct Picture {};
  // Returns null for any name, which is how a loader reports a missing resource here.
  Resources::RegisterLoader<Picture>([](const std::string&) { return std::shared_ptr<Picture>(); });
  struct WithPicture : Component {
    std::shared_ptr<Picture> picture;
  };
  // The descriptors are collected by hand, so the reader can be run on a local type without
  // registering it or loading a scene.
  std::vector<FieldDescriptor> fields;
  Fields<WithPicture> f(fields);
  f("picture", &WithPicture::picture);
  Testing::PlayHarness h;
  WithPicture w;
  ReadContext ctx;
  ctx.file = "x.scene.json";
  ReadDescribed(fields, &w, Json::parse(R"({"picture": "Pictures/missing"})"), ctx);
  EXPECT_EQ(w.picture, nullptr);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Pictures/missing"));
}

TEST(SceneFile, SwitchingScenesRunsLifecycleAndKeepsSurvivors) {
  Testing::PlayHarness h;
  Scenes::RegisterText("first", R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Recorder", "label": "keeper"}]},
      {"name": "Local", "components": [{"type": "Recorder", "label": "local1"}]}]})");
  Scenes::RegisterText("second", R"({"objects": [
      {"name": "Local", "components": [{"type": "Recorder", "label": "local2"}]}]})");
  std::vector<std::string> loaded;
  // Subscribed before the first load, so both scene names are expected in the list.
  Scenes::SceneLoaded().Subscribe([&](const std::string& n) { loaded.push_back(n); });
  ASSERT_TRUE(h.LoadScene("first"));
  KeepAcrossScenes(World::Find("Keeper"));
  h.RunFrames(1);
  // Drops the start-up calls of the first scene, leaving just those of the switch.
  Calls().clear();
  Scenes::Load("second");  // takes effect at the end of this frame
  h.RunFrames(1);
  // Both old components still get their frame, then the old scene is torn down before the new one
  // is created. The keeper logs no Disabled or Destroyed, and local2 has no Start yet because that
  // comes with its first frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"keeper:Frame", "local1:Frame", "local1:Disabled", "local1:Destroyed",
                                               "local2:Create", "local2:Enabled"}));
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "second");
  EXPECT_NE(World::Find("Keeper"), nullptr);
  EXPECT_EQ(World::FindAllWithTag("").size(), 2u);
  EXPECT_EQ(loaded, (std::vector<std::string>{"first", "second"}));
}

TEST(SceneFile, BackgroundLoadReportsProgressAndWaitsForActivation) {
  Testing::PlayHarness h;
  Scenes::RegisterText("from", R"({"objects": [{"name": "Old"}]})");
  Scenes::RegisterText("to", R"({"objects": [{"name": "New", "components": [{"type": "Recorder"}]}]})");
  ASSERT_TRUE(h.LoadScene("from"));
  auto op = Scenes::LoadInBackground("to");
  // Set before any frame runs, so the load cannot activate the scene by itself. Progress then
  // reaches at least 0.9 when ready and 1.0 once the scene is active.
  op->allowSceneActivation = false;
  h.RunUntil([&] { return op->Progress() >= 0.9f; }, "the load to be ready");
  // Extra frames show that a ready scene keeps waiting, with the old one still in place.
  h.RunFrames(5);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(Scenes::ActiveName(), "from");
  EXPECT_NE(World::Find("Old"), nullptr);
  op->allowSceneActivation = true;
  h.RunFrames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Failed());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(Scenes::ActiveName(), "to");
  EXPECT_EQ(World::Find("Old"), nullptr);

  // A background load has no return value to signal failure, so the operation ends as done and
  // failed, and the active scene stays.
  auto missing = Scenes::LoadInBackground("nowhere");
  h.RunUntil([&] { return missing->IsDone(); }, "the failed load to finish");
  EXPECT_TRUE(missing->Failed());
  EXPECT_EQ(Scenes::ActiveName(), "to");
}

TEST(Template, SpawnAndCloneResolveInnerReferences) {
  Testing::PlayHarness h;
  // The path starts at the template's own root, so it must resolve within the spawned copy even
  // though that copy hangs under Parent.
  auto tmpl = ObjectTemplate::FromText("Button", R"({"name": "Button", "children": [
      {"name": "Label", "components": [{"type": "Recorder", "label": "label"}]}],
      "components": [{"type": "Probe", "target": "Button/Label", "text": "set"}]})");
  SceneObject* parent = World::Create("Parent");
  SceneObject* a = Spawn(*tmpl, parent);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Parent(), parent);
  EXPECT_EQ(a->Get<Probe>()->target.Get(), a->Find("Label"));
  a->Get<Probe>()->speed = 9;
  SceneObject* b = Clone(*a);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  // The clone copies the live object, not the template: it has the changed speed of 9 instead of
  // the default 1.
  EXPECT_FLOAT_EQ(b->Get<Probe>()->speed, 9);
  // The reference is moved to the clone's own Label; a plain copy would still point into the first
  // button.
  EXPECT_EQ(b->Get<Probe>()->target.Get(), b->Find("Label"));
  h.RunFrames(1);
  // Start runs on the first frame, once for the spawned Label and once for the cloned one.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "label:Start"), 2);
}

TEST(Registry, TextFieldsCanBeWalked) {
  Testing::PlayHarness h;
  auto* p = World::Create("p")->Add<Probe>();
  std::vector<std::string> names;
  ForEachTextField(*p, [&](const std::string& name, std::string& value) {
    // Text is the one string member of Probe itself, and entries is empty, so there are no nested
    // labels to meet.
    if (value == "UNDEFINED") names.push_back(name);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"text"}));
}

}  // namespace

TEST(SceneFile, AFileTooLargeIsRefusedUnread) {
  Testing::PlayHarness h;
  Testing::TempFolder assets;
  std::filesystem::create_directories(assets.Path() / "scenes");
  const auto file = assets.Path() / "scenes" / "huge.scene.json";
  { std::ofstream(file) << R"({"objects": []})"; }
  // Grows the valid file to one byte over the limit, so its size alone is the reason to refuse it.
  std::filesystem::resize_file(file, Scenes::kMaxFileBytes + 1);
  Paths::OverrideAssets(assets.Path());
  EXPECT_FALSE(Scenes::LoadNow("huge"));
  Paths::ClearOverrides();
  EXPECT_TRUE(h.Log().Contains("is too large")) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}
