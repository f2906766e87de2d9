#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "MenuScenes.h"
#include "app/SayAgainButton.h"
#include "app/VoiceCaptions.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Camera.h"
#include "events/MouseEventSystem.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Sound::SoundManager;

namespace KivTest {
namespace {

// The table the voice is made from: resource path -> words.
std::map<std::string, std::string> voiceTable() {
  std::map<std::string, std::string> out;
  std::ifstream in(std::filesystem::path(KIV_SOUND_RECIPES) / "voice.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.find('\t') == std::string::npos) continue;
    out[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  }
  return out;
}

// The captions overlay of the content folder on the menu fixture (its real settings store).
class Captions : public MenuTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(KIV_ASSETS_DIR) / "Sounds" / "captions.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    OpenMenu();
    SceneObject* root = Spawn(ObjectTemplate::Load("Captions"));
    ASSERT_NE(root, nullptr);
    captions = root->Get<VoiceCaptions>();
    plate = World::FindPath("Captions/Plate");
    ASSERT_TRUE(captions && plate);
  }
  void TearDown() override {
    MenuTest::TearDown();
    Paths::ClearOverrides();
  }
  std::shared_ptr<KivUtils::Sound::AudibleSound> say(const std::string& path, const std::string& layer) {
    auto clip = Resources::Load<AudioClip>(path);
    EXPECT_TRUE(clip) << path;
    auto sm = SoundManager::getInstance();
    auto sound = sm->Play(sm->addSound(clip, layer));
    h.RunFrames(2);
    return sound;
  }
  std::string shownText() const { return World::FindPath("Captions/Plate/Text")->Get<TextLabel>()->text; }
  VoiceCaptions* captions = nullptr;
  SceneObject* plate = nullptr;
};

TEST_F(Captions, EverySortOfSpokenLineShowsTheWordsOfItsVoiceAndOnlyWhilePlaying) {
  const auto table = voiceTable();
  for (const char* path : {"Sounds/Intros/c1i1", "Sounds/Outros/c1o2", "Sounds/Interface/welcome",
                           "Sounds/Names/cap1game2"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(table.count(path), 1u);
    auto sound = say(path, SoundManager::VOICE);
    ASSERT_TRUE(sound && sound->isPlaying());
    EXPECT_TRUE(plate->ActiveSelf());
    EXPECT_EQ(captions->Showing(), table.at(path));
    EXPECT_EQ(shownText(), table.at(path));
    sound->Stop();
    h.RunFrames(2);
    EXPECT_FALSE(plate->ActiveSelf()) << "the words stay after the voice stopped";
    EXPECT_EQ(captions->Showing(), "");
  }
  // A voice line played as an effect, or a clip the table does not have, shows nothing.
  say("Sounds/Intros/c1i1", SoundManager::SFX);
  EXPECT_FALSE(plate->ActiveSelf());
}

TEST_F(Captions, TheSettingSwitchesThemOffAndOnAndIsKept) {
  EXPECT_TRUE(VoiceCaptions::Enabled()) << "captions are on by default";
  struct Case {
    bool on;
    bool shown;
  };
  for (Case c : {Case{false, false}, Case{true, true}, Case{false, false}}) {
    VoiceCaptions::SetEnabled(c.on);
    RestartSettings();
    EXPECT_EQ(VoiceCaptions::Enabled(), c.on) << "the setting did not last across a restart";
    auto sound = say("Sounds/Interface/choose", SoundManager::VOICE);
    EXPECT_EQ(plate->ActiveSelf(), c.shown) << "captions " << (c.on ? "on" : "off");
    EXPECT_EQ(captions->Showing().empty(), !c.shown);
    // Switched while a line plays: the words follow at once.
    VoiceCaptions::SetEnabled(!c.on);
    h.RunFrames(1);
    EXPECT_EQ(plate->ActiveSelf(), !c.shown);
    sound->Stop();
    h.RunFrames(1);
  }
}

// The speaker button says the instruction its scene named, from the beginning at each tap,
// never two at once, with its caption.
TEST_F(Captions, TheSpeakerButtonSaysTheInstructionAgain) {
  ASSERT_NE(Spawn(ObjectTemplate::Load("SayAgain")), nullptr);
  auto voice = [] { return SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE); };
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  h.RunFrames(2);
  EXPECT_TRUE(voice().empty()) << "nothing named yet: nothing said";
  SayAgainButton::SetInstruction(Resources::Load<AudioClip>("Sounds/Intros/c1i4"));
  for (int tap = 0; tap < 3; ++tap) {
    SCOPED_TRACE(tap);
    ASSERT_TRUE(h.TapObject("SayAgain/Button"));
    h.RunFrames(2);
    ASSERT_EQ(voice().size(), 1u) << "the line was doubled";
    EXPECT_EQ(voice()[0]->Name(), "c1i4");
    EXPECT_LT(voice()[0]->Position(), 0.2f);
    EXPECT_EQ(captions->Showing(), voiceTable().at("Sounds/Intros/c1i4"));
    h.RunSeconds(tap == 1 ? 20.0 : 0.5);  // the second time it plays to its end
  }
  // Tapped while another line speaks (a name asked): that line stops, the two never overlap.
  auto name = say("Sounds/Names/cap1game4", SoundManager::VOICE);
  ASSERT_TRUE(name && name->isPlaying());
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  h.RunFrames(2);
  EXPECT_FALSE(name->isPlaying());
  std::vector<std::string> speaking;
  for (const auto& sound : voice())
    if (sound->isPlaying()) speaking.push_back(sound->Name());
  EXPECT_EQ(speaking, std::vector<std::string>{"c1i4"});
}

// A song shares its clip name with a spoken line ("Songs/cap1" and the chapter's name
// "Sounds/Names/cap1"): only the spoken line shows its words.
TEST_F(Captions, AClipShowsItsOwnWordsNotThoseOfAnotherOfTheSameName) {
  auto song = say("Songs/cap1", SoundManager::VOICE);
  ASSERT_TRUE(song && song->isPlaying());
  EXPECT_EQ(captions->Showing(), "");
  song->Stop();
  say("Sounds/Names/cap1", SoundManager::VOICE);
  EXPECT_EQ(captions->Showing(), voiceTable().at("Sounds/Names/cap1"));
}

// The plate never hides what a child may tap: it goes to the top while something tappable lies
// under it at the bottom and less at the top, and comes back when the bottom is clear.
TEST_F(Captions, ThePlateMovesOffWhatCanBeTapped) {
  Scenes::RegisterText("Stage", R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [{"type": "Camera", "orthographicSize": 5}]}]})");
  ASSERT_TRUE(h.LoadScene("Stage"));
  h.RunFrames(1);
  auto worldButton = [](Vec2 at, Vec2 size, bool takesTaps = true) {
    SceneObject* o = World::Create("Thing");
    o->transform.SetPosition({at.x, at.y, 0});
    o->Add<BoxCollider>()->size = size;
    if (takesTaps) o->Add<KivUtils::Events::MouseEventSystem>();
    return o;
  };
  auto uiButtonAtBottom = [] {
    SceneObject* root = Spawn(ObjectTemplate::Load("SayAgain"));
    auto* rect = World::FindPath("SayAgain/Button")->Get<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, 80};
    return root;
  };
  struct Case {
    const char* what;
    std::function<std::vector<SceneObject*>()> place;
    bool top;
  };
  const std::vector<Case> cases{
      {"nothing to tap", [] { return std::vector<SceneObject*>{}; }, false},
      {"a button under the plate", [&] { return std::vector{worldButton({0, -4}, {2, 2})}; }, true},
      {"more to tap at the top", [&] { return std::vector{worldButton({0, -4}, {2, 2}), worldButton({0, 4}, {10, 2})}; }, false},
      {"scenery without taps", [&] { return std::vector{worldButton({0, -4}, {2, 2}, false)}; }, false},
      {"a button switched off",
       [&] {
         SceneObject* o = worldButton({0, -4}, {2, 2});
         o->SetActive(false);
         return std::vector{o};
       },
       false},
      {"a UI button under the plate", [&] { return std::vector{uiButtonAtBottom()}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SceneObject*> things = c.place();
    auto sound = say("Sounds/Intros/c1i1", SoundManager::VOICE);
    ASSERT_TRUE(plate->ActiveSelf());
    EXPECT_EQ(captions->AtTop(), c.top);
    const Rect shown = Canvas::Of(*plate)->ElementScreenRect(*plate);
    EXPECT_EQ(shown.y > 360, c.top) << "where the plate is drawn";
    if (c.top) {
      EXPECT_EQ(VoiceCaptions::TappableAreaUnder(shown), 0.0f);
    }
    // The bottom clears while the line goes on: the plate comes back after a moment.
    for (SceneObject* o : things) Destroy(o);
    h.RunSeconds(2);
    EXPECT_FALSE(captions->AtTop());
    sound->Stop();
    h.RunFrames(1);
  }
  Scenes::Unregister("Stage");
}

// A game's own line never talks over another: the name asked again on the bouquet's ear button
// cuts whatever line was speaking.
TEST_F(Captions, AGamesLineStopsTheOneSpeaking) {
  ASSERT_TRUE(h.LoadScene("cap1game7"));
  h.RunSeconds(6);
  auto speaking = [] {
    std::vector<std::string> names;
    for (const auto& sound : SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE))
      if (sound->isPlaying()) names.push_back(sound->Name());
    return names;
  };
  say("Sounds/Intros/c1i7", SoundManager::VOICE);
  ASSERT_EQ(speaking(), std::vector<std::string>{"c1i7"});
  ASSERT_TRUE(h.TapObject("Relisten"));
  h.RunFrames(2);
  const auto now = speaking();
  ASSERT_EQ(now.size(), 1u) << ::testing::PrintToString(now);
  EXPECT_NE(now[0], "c1i7");
}

// At every common screen shape the plate, at the top or the bottom, stays on the screen and
// clear of the corners where the speaker and home buttons sit.
TEST_F(Captions, ThePlateLeavesTheCornersFreeAtEveryScreenShape) {
  Scenes::RegisterText("Stage", R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [{"type": "Camera", "orthographicSize": 5}]}]})");
  struct Shape {
    int width, height;
  };
  for (Shape shape : {Shape{1280, 720}, Shape{1024, 768}, Shape{1560, 720}}) {
    for (bool somethingBelow : {false, true}) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + (somethingBelow ? " top" : " bottom"));
      Screen::SetSizeWithoutWindow(shape.width, shape.height);
      ASSERT_TRUE(h.LoadScene("Stage"));
      SceneObject* speaker = Spawn(ObjectTemplate::Load("SayAgain"));
      ASSERT_NE(speaker, nullptr);
      if (somethingBelow) {
        SceneObject* o = World::Create("Thing");
        o->transform.SetPosition({0, -4, 0});
        o->Add<BoxCollider>()->size = {2, 2};
        o->Add<KivUtils::Events::MouseEventSystem>();
      }
      h.RunFrames(1);
      auto sound = say("Sounds/Intros/c1i1", SoundManager::VOICE);
      EXPECT_EQ(captions->AtTop(), somethingBelow);
      const Rect p = Canvas::Of(*plate)->ElementScreenRect(*plate);
      SceneObject* button = World::FindPath("SayAgain/Button");
      const Rect b = Canvas::Of(*button)->ElementScreenRect(*button);
      EXPECT_TRUE(p.x + p.width < b.x || b.y + b.height < p.y || p.y + p.height < b.y) << "the plate over the speaker";
      EXPECT_GE(p.x, 0.04f * shape.width);
      EXPECT_LE(p.x + p.width, 0.96f * shape.width);
      sound->Stop();
      h.RunSeconds(2);
    }
  }
  Screen::SetSizeWithoutWindow(1280, 720);
  Scenes::Unregister("Stage");
}

// In games whose buttons stay in place, the instruction's words hide none of them (the
// bouquet's lowest row of flowers, the food buttons, the two pictures); the closing scene's
// words hide neither its buttons nor the stars won.
TEST_F(Captions, TheInstructionHidesNoButtonOfAGame) {
  for (const char* scene : {"cap1game1", "cap1game5", "cap1game7", "Outro"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(h.LoadScene(scene));
    const bool closing = std::string(scene) == "Outro";  // says its line by itself
    h.RunSeconds(closing ? 0.5 : 3);
    if (!closing) {
      ASSERT_TRUE(h.TapObject("SayAgain/Button"));
    }
    h.RunFrames(2);
    ASSERT_NE(captions->Showing(), "");
    EXPECT_EQ(VoiceCaptions::TappableAreaUnder(Canvas::Of(*plate)->ElementScreenRect(*plate)), 0.0f);
    if (closing) {
      EXPECT_FALSE(captions->AtTop()) << "the words hide the stars won";
    }
    SoundManager::getInstance()->StopAll();
    h.RunSeconds(2);
  }
}

// The speaker button sits in its corner over nothing but the backdrop: no picture of the scene
// lies under it, and whatever can be tapped keeps 24 px (on a 1080 px screen) away from it.
TEST_F(Captions, TheSpeakerButtonLiesOverNoPictureOfItsScene) {
  const float gap = 24 * 720.0f / 1080;  // the test screen is 720 px high
  for (const char* s : {"Intro", "cap1game2"}) Scenes::Unregister(s);  // the content's own, not the fixture's
  for (int n = 0; n <= 16; ++n) {
    const std::string scene = n == 0 ? "Intro" : "cap1game" + std::to_string(n);
    if (!Scenes::Exists(scene)) continue;
    SCOPED_TRACE(scene);
    Random::Seed(3);
    ASSERT_TRUE(h.LoadScene(scene));
    h.RunSeconds(2.5);
    auto* speaker = World::FindComponent<SayAgainButton>();
    ASSERT_NE(speaker, nullptr);
    const Rect button = Canvas::Of(speaker->Object())->ElementScreenRect(speaker->Object());
    const Rect around{button.x - gap, button.y - gap, button.width + 2 * gap, button.height + 2 * gap};
    EXPECT_NEAR(VoiceCaptions::TappableAreaUnder(around), button.width * button.height, 1.0f)
        << "a tappable thing next to the speaker";
    Camera* camera = Camera::Main();
    for (Renderer* r : World::FindComponents<Renderer>()) {
      if (!r->IsVisible()) continue;
      const Vec3 lo = camera->WorldToScreen({r->Bounds().Min().x, r->Bounds().Min().y, 0});
      const Vec3 hi = camera->WorldToScreen({r->Bounds().Max().x, r->Bounds().Max().y, 0});
      if ((hi.x - lo.x) * (hi.y - lo.y) > 0.3f * 1280 * 720) continue;  // the backdrop
      const bool under = lo.x < button.x + button.width && hi.x > button.x && lo.y < button.y + button.height && hi.y > button.y;
      EXPECT_FALSE(under) << r->Object().Name() << " lies under the speaker";
    }
  }
}

}  // namespace
}  // namespace KivTest
