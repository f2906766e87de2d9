/*
 * Builds a small menu world in memory and the fixture that runs tests in it. String helpers
 * assemble scene JSON, which SetUp registers under the names the Navigator loads, next to a fake
 * player, a fake loading screen and a recording URL opener. Tests then move between scenes through
 * the Navigator and wait with Reach. Much of the state is static and shared by all tests, so SetUp
 * puts it into a known condition and TearDown detaches whatever points into the fixture.
 */
#include "MenuScenes.h"

#include "../navigation/FakeLoadingScreen.h"
#include "app/GameSettings.h"
#include "app/ProductConfig.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "events/MouseEventProccessor.h"
#include "interface/ActionList.h"
#include "interface/ParentGate.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"
#include "logging/KIVLogger.h"
#include "sound/SoundManager.h"

namespace KivTest {

// Stands in for the full-screen player: takes the configuration and returns to its target.
class FakePlayer : public Engine::Component {
 public:
  // Points at the running fixture's list, since the scene loader creates the component and cannot
  // hand it one. Null outside a test, and then nothing is recorded.
  static inline std::vector<std::string>* played = nullptr;

 protected:
  void OnStart() override {
    auto config = KivUtils::Interface::MovieConfig::Consume();
    // Without a waiting configuration there is no movie to record and no scene to return to, so
    // the player stays idle.
    if (!config) return;
    if (played) played->push_back(config->targetMovie);
    std::string back = config->targetScene;
    // The target is captured by value because the call runs after OnStart has returned and config
    // is gone. The 0.2 seconds keep the player's scene active long enough for a waiting test to
    // notice it.
    CallAfter(0.2, [back] { KivUtils::Interface::Navigator::getInstance()->LoadLevel(back); });
  }
};

}  // namespace KivTest

// Registration lets the scene texts below create these components by their type names, written
// without the namespace.
KIV_COMPONENT(KivTest::FakePlayer);
KIV_COMPONENT(KivTest::FakeLoadingScreen);

namespace KivTest {

using namespace Engine;
using namespace KivUtils;

namespace {

// Writes a JSON array; std::to_string gives six decimals, so (5, -1) becomes [5.000000,
// -1.000000].
std::string at(Vec2 p) { return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]"; }
// The components text is appended to a list that already has entries, so it must start with a
// comma. The children text fills a list of its own and must not.
std::string worldButton(const std::string& name, Vec2 p, const std::string& components = "",
                        const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "position": )" + at(p) +
         R"(, "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [2, 2]})" + components + "]" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
// A UI element centred at (x, y) canvas units from the canvas centre.
std::string ui(const std::string& name, int x, int y, int w, int hgt, const std::string& components = "",
               const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect", "anchoredPosition": [)" + std::to_string(x) +
         ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(hgt) +
         R"(]}, {"type": "UiImage"})" + components + "]" + (children.empty() ? "" : R"(, "children": [)" + children + "]") +
         "}";
}
// At 120x80, neighbours need centres more than 120 units apart in a row; the digit buttons rely on
// this.
std::string button(const std::string& name, int x, int y) { return ui(name, x, y, 120, 80, R"(, {"type": "UiButton"})"); }
// The label takes no raycasts, so a text lying over a button does not catch its taps.
std::string label(const std::string& name, int y) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect", "anchoredPosition": [0, )" + std::to_string(y) +
         R"(], "sizeDelta": [800, 100]}, {"type": "TextLabel", "raycastTarget": false}]})";
}
// References are full paths from the root object, so path must name the parent under which the
// chooser is placed: "SettingsCanvas" and "Quality" give "SettingsCanvas/Quality/Left".
std::string chooser(const std::string& path, const std::string& name, int y) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect", "anchoredPosition": [0, )" + std::to_string(y) +
         R"(], "sizeDelta": [600, 80]}, {"type": "TextOptionsUI", "LeftButton": ")" + path + "/" + name +
         R"(/Left", "RightButton": ")" + path + "/" + name + R"(/Right", "TextElement": ")" + path + "/" + name +
         R"(/Text"}], "children": [)" + button("Left", -250, 0) + "," + button("Right", 250, 0) + "," + label("Text", 0) + "]}";
}
std::string slider(const std::string& name, int y) {
  return ui(name, 0, y, 600, 40, R"(, {"type": "UiSlider"})");
}
// Starts inactive, as a closed panel. The backdrop is the first child, before the panel's own
// elements, and a higher order places one overlay above another: the gate at 30 lies over the
// message box at 20 and the panels at 10.
std::string overlay(const std::string& name, const std::string& component, const std::string& children, int order) {
  return R"({"name": ")" + name + R"(", "active": false, "components": [{"type": "Canvas", "sortingOrder": )" +
         std::to_string(order) + "}, " + component + R"(], "children": [)" + ui("Backdrop", 0, 0, 1920, 1080) + "," +
         children + "]}";
}

std::string interfaceScene() {
  // Each button text starts with a comma because the digits are appended after the Cancel button.
  // The references form a list of their own, so the first one has none.
  std::string digits;
  std::string digitRefs;
  for (int d = 0; d < 10; ++d) {
    // Ten buttons 150 units apart run from x = -675 for D0 to -675 + 150 * 9 = 675 for D9, centred
    // on the canvas with gaps of 30.
    digits += "," + button("D" + std::to_string(d), -675 + 150 * d, -200);
    digitRefs += std::string(d ? "," : "") + "\"ParentGate/D" + std::to_string(d) + "\"";
  }
  // The object names are part of the contract with the tests, which find buttons, panels and
  // digits by these paths. Component fields refer to other objects by the same paths, so a renamed
  // object has to be changed in both places.
  return std::string(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "KIVCam"}]},)") +
         worldButton("Settings", kSettingsAt) + "," + worldButton("Cuprins", kCuprinsAt) + "," +
         worldButton("cap1game2", kGameAt, R"(, {"type": "CustomInterfaceButton"})",
                     R"({"name": "Normal", "components": [{"type": "SpriteRenderer"}]},
                        {"name": "Over", "active": false, "components": [{"type": "SpriteRenderer"}]})") +
         "," +
         // a game button of a game the build does not have
         worldButton("cap1game9", kMissingGameAt, R"(, {"type": "CustomInterfaceButton"})",
                     R"({"name": "Normal", "components": [{"type": "SpriteRenderer"}]},
                        {"name": "Over", "active": false, "components": [{"type": "SpriteRenderer"}]})") +
         "," + worldButton("Site", kSiteAt, R"(, {"type": "SiteButton", "url": "https://www.kiv-app.example/"})") + "," +
         worldButton("Close", kCloseAt, R"(, {"type": "InterfaceCloseButton"})") + "," +
         worldButton("intro", kIntroAt, R"(, {"type": "CapButton"})") + "," +
         worldButton("cap1", kChapterAt, R"(, {"type": "CapButton"})") + "," +
         overlay("SettingsCanvas",
                 R"({"type": "SettingsCanvas", "QualityTextOption": "SettingsCanvas/Quality",
                     "VideoPlaybackModeOption": "SettingsCanvas/Mode", "ResolutionOption": "SettingsCanvas/Resolution",
                     "CloseButton": "SettingsCanvas/Close", "MusicVolumeSlider": "SettingsCanvas/Music",
                     "SFXVolumeSlider": "SettingsCanvas/Sfx", "VoiceVolumeSlider": "SettingsCanvas/Voice",
                     "ApplyButton": "SettingsCanvas/Apply", "ResetProgressButton": "SettingsCanvas/Reset"})",
                 chooser("SettingsCanvas", "Quality", 400) + "," + chooser("SettingsCanvas", "Mode", 300) + "," +
                     chooser("SettingsCanvas", "Resolution", 200) + "," + slider("Music", 100) + "," +
                     slider("Sfx", 0) + "," + slider("Voice", -100) + "," + button("Apply", 300, -400) + "," +
                     button("Close", -300, -400) + "," + button("Reset", 0, -400),
                 10) +
         "," +
         overlay("CuprinsCanvas", R"({"type": "CuprinsCanvas", "closeButton": "CuprinsCanvas/Close"})",
                 button("Close", 0, -400), 10) +
         "," +
         overlay("MessageBox",
                 R"({"type": "MessageBox", "yesButton": "MessageBox/Yes", "noButton": "MessageBox/No",
                     "okButton": "MessageBox/Ok", "textField": "MessageBox/Text"})",
                 button("Yes", -200, -200) + "," + button("No", 200, -200) + "," + button("Ok", 0, -200) + "," +
                     label("Text", 100),
                 20) +
         "," +
         overlay("ParentGate",
                 R"({"type": "ParentGate", "promptLabel": "ParentGate/Prompt", "answerLabel": "ParentGate/Answer",
                     "cancelButton": "ParentGate/Cancel", "digitButtons": [)" +
                     digitRefs + "]}",
                 label("Prompt", 300) + "," + label("Answer", 150) + "," + button("Cancel", 0, -400) + digits, 30) +
         R"(,
    {"name": "Menu", "components": [{"type": "MainInterface", "settingsButton": "Settings", "cuprinsButton": "Cuprins",
       "settingsCanvas": "SettingsCanvas", "cuprinsCanvas": "CuprinsCanvas", "messageBox": "MessageBox"}]}]})";
}

// One channel of constant level at the mixer's own rate, so the number of samples equals the
// number of frames: 0.5 seconds give half of kRate.
std::shared_ptr<AudioClip> clip(const std::string& name, double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * Mixer::kRate);
  return AudioClip::FromSamples(name, std::vector<float>(frames, 0.25f), 1, Mixer::kRate);
}

// Used at both ends of a test, so a changed URL opener or screen size does not reach the next one.
void resetAll() {
  Platform::ResetForTests();
  Screen::SetSizeWithoutWindow(1280, 720);
}

}  // namespace

void MenuTest::SetUp() {
  resetAll();
  // Follows the reset, and keeps content files on the machine from changing the outcome.
  Paths::OverrideAssets(emptyAssets.Path());  // only what a test provides or registers
  Platform::SetURLOpener([this](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  FakePlayer::played = &moviesPlayed;
  // The real check is kept before it is replaced, for TearDown to put back. The replacement
  // answers false at once, so no test depends on a network.
  realCheck = Interface::Navigator::ConnectivityChecking();
  Interface::Navigator::ConnectivityChecking() = [] { return false; };
  Interface::Navigator::getInstance()->setLoadingScreenTemplate<FakeLoadingScreen>(ObjectTemplate::FromText(
      "Loading", R"({"name": "LoadingScreen", "components": [{"type": "FakeLoadingScreen"}]})"));
  // Fixed names for the settings file and the platform's current resolution; both hooks are set
  // before the manager is handed to the factory.
  Data::SaveDataManager::PlatformHooks().settingsFileNames = [] {
    return std::pair<std::string, std::string>{"KIV", "settings"};
  };
  Data::SaveDataManager::PlatformHooks().currentResolution = [] {
    Common::Resolution r;
    Platform::CurrentResolution(r.width, r.height);
    return r;
  };
  Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
  // Known starting values, different from those of the cap1game2 button, so a test can tell
  // whether a tap changed them.
  GameSettings::Intro = "c1i1";
  GameSettings::Game = "cap1game1";

  Scenes::RegisterText("Interface", interfaceScene());
  Scenes::RegisterText("VideoPlayer", R"({"objects": [{"name": "Player", "components": [{"type": "FakePlayer"}]}]})");
  Scenes::RegisterText("Intro", R"({"objects": [{"name": "Intro", "components": [{"type": "Intro"}]}]})");
  // Scenes that only need to be reachable. cap1game9 is deliberately absent, which makes its menu
  // button the one for a game that is not there.
  for (const char* s : {"Empty", "cap1game2", "Interface_Capitol"}) Scenes::RegisterText(s, R"({"objects": []})");
  // The asset folder is empty, so the clip is provided under the resource path; its own name,
  // c1i2, is what the tests compare.
  Resources::Provide<AudioClip>("Sounds/Intros/c1i2", clip("c1i2", 0.5));
  // Each test starts outside the menu and opens it when its settings are ready.
  h.LoadScene("Empty");
}

void MenuTest::TearDown() {
  resetAll();
  // The list belongs to the fixture, which is destroyed after this; a player created later must
  // not write to it.
  FakePlayer::played = nullptr;
  Interface::Navigator::ConnectivityChecking() = realCheck;
  Resources::Clear();
}

// Imitates a new run of the program within one test. The settings objects are reset and the loaded
// preferences dropped, then a manager is handed to the factory again, because the reset removed
// the earlier reference.
void MenuTest::RestartSettings() {
  Data::SettingsFactory::ResetForTests();
  Data::SaveDataManager::ResetForTests();
  Preferences::Unload();
  Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
}

// The name alone is not enough: the scene can be active while the Navigator is still finishing the
// load, and a tap could then come too early. Returns false if the harness gives up waiting.
bool MenuTest::Reach(const std::string& scene) {
  return h.RunUntil(
      [&] { return Scenes::ActiveName() == scene && !Interface::Navigator::getInstance()->isLoading(); },
      "the scene " + scene);
}

void MenuTest::OpenMenu() {
  // Both first-run steps are marked as done before the load, otherwise the Navigator could lead to
  // the introduction or the children's screen instead of the menu.
  Data::SettingsFactory::Settings()->playedIntro(true);
  Interface::ChildProfiles::Instance().FinishFirstRun();  // the children's screen has been seen too
  Interface::Navigator::getInstance()->LoadLevel("Interface");
  // A fatal assertion leaves only this function, so the caller goes on even when the menu was not
  // reached.
  ASSERT_TRUE(Reach("Interface"));
  h.RunFrames(2);
}

bool MenuTest::WorldCapture() const { return Events::MouseEventProccessor::Instance()->captureEvents(); }

bool MenuTest::AnswerGate() {
  auto* gate = Engine::World::FindComponent<Interface::ParentGate>(true);
  // With no gate in the scene or a closed one, nothing is tapped and the caller gets false.
  if (!gate || !gate->IsShown()) return false;
  const int answer = gate->ExpectedAnswer();
  // The scene built above has the digits directly under ParentGate, while other scenes may put
  // them in a Panel; looking for D0 tells which prefix to use.
  const std::string digits = Engine::World::FindPath("ParentGate/Panel/D0")
                                 ? "ParentGate/Panel/D"
                                 : "ParentGate/D";
  // Tens first, then units: 27 taps D2, then D7. If the first tap fails, the second is not tried.
  return h.TapObject(digits + std::to_string(answer / 10)) && h.TapObject(digits + std::to_string(answer % 10));
}

}  // namespace KivTest
