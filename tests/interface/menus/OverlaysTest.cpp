/*
 * Drives the overlays of the test home screen with injected touches and direct calls, and checks
 * what they leave in the settings store, the platform, the sound layers and the menu. The usual
 * path is a tap on a world button, the right answer on the parent gate, an action on the panel,
 * some frames, then a look at the result. The overlays share one pointer: while a panel or
 * question is open the world behind gets no taps, and WorldCapture() tells whether the menu has it
 * back. Closing and answering are spread over frames, so a check made without running frames sees
 * the state before them. The text chooser is also tried alone, on a bare harness.
 */
#include <stdexcept>

#include "MenuScenes.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Canvas.h"
#include "interface/MainInterface.h"
#include "interface/MessageBox.h"
#include "interface/ParentGate.h"
#include "interface/SettingsCanvas.h"
#include "interface/TextOptionsUI.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;
using Button = MessageBox::MessageBoxButton;
using BoxType = MessageBox::MessageBoxType;

namespace KivTest {
namespace {

// Asks the factory on each call instead of keeping a reference, so checks made after
// RestartSettings() read the store that the factory hands out then.
Data::ISettings& settings() { return *Data::SettingsFactory::Settings(); }

class Overlays : public MenuTest {
 protected:
  // The searches need the loaded home screen, so they follow OpenMenu(). The panel and the box are
  // still hidden at that point, which is why they are looked up with true; the menu itself is
  // active.
  void SetUp() override {
    MenuTest::SetUp();
    OpenMenu();
    panel = World::FindComponent<SettingsCanvas>(true);
    box = World::FindComponent<MessageBox>(true);
    menu = World::FindComponent<MainInterface>();
  }
  // Reads the label as the player sees it, with the countdown placeholders already replaced.
  std::string boxText() { return World::FindPath("MessageBox/Text")->Get<TextLabel>()->text; }
  UiSlider* slider(const char* name) { return World::FindPath(std::string("SettingsCanvas/") + name)->Get<UiSlider>(); }
  TextOptionsUI* chooser(const char* name) {
    return World::FindPath(std::string("SettingsCanvas/") + name)->Get<TextOptionsUI>();
  }
  // A touch dragging a slider's handle to a share of its length.
  void touchSlider(const char* name, float share) {
    SceneObject* o = World::FindPath(std::string("SettingsCanvas/") + name);
    // The rectangle is in screen pixels, the same units as the injected touch, so the drag does
    // not depend on how the canvas is scaled.
    Rect r = Canvas::Of(*o)->ElementScreenRect(*o);
    // Starts two pixels inside the left end, at half height. For a slider at x = 100 that is 200
    // wide, a share of 0.25 drags from 102 to 150. The handle may settle slightly off the share,
    // so dragged values are compared with a tolerance.
    const Vec2 from{r.x + 2, r.y + r.height / 2}, to{r.x + r.width * share, r.y + r.height / 2};
    // The three phases carry the same finger number, 7, and get a frame each; otherwise the
    // interface would not see one continuous drag.
    Input::InjectTouch(7, TouchPhase::Began, from);
    h.RunFrames(1);
    Input::InjectTouch(7, TouchPhase::Moved, to);
    h.RunFrames(1);
    Input::InjectTouch(7, TouchPhase::Ended, to);
    h.RunFrames(1);
  }
  SettingsCanvas* panel = nullptr;
  MessageBox* box = nullptr;
  MainInterface* menu = nullptr;
};

TEST_F(Overlays, SettingsPanelStoresVolumesQualityAndModeAndTheyLastAcrossARestart) {
  h.Tap(ScreenOf(kSettingsAt));
  ASSERT_TRUE(AnswerGate());
  ASSERT_TRUE(panel->IsShown());
  EXPECT_FALSE(WorldCapture()) << "the menu behind the panel takes no taps";
  EXPECT_EQ(chooser("Quality")->Options, (std::vector<std::string>{"Scăzută", "Medie", "Înaltă"}));
  EXPECT_EQ(chooser("Mode")->Options, (std::vector<std::string>{"din memorie", "din fișier"}));
  EXPECT_FLOAT_EQ(slider("Sfx")->Value(), 0.7f);
  EXPECT_FLOAT_EQ(slider("Music")->Value(), 0.126f);

  touchSlider("Voice", 0.5f);
  touchSlider("Music", 0.25f);
  // Set directly, not dragged, so that this value can be compared exactly after it has passed
  // through the store and the sound layer.
  slider("Sfx")->SetValue(0.4f);
  // Picks a level that differs from the present one, so that applying has a real change to make: 0
  // becomes 1, anything else becomes 0.
  const int quality = Platform::QualityLevel() == 0 ? 1 : 0;
  // One real tap proves that the arrow works, and the loop below covers the remaining steps. Going
  // from index 2 to 0, the tap gives 1 and a single ButtonClick(-1) gives 0.
  h.TapObject(quality == 0 ? "SettingsCanvas/Quality/Left" : "SettingsCanvas/Quality/Right");
  while (chooser("Quality")->CurrentOptionIndex() != quality) chooser("Quality")->ButtonClick(quality == 0 ? -1 : 1);
  h.TapObject("SettingsCanvas/Mode/Right");
  EXPECT_EQ(chooser("Mode")->CurrentOptionIndex(), 1);
  h.TapObject("SettingsCanvas/Apply");
  h.RunSeconds(0.2);
  EXPECT_FALSE(panel->IsShown());
  h.RunFrames(3);
  EXPECT_TRUE(WorldCapture());

  EXPECT_NEAR(settings().voiceVolume(), 0.5f, 0.03f);
  EXPECT_NEAR(settings().backgroundVolume(), 0.25f, 0.03f);
  EXPECT_FLOAT_EQ(settings().sfxVolume(), 0.4f);
  EXPECT_EQ(settings().QualityLevel(), quality);
  EXPECT_EQ(Platform::QualityLevel(), quality);
  EXPECT_EQ(settings().MobileVideoPlaybackMode(), 1);
  // Applying must reach the running sound layers as well as the store, or the new volumes would be
  // heard only after a restart.
  auto sound = Sound::SoundManager::getInstance();
  EXPECT_FLOAT_EQ(sound->getLayerByName("SFX")->Volume(), 0.4f);
  EXPECT_FLOAT_EQ(sound->getLayerByName("VOICE")->Volume(), settings().voiceVolume());
  EXPECT_FLOAT_EQ(sound->getLayerByName("BACKGROUND")->Volume(), settings().backgroundVolume());

  // The dragged volume is close to 0.5 but not known exactly, so the stored number is remembered
  // and compared with what the file gives back.
  const float voice = settings().voiceVolume();
  RestartSettings();
  EXPECT_FLOAT_EQ(settings().voiceVolume(), voice);
  EXPECT_FLOAT_EQ(settings().sfxVolume(), 0.4f);
  EXPECT_EQ(settings().QualityLevel(), quality);
  EXPECT_EQ(settings().MobileVideoPlaybackMode(), 1);
}

TEST_F(Overlays, ApplyWithUnchangedQualityLeavesThePlatformLevelAlone) {
  // Store and platform agree before the panel opens, so applying finds no difference in quality.
  // The number of changes is compared and not the level, because setting the same level again
  // would leave the level equal and go unnoticed.
  settings().QualityLevel(Platform::QualityLevel());
  const auto changes = Platform::QualityLevelChanges();
  h.Tap(ScreenOf(kSettingsAt));
  ASSERT_TRUE(AnswerGate());
  panel->ApplySettings();
  h.RunSeconds(0.2);
  EXPECT_EQ(Platform::QualityLevelChanges(), changes);
}

TEST_F(Overlays, OpeningThePanelHidesTheTableOfContents) {
  auto* cuprins = World::FindComponent<CuprinsCanvas>(true);
  h.Tap(ScreenOf(kCuprinsAt));
  ASSERT_TRUE(AnswerGate());
  ASSERT_TRUE(cuprins->IsShown());
  EXPECT_FALSE(WorldCapture());
  // Called directly because the open table of contents keeps taps from the world button. The gate
  // still asks, and the contents must give way once it is answered.
  menu->settingsButtonClick(nullptr, Events::MouseEventType::CLICK);
  ASSERT_TRUE(AnswerGate());
  EXPECT_FALSE(cuprins->IsShown());
  EXPECT_TRUE(panel->IsShown());
  // The menu tracks one active canvas. It must now be the new panel: had the closing contents
  // cleared it afterwards, the menu would think that nothing is open.
  EXPECT_EQ(menu->activeCanvas.Get(), panel);
  h.TapObject("SettingsCanvas/Close");
  h.RunFrames(3);
  EXPECT_EQ(menu->activeCanvas.Get(), nullptr);
  EXPECT_TRUE(WorldCapture());

  // A second round, to show that the contents can be opened again after being pushed aside and
  // that their own close button also returns the pointer.
  h.Tap(ScreenOf(kCuprinsAt));
  ASSERT_TRUE(AnswerGate());
  h.TapObject("CuprinsCanvas/Close");
  EXPECT_FALSE(cuprins->IsShown());
  h.RunSeconds(0.2);
  EXPECT_TRUE(WorldCapture());
}

// A child can mute the voice or change the resolution there: both panels wait for the parent gate.
TEST_F(Overlays, SettingsAndContentsOpenOnlyThroughTheParentGate) {
  auto* gate = World::FindComponent<ParentGate>(true);
  auto* cuprins = World::FindComponent<CuprinsCanvas>(true);
  struct Case {
    Vec2 button;
    InterfaceCanvasElement* panel;
  };
  for (Case c : {Case{kSettingsAt, panel}, Case{kCuprinsAt, cuprins}}) {
    SCOPED_TRACE(c.panel->Object().Name());
    h.Tap(ScreenOf(c.button));
    ASSERT_TRUE(gate->IsShown());
    EXPECT_FALSE(c.panel->IsShown());
    // Cancelled, then answered wrongly: the panel stays shut and the menu has the pointer back.
    h.TapObject("ParentGate/Cancel");
    EXPECT_FALSE(gate->IsShown());
    h.Tap(ScreenOf(c.button));
    // The wrong answer must have two digits, since the gate judges after the second one. It is 11,
    // typed as D1 and D1, unless 11 is right; then it is 12, typed as D1 and D2.
    const int wrong = gate->ExpectedAnswer() == 11 ? 12 : 11;
    h.TapObject("ParentGate/D" + std::to_string(wrong / 10));
    h.TapObject("ParentGate/D" + std::to_string(wrong % 10));
    h.RunFrames(3);
    EXPECT_FALSE(gate->IsShown());
    EXPECT_FALSE(c.panel->IsShown());
    EXPECT_TRUE(WorldCapture());
    // The right answer opens it, and it keeps the pointer.
    h.Tap(ScreenOf(c.button));
    ASSERT_TRUE(AnswerGate());
    h.RunFrames(3);
    EXPECT_TRUE(c.panel->IsShown());
    EXPECT_FALSE(WorldCapture());
    c.panel->closeMe();
    h.RunSeconds(0.5);
    EXPECT_TRUE(WorldCapture());
  }
}

TEST_F(Overlays, CountdownBoxCountsDownAndAnswersNoByItself) {
  std::vector<Button> answers;
  box->Activate(BoxType::YES_NO_TIMEOUT, "Mai ai %T% secunde (%T%)", 15);
  // Subscribing comes after Activate(), because a new question drops the subscribers of the one
  // before.
  box->MessageBoxButtonPressed.Subscribe([&](Button b) { answers.push_back(b); });
  EXPECT_FALSE(WorldCapture());
  EXPECT_EQ(boxText(), "Mai ai 15 secunde (15)");
  EXPECT_FALSE(World::FindPath("MessageBox/Ok")->ActiveSelf());
  h.RunSeconds(1.0);
  EXPECT_EQ(boxText(), "Mai ai 14 secunde (14)");
  // 1.0 + 13.9 = 14.9 seconds have passed, just short of the 15 given, so no answer may have come
  // yet. The 0.2 seconds that follow cross the limit.
  h.RunSeconds(13.9);
  EXPECT_TRUE(answers.empty());
  h.RunSeconds(0.2);
  // Comparing the whole list also shows that the timeout answers once, not again on later frames.
  EXPECT_EQ(answers, std::vector<Button>{Button::NO});
  EXPECT_FALSE(box->IsShown());
  EXPECT_TRUE(WorldCapture());
}

TEST_F(Overlays, YesAnswersOneFrameLaterAndGivesThePointerBack) {
  std::vector<Button> answers;
  box->Activate(BoxType::YES_NO, "Sigur?", 0);
  box->MessageBoxButtonPressed.Subscribe([&](Button b) { answers.push_back(b); });
  World::FindPath("MessageBox/Yes")->Get<UiButton>()->Click();
  World::FindPath("MessageBox/No")->Get<UiButton>()->Click();  // too late: the first answer counts
  // The click is only noted; subscribers hear of it on the next frame, and until then the box
  // keeps the pointer.
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(WorldCapture());
  h.RunFrames(1);
  EXPECT_EQ(answers, std::vector<Button>{Button::YES});
  EXPECT_TRUE(WorldCapture());
  EXPECT_FALSE(box->IsShown());
  // A call from outside cannot dismiss the question: closeMe() logs a warning. The box is already
  // hidden here, so the log is what shows the refusal.
  box->closeMe();
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Messagebox cannot be force closed!"));
}

TEST_F(Overlays, ANewQuestionDropsTheOldOnesSubscribers) {
  int first = 0, second = 0;
  box->Activate(BoxType::OK, "Unu", 0);
  box->MessageBoxButtonPressed.Subscribe([&](Button) { ++first; });
  box->Activate(BoxType::OK, "Doi", 0);
  box->MessageBoxButtonPressed.Subscribe([&](Button) { ++second; });
  EXPECT_TRUE(World::FindPath("MessageBox/Ok")->ActiveSelf());
  EXPECT_FALSE(World::FindPath("MessageBox/Yes")->ActiveSelf());
  h.TapObject("MessageBox/Ok");
  h.RunFrames(1);
  // Had the old subscriber stayed, an answer meant for the second question would also have been
  // taken as one for the first.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(Overlays, NewResolutionIsKeptOnYesAndRevertsWithoutAnAnswer) {
  const auto before = settings().resolution();
  // The screen changes at once, before the question is answered, while the store keeps the old
  // resolution. Running out of time therefore has to restore the screen but leaves nothing to undo
  // in the store.
  menu->resolutionChangeRequested("1024x576");
  EXPECT_EQ(Screen::Width(), 1024);
  EXPECT_EQ(menu->activeCanvas.Get(), box);
  EXPECT_EQ(boxText(), "Dorești să păstrezi această rezoluție?\r\nÎn 15 secunde vei reveni la rezoluția anterioară.");
  // Just past the 15 seconds of the countdown; the automatic answer counts as a no.
  h.RunSeconds(15.2);
  EXPECT_EQ(Screen::Width(), 1280);
  EXPECT_EQ(Screen::Height(), 720);
  EXPECT_EQ(settings().resolution(), before);
  EXPECT_EQ(menu->activeCanvas.Get(), nullptr);

  menu->resolutionChangeRequested("1600x900");
  h.RunFrames(1);
  World::FindPath("MessageBox/Yes")->Get<UiButton>()->Click();
  h.RunFrames(2);
  EXPECT_EQ(Screen::Width(), 1600);
  EXPECT_EQ(settings().resolution(), (Common::Resolution{1600, 900}));
}

TEST_F(Overlays, ResolutionChosenInThePanelIsAskedAbout) {
  h.Tap(ScreenOf(kSettingsAt));
  ASSERT_TRUE(AnswerGate());
  chooser("Resolution")->SetOptionWithoutEvent("1024x576");
  // Applying closes the panel and raises the question about the resolution together. The question
  // must end up as the active canvas and hold the pointer, whichever of the two finishes its
  // frames last.
  panel->ApplySettings();
  h.RunFrames(3);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(box->IsShown()) << "the question stays open after the panel closed";
  EXPECT_EQ(menu->activeCanvas.Get(), box);
  EXPECT_FALSE(WorldCapture());
  EXPECT_EQ(Screen::Width(), 1024);
}

TEST_F(Overlays, OfflineVideoStorageWarnsThatTheCheckDidNotRun) {
  // The flag is set before the contents are opened; closing them is what brings up the message.
  settings().OfflineVideoStorage(true);
  h.Tap(ScreenOf(kCuprinsAt));
  ASSERT_TRUE(AnswerGate());
  h.TapObject("CuprinsCanvas/Close");
  h.RunSeconds(0.3);
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(boxText(), "Vă rugăm să reporniți aplicația pentru a descărca animațiile.");
  EXPECT_EQ(menu->activeCanvas.Get(), box);
}

TEST(TextOptions, ChooserBoundsAndErrors) {
  Testing::PlayHarness h;
  auto* o = World::Create("Chooser");
  auto* left = World::Create("Left", o)->Add<UiButton>();
  auto* right = World::Create("Right", o)->Add<UiButton>();
  auto* c = o->Add<TextOptionsUI>();
  c->LeftButton = left;
  c->RightButton = right;
  c->SetOptions({"Low", "Medium", "High"});
  std::vector<std::string> heard;
  // Notes index and text of each event in one string, such as "2High", so one comparison covers
  // order, number and content.
  c->OnOptionChanged.Subscribe([&](int i, const std::string& t) { heard.push_back(std::to_string(i) + t); });
  // Steps beyond the list stop at its ends: with three options +5 lands on 2, and -9 from there
  // lands on 0. The arrow that leads nowhere is switched off, and one click gives one event
  // however many options it passes.
  c->ButtonClick(5);
  EXPECT_EQ(c->CurrentOptionIndex(), 2);
  EXPECT_FALSE(right->interactable);
  EXPECT_TRUE(left->interactable);
  c->ButtonClick(-9);
  EXPECT_FALSE(left->interactable);
  EXPECT_EQ(heard, (std::vector<std::string>{"2High", "0Low"}));
  c->SetOptionWithoutEvent("Medium");
  EXPECT_EQ(c->TextOption(), "Medium");
  EXPECT_EQ(heard.size(), 2u);
  // EXPECT_THROW would check the type alone. Here the message matters too, and ADD_FAILURE()
  // catches the case where nothing is thrown.
  try {
    c->CurrentOptionIndex(3);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Invalid option index, must be between 0 and 3");
  }
  try {
    c->SetOptionWithoutEvent("Ultra");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Option not found in options list: Ultra");
  }
  // A mode outside the enumeration, made here by a cast, must throw and not be given some text.
  EXPECT_THROW(SettingsCanvas::MapPlayBackModeToString(static_cast<MobileVideoPlaybackMode>(7)), std::out_of_range);
}


// The tap that closes or answers an overlay never reaches what lies under it: each overlay's
// closing control is moved over the game button and tapped there.
struct ClosingTap {
  // Name of the overlay's root object; the test also uses it to choose how the overlay is opened.
  const char* overlay;
  const char* control;
};
class OverlayClosingTap : public Overlays, public ::testing::WithParamInterface<ClosingTap> {};

TEST_P(OverlayClosingTap, DoesNotReachTheGameButtonUnderIt) {
  const ClosingTap c = GetParam();
  const std::string name = c.overlay;
  if (name == "ParentGate") {
    h.Tap(ScreenOf(kCloseAt));
    h.TapObject("ParentGate/D0");  // the first digit of an answer; the second closes the gate
  } else if (name == "SettingsCanvas") {
    h.Tap(ScreenOf(kSettingsAt));
    ASSERT_TRUE(AnswerGate());
  } else if (name == "CuprinsCanvas") {
    h.Tap(ScreenOf(kCuprinsAt));
    ASSERT_TRUE(AnswerGate());
  } else {
    box->Activate(BoxType::OK, "Gata?", 0);
  }
  h.RunFrames(2);
  SceneObject* overlay = World::FindPath(name);
  ASSERT_TRUE(overlay && overlay->ActiveSelf()) << name << " did not open";
  SceneObject* control = World::FindPath(name + "/" + c.control);
  ASSERT_NE(control, nullptr);
  // The game button is at world (0, 0), which ScreenOf() turns into (640, 360), the middle of the
  // 1280 × 720 screen. The moved control and the button now share that one point.
  control->Get<UiRect>()->anchoredPosition = {0, 0};  // the canvas centre lies over the game button

  h.Tap(ScreenOf(kGameAt));
  // Long enough for a scene load to show up in the log if the tap had gone through.
  h.RunSeconds(1.5);
  EXPECT_FALSE(overlay->ActiveSelf()) << name << " stayed open";
  EXPECT_EQ(Loads("Intro"), 0u) << "the tap on " << name << "/" << c.control << " opened the game under it";
  EXPECT_TRUE(WorldCapture());
  // Also the counter-check: if the button did not work at all, the zero loads above would prove
  // nothing.
  h.Tap(ScreenOf(kGameAt));  // the next tap is the menu's again
  h.RunSeconds(1.5);
  EXPECT_EQ(Loads("Intro"), 1u);
}

// The overlay's name becomes the last part of the test's name, so the names here must differ and
// hold only letters and digits. MessageBox has no branch of its own in the test and takes the
// final else.
INSTANTIATE_TEST_SUITE_P(EveryOverlay, OverlayClosingTap,
                         ::testing::Values(ClosingTap{"ParentGate", "D4"}, ClosingTap{"SettingsCanvas", "Close"},
                                           ClosingTap{"CuprinsCanvas", "Close"}, ClosingTap{"MessageBox", "Ok"}),
                         [](const auto& param) { return std::string(param.param.overlay); });

}  // namespace
}  // namespace KivTest
