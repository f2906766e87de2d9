#include <filesystem>
#include <fstream>
#include <map>

#include "MenuScenes.h"
#include "app/SayAgainButton.h"
#include "app/VoiceCaptions.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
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
}

}  // namespace
}  // namespace KivTest
