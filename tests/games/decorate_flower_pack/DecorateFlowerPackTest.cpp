/*
 * Plays the bouquet game through simulated taps and checks its state, sounds, log lines and scene
 * changes. The seeded fixture chains its helpers: playFlowers answers the questions of stage 0,
 * choose makes the single pick of stages 1 and 2, and playWholeGame runs both up to the
 * celebration. Each step first waits until the stage takes taps, because a tap aims at where a
 * button stands at that moment. Sound checks count plays in a shared trace, so the whole-game
 * tests clear it before they play. The last test uses another fixture and starts damaged copies of
 * the game component to see how they are refused or mended.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "app/SayAgainButton.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/decorate_flower_pack/DecorateFlowerPack.h"
#include "interface/CustomInterfaceButton.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

// Voice lines, indexed like the flower kinds.
const std::vector<std::string> kVoices{"trandafir", "lalea", "margareta", "floarea_soarelui", "ghiocel", "narcisa"};
// One question is asked per place. There are six voice names for five places, so a game can show
// different flowers throughout and leaves at least one kind out.
constexpr std::size_t kPlaces = 5;

// Reads x alone, which is enough for the two ends the checks look for: 0 for hidden and 1 for
// fully shown.
float scaleOf(const SceneObject* o) { return o->transform.LocalScale().x; }

// Every TEST_P on this fixture runs once per seed listed at INSTANTIATE_TEST_SUITE_P. Stage
// arguments count from 0, so the "Stage 1" of the comments below is stage 0 here.
class DecorateFlowerPackScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // The seed is set in the constructor, so it is in place before a test body opens a scene and the
  // game makes its draws.
  DecorateFlowerPackScene() : GameTest("cap1game7", "Bouquet") { fixedSeed = GetParam(); }

  // Null covers three cases: the scene did not open, it holds no game component, or its first
  // question never became ready. Callers must stop on null.
  DecorateFlowerPack* openGame() {
    if (!OpenScene()) return nullptr;
    DecorateFlowerPack* g = World::FindComponent<DecorateFlowerPack>();
    if (g && !waitForStage(g, 0)) return nullptr;
    return g;
  }
  // The board stands in place and the stage takes a tap (in stage 0: a flower has been named).
  bool waitForStage(DecorateFlowerPack* g, int stage) {
    return h.RunUntil(
        [g, stage] {
          // CanClick alone is not enough: while the board still slides, a button's position
          // changes and a tap aimed at it could miss. AskedFlower is negative until a flower has
          // been named, and that part is tested for stage 0 only, since the later stages name
          // none.
          return g->CanClick() && g->LevelIndex() == stage && !Tweens::IsTweening(g->levelsParent->transform) &&
                 (stage != 0 || g->AskedFlower() >= 0);
        },
        "stage " + std::to_string(stage) + " ready");
  }
  // The world position is projected at the moment of the call, so the object has to stand still
  // for the tap to land on it.
  void tap(const SceneObject* o) { h.Tap(Camera::Main()->WorldToScreen(o->transform.Position()).xy()); }
  static SceneObject* button(DecorateFlowerPack* g, int stage, int i) {
    return g->answerButtons[static_cast<std::size_t>(stage)][i].Get();
  }
  // Lists stage 0 buttons in row order, without the right one and without those already gone. The
  // list is built anew on each call, so it is one shorter after a wrong tap.
  static std::vector<SceneObject*> wrongButtons(DecorateFlowerPack* g) {
    std::vector<SceneObject*> out;
    for (const auto& b : g->answerButtons[0])
      if (b.Get() != g->RightFlowerButton() && b->ActiveSelf()) out.push_back(b.Get());
    return out;
  }

  // Stage 1, every question: a wrong button is tapped (it goes, its spot no longer answers), then
  // the right one, with taps on the others while the flower grows. Returns the places asked.
  std::vector<int> playFlowers(DecorateFlowerPack* g) {
    // The function returns a value, and GoogleTest's ASSERT macros work only in void functions.
    // Giving up is therefore shown by a list shorter than kPlaces, which the caller checks.
    std::vector<int> asked;
    for (std::size_t q = 0; q < kPlaces; ++q) {
      if (!waitForStage(g, 0)) return asked;
      const int place = g->AskedIndex();
      asked.push_back(place);
      // The open question is already counted, so the first turn (q = 0) expects 1.
      EXPECT_EQ(g->AskedFlowersCount(), static_cast<int>(q) + 1);
      for (const auto& b : g->answerButtons[0]) EXPECT_TRUE(b->ActiveSelf()) << "every button is back, question " << q;
      // Question marks and flowers are parallel lists: the asked place picks the mark to remove
      // and the flower that grows there.
      SceneObject* mark = g->questionMarks[static_cast<std::size_t>(place)].Get();
      ObjectSequence* flower = g->flowers[static_cast<std::size_t>(place)].Get();
      EXPECT_FLOAT_EQ(scaleOf(mark), 1.0f) << "the place is still hidden";
      EXPECT_FLOAT_EQ(scaleOf(&flower->Object()), 0.0f);
      // The voice is looked up by flower kind, not by place; the two indices are independent.
      const std::string voice = kVoices[static_cast<std::size_t>(g->AskedFlower())];
      // An exact count of 1 holds only if no kind is asked twice in a game and the trace has no
      // plays from an earlier game.
      EXPECT_EQ(Plays(voice), 1u) << "the flower is named once";
      EXPECT_EQ(SayAgainButton::Instruction()->Name(), voice) << "the speaker button says the flower asked";
      SceneObject* right = g->RightFlowerButton();
      if (!right) {
        ADD_FAILURE() << "no button for " << voice;
        return asked;
      }
      EXPECT_EQ(right->Name(), voice);

      const std::size_t bads = Plays("bad");
      // Taking q modulo the count moves the pick along the row: with five wrong buttons, question
      // 0 takes the first and question 4 the last. At least one wrong button must be active, or
      // the modulo would divide by zero.
      SceneObject* wrong = wrongButtons(g)[q % wrongButtons(g).size()];
      // Noted before the tap, so the second tap goes to the spot where the button stood, whatever
      // happens to the button as it goes.
      const Vec3 wrongAt = wrong->transform.Position();
      tap(wrong);
      EXPECT_FALSE(wrong->ActiveSelf()) << "a wrong button goes";
      EXPECT_EQ(Plays("bad"), bads + 1);
      EXPECT_NE(World::FindPath("BouquetPuff"), nullptr);
      h.Tap(Camera::Main()->WorldToScreen(wrongAt).xy());
      EXPECT_EQ(Plays("bad"), bads + 1) << "where it stood nothing answers";
      EXPECT_TRUE(g->CanClick()) << "a wrong answer keeps the question open";

      // Counted just before the tap, so the check measures this answer alone and not the earlier
      // questions.
      const std::size_t goods = Plays("good");
      tap(right);
      EXPECT_FALSE(g->CanClick());
      EXPECT_EQ(Plays("good"), goods + 1);
      // The button tapped wrongly above is inactive and no longer in this list, so these taps go
      // to the remaining wrong buttons. The right one is tapped a second time after them.
      for (SceneObject* other : wrongButtons(g)) tap(other);
      tap(right);
      EXPECT_EQ(Plays("bad"), bads + 1) << "taps while the flower grows change nothing";
      EXPECT_EQ(Plays("good"), goods + 1);
      // The comparison is exact, so the growth has to end on 1 itself; a scale that stopped just
      // short would keep this waiting until it gives up.
      if (!h.RunUntil([&] { return scaleOf(&flower->Object()) == 1.0f; }, "the flower grown")) return asked;
      EXPECT_FLOAT_EQ(scaleOf(mark), 0.0f) << "the question mark is gone";
      // The shown child's name is lowered first because the voice names are all lower case and the
      // comparison is exact.
      EXPECT_EQ(StringUtilsLower(flower->CurrentChild()->Name()), voice);
    }
    return asked;
  }
  static std::string StringUtilsLower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }

  // Stages 2 and 3: the button `choice` is tapped, then another at once; the first one counts.
  void choose(DecorateFlowerPack* g, int stage, int choice) {
    // A failed ASSERT leaves only this function, so callers have to look at HasFatalFailure before
    // they go on.
    ASSERT_TRUE(waitForStage(g, stage));
    EXPECT_EQ(g->answerSequence->CurrentChildIndex(), static_cast<std::uint32_t>(stage)) << "the row of the stage";
    const std::size_t goods = Plays("good");
    // The neighbour wraps round: with three buttons, choice 2 gives (2 + 1) % 3 = 0. The row needs
    // two buttons or more for the second tap to go to a different one.
    const int other = (choice + 1) % g->answerButtons[static_cast<std::size_t>(stage)].Length();
    tap(button(g, stage, choice));
    tap(button(g, stage, other));
    EXPECT_FALSE(g->CanClick()) << "the first tap locks the stage";
    EXPECT_EQ(Plays("good"), goods + 1);
    // The paper is made of several parts that must all switch to the chosen child, while the
    // decoration is a single sequence. Had the second tap counted, the child index would be that
    // of the other button.
    if (stage == 1) {
      for (const auto& part : g->papers) {
        EXPECT_TRUE(part->Object().ActiveSelf());
        EXPECT_EQ(part->CurrentChildIndex(), static_cast<std::uint32_t>(choice));
      }
    } else {
      EXPECT_TRUE(g->decor->Object().ActiveSelf());
      EXPECT_EQ(g->decor->CurrentChildIndex(), static_cast<std::uint32_t>(choice));
    }
  }

  // One whole game from its first question to the end celebration.
  void playWholeGame(DecorateFlowerPack* g) {
    const std::vector<int> asked = playFlowers(g);
    ASSERT_FALSE(HasFatalFailure());
    // A short list means playFlowers gave up on a question; the later stages would then never
    // come, so the game stops here.
    ASSERT_EQ(asked.size(), kPlaces);
    // A set drops duplicates, so it has five entries only when no place was asked twice.
    EXPECT_EQ(std::set<int>(asked.begin(), asked.end()).size(), kPlaces) << "every place is asked once";
    std::set<std::uint32_t> kinds;
    for (const auto& f : g->flowers) kinds.insert(f->CurrentChildIndex());
    EXPECT_EQ(kinds.size(), kPlaces) << "different flowers while kinds last";

    ASSERT_TRUE(h.RunUntil([] { return World::FindPath("BouquetEnd") != nullptr; }, "the end of the flowers"));
    EXPECT_FALSE(g->relistenButton->ActiveSelf()) << "nothing more to listen to";
    EXPECT_EQ(SayAgainButton::Instruction()->Name(), "c1i7");
    // The wrapping paper has to stay hidden until it is chosen in stage 1; choose then expects it
    // to be active.
    for (const auto& part : g->papers) EXPECT_FALSE(part->Object().ActiveSelf());

    // The picks come from the seed, so a failure can be repeated: seed 7 gives paper 7 % 3 = 1 and
    // decoration (7 / 3) % 3 = 2. Both rows must hold at least three buttons, as either pick can
    // be 0 to 2.
    const int paper = static_cast<int>(GetParam() % 3), decoration = static_cast<int>((GetParam() / 3) % 3);
    choose(g, 1, paper);
    ASSERT_FALSE(HasFatalFailure());
    // Choosing the paper must not bring the decoration out early.
    EXPECT_FALSE(g->decor->Object().ActiveSelf());
    choose(g, 2, decoration);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(g->relistenButton->ActiveSelf());
    // The finished bouquet alone in the middle, then the celebration.
    ASSERT_TRUE(h.RunUntil([] { return World::FindPath("BouquetEnd") != nullptr; }, "the celebration"));
    // The position is read only once the bouquet has stopped, as a value taken on the way would
    // not be near 0.
    ASSERT_TRUE(h.RunUntil([g] { return !Tweens::IsTweening(g->bouquet->transform); }, "the bouquet in the middle"));
    EXPECT_GT(g->levelsParent->transform.Position().x, 6.9f) << "the board has left";
    EXPECT_NEAR(g->bouquet->transform.Position().x, 0.0f, 0.01f);
  }

  // Comparing the whole set with one layer name is strict both ways: a second layer fails the
  // check, and so does a clip with no audible at all, which gives an empty set.
  static std::set<std::string> layersOf(const std::string& clip) {
    std::set<std::string> layers;
    for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
      if (s->Name() == clip) layers.insert(s->Sound()->ParentLayer()->Name());
    return layers;
  }
};

TEST_P(DecorateFlowerPackScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  auto* menuButton = World::FindPath("Games/cap1game7")->Get<KivUtils::Interface::CustomInterfaceButton>();
  ASSERT_NE(menuButton, nullptr);
  EXPECT_FALSE(menuButton->GameMissing()) << "the menu button is live";
  ASSERT_TRUE(h.TapObject("Games/cap1game7/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i7");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game7"));
  DecorateFlowerPack* g = World::FindComponent<DecorateFlowerPack>();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(World::FindPath("SayAgain/Button"), nullptr);
  // Drops the sounds of the menu and the introduction, so the totals below can be exact. It must
  // come before the first flower is named, because playFlowers expects to find that line once in
  // the trace.
  Audio::ClearTrace();

  playWholeGame(g);
  ASSERT_FALSE(HasFatalFailure());
  // Five right flowers, one paper and one decoration make 7.
  EXPECT_EQ(Plays("good"), kPlaces + 2);
  // One wrong button is tapped per question, which makes 5; the paper and decoration stages accept
  // any choice.
  EXPECT_EQ(Plays("bad"), kPlaces);
  EXPECT_EQ(Plays("fanfare"), 2u) << "the end of the flowers and of the game";
  for (const char* clip : {"good", "bad", "fanfare"}) EXPECT_EQ(layersOf(clip), std::set<std::string>{"SFX"}) << clip;
  for (const auto& v : kVoices) {
    // A flower that was not asked may have no audible, and its empty layer set would fail the
    // comparison, so only the names played are checked.
    if (Plays(v) > 0) {
      EXPECT_EQ(layersOf(v), std::set<std::string>{"VOICE"}) << v;
    }
  }
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  // Cutting the 8 characters of "Loading:" leaves the scene name. The whole log is compared in
  // order, so an extra, repeated or skipped load fails.
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game7", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(DecorateFlowerPackScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game7/Normal"));
  ASSERT_TRUE(Reach("cap1game7"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game7"));
    }
    // Looked up again on each pass, because the replay loads the scene anew and the pointer from
    // the first game no longer counts.
    DecorateFlowerPack* g = World::FindComponent<DecorateFlowerPack>();
    ASSERT_NE(g, nullptr);
    Audio::ClearTrace();
    EXPECT_TRUE(g->relistenButton->ActiveSelf()) << "a new game listens again";
    playWholeGame(g);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    // The log is kept across both games while the sound trace is cleared for each, hence 1 after
    // the first game and 2 after the second.
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
}

TEST_P(DecorateFlowerPackScene, TheNameIsSaidAgainOnlyWhenItIsNotBeingSaidAndInputIsOpen) {
  DecorateFlowerPack* g = openGame();
  ASSERT_NE(g, nullptr);
  const std::string voice = kVoices[static_cast<std::size_t>(g->AskedFlower())];
  ASSERT_EQ(Plays(voice), 1u);
  // The next tap proves something only while the name is still being spoken, so this is asserted
  // first.
  ASSERT_TRUE(g->AskedVoicePlaying());
  tap(g->relistenButton.Get());
  EXPECT_EQ(Plays(voice), 1u) << "not over itself";
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the name said"));
  tap(g->relistenButton.Get());
  EXPECT_EQ(Plays(voice), 2u);
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the name said again"));
  // The speaker button in the corner says the same name.
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  EXPECT_EQ(Plays(voice), 3u);
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the name said by the corner button"));
  // The right answer locks input while the flower grows, and that is the state the last two checks
  // need.
  tap(g->RightFlowerButton());
  ASSERT_FALSE(g->CanClick());
  tap(g->relistenButton.Get());
  EXPECT_EQ(Plays(voice), 3u) << "not while the flower grows";
  EXPECT_EQ(SayAgainButton::Instruction()->Name(), "c1i7") << "between questions: the introduction";
}

// Three tests with two seeds make six runs. A seed decides the game's draws and also the paper and
// decoration picked in playWholeGame.
INSTANTIATE_TEST_SUITE_P(Seeds, DecorateFlowerPackScene, ::testing::Values(7u, 20240611u));

// A scene that lacks what the game needs is refused with a clear error instead of a crash or a
// stage that can never be answered.
TEST_F(MenuTest, DecorateFlowerPackRefusesAnIncompleteScene) {
  const std::filesystem::path assets(KIV_ASSETS_DIR);
  // Without the built scene file there is nothing to load, so the test is skipped and not failed.
  if (!std::filesystem::exists(assets / "scenes" / "cap1game7.scene.json")) GTEST_SKIP() << "content not built";
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  // breakIt is a plain function pointer, so the lambdas in the table cannot capture anything; they
  // work only on the component passed in.
  struct Case {
    const char* what;
    void (*breakIt)(DecorateFlowerPack&);
    LogLevel level;       // an exception refuses the scene; an error mends and goes on
    const char* message;  // part of the line logged
  };
  const Case cases[] = {
      {"no flower places", [](DecorateFlowerPack& g) { g.flowers.clear(); }, LogLevel::Exception, "DecorateFlowerPack needs"},
      {"fewer question marks than places", [](DecorateFlowerPack& g) { g.questionMarks.pop_back(); }, LogLevel::Exception,
       "DecorateFlowerPack needs"},
      {"a stage without buttons", [](DecorateFlowerPack& g) { g.answerButtons[2].elements.clear(); }, LogLevel::Exception,
       "DecorateFlowerPack needs"},
      {"only two rows of buttons", [](DecorateFlowerPack& g) { g.answerButtons.pop_back(); }, LogLevel::Exception,
       "DecorateFlowerPack needs"},
      {"no board", [](DecorateFlowerPack& g) { g.levelsParent = {}; }, LogLevel::Exception, "DecorateFlowerPack needs"},
      {"fewer voice lines than flowers", [](DecorateFlowerPack& g) { g._clips.resize(2); }, LogLevel::Error,
       "2 voice lines for 6 flowers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenes::Unregister("cap1game7");
    ASSERT_TRUE(h.LoadScene("cap1game7"));
    DecorateFlowerPack* g = World::FindComponent<DecorateFlowerPack>();
    ASSERT_NE(g, nullptr);
    // A second game on the same scene, broken before its start; the scene's own one is switched off.
    g->SetEnabled(false);
    SceneObject* o = World::Create("Broken");
    auto* broken = o->Add<DecorateFlowerPack>();
    // Only these fields are handed over; the others keep their defaults. The mended case therefore
    // has to reach its first question without a relisten button, papers or decoration being set
    // here.
    broken->_clips = g->_clips;
    broken->flowers = g->flowers;
    broken->questionMarks = g->questionMarks;
    broken->answerButtons = g->answerButtons;
    broken->answerSequence = g->answerSequence;
    broken->levelsParent = g->levelsParent;
    broken->leaves = g->leaves;
    // The damage is done before any frame runs, so the component's start already meets it.
    c.breakIt(*broken);
    const std::size_t before = h.Log().CountLevel(c.level);
    h.RunFrames(3);
    // Exactly one new line in three frames: the problem is reported once and not again on every
    // frame.
    EXPECT_EQ(h.Log().CountLevel(c.level), before + 1);
    const auto lines = h.Log().Lines(c.level);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.message), std::string::npos) << lines.back();
    if (c.level == LogLevel::Error) {
      // Mended: the game goes on and asks its flowers, named or not.
      ASSERT_TRUE(h.RunUntil([broken] { return broken->CanClick(); }, "the first flower asked"));
      EXPECT_GE(broken->AskedFlower(), 0);
    } else {
      // After an exception the game must stay closed to taps, so no stage opens that could not be
      // answered.
      EXPECT_FALSE(broken->CanClick());
    }
  }
}

}  // namespace
}  // namespace KivTest
