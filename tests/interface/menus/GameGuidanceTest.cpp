/*
 * Checks the spoken help a child gets: the speaker button that repeats what a game asks, the hint
 * after a spell without taps, the praise for right answers and the menu's greeting. The
 * parameterised fixtures open each listed game scene, work out which line it should be asking
 * with, and compare that with what sounds on the voice layer. Timing matters throughout: a hint or
 * praise gives way to a line already playing, so the tests wait for silence before they measure a
 * pause. The menu tests share one fixture and count how often a line was played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GameScenes.h"
#include "app/CustomMainGameScript.h"
#include "app/MenuVoiceGuide.h"
#include "app/SayAgainButton.h"
#include "app/VoiceGuide.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenPoints.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "interface/navigation/Navigator.h"
#include "engine/ui/Canvas.h"
#include "games/decorate_flower_pack/DecorateFlowerPack.h"
#include "games/discover_jobs/DiscoverJobs.h"
#include "games/find_the_animals/FindTheAnimals.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Sound::SoundManager;

namespace KivTest {
namespace {

struct GameRow {
  const char* scene;
  const char* atlas;
};
// Every game of the chapter.
const GameRow kGames[] = {{"cap1game1", "Food"},    {"cap1game2", "Homes"},       {"cap1game3", "Monkeys"},
                          {"cap1game4", "FindAnimals"}, {"cap1game5", "Differences"}, {"cap1game6", "Balloons"}, {"cap1game7", "Bouquet"},
                          {"cap1game8", "Jobs"},
                          {"cap1game9", "Monster"}, {"cap1game10", "Eggs"},       {"cap1game11", "Salad"},
                          {"cap1game12", "Trash"},  {"cap1game13", "Garden"},     {"cap1game14", "Carousel"},
                          {"cap1game15", "Carousel"}, {"cap1game16", "Run"}};

class EveryGame : public GameTest, public ::testing::WithParamInterface<GameRow> {
 protected:
  // The parameter is already available in the constructor, so scene, atlas and seed are set before
  // SetUp runs.
  EveryGame() {
    gameScene = GetParam().scene;
    gameAtlas = GetParam().atlas;
    fixedSeed = 3;
  }
  // The line the game asks with now: the thing it names where it names one, else its introduction.
  std::string askedLine() const {
    // The first two games give an empty string while they ask for nothing, which the tests treat
    // as a failure. The flower game falls through to its introduction instead when no flower is
    // asked for.
    if (auto* g = World::FindComponent<FindTheAnimals>())
      return g->AskedAnimal() < 0 ? "" : g->_clips[static_cast<std::size_t>(g->AskedAnimal())]->Name();
    if (auto* g = World::FindComponent<DiscoverJobs>())
      return g->CurrentJobIndex() < 0 ? "" : g->_clips[static_cast<std::size_t>(g->CurrentJobIndex())]->Name();
    if (auto* g = World::FindComponent<DecorateFlowerPack>())
      if (g->AskedFlower() >= 0) return g->_clips[static_cast<std::size_t>(g->AskedFlower())]->Name();
    // The number is whatever follows "game", one digit or two: "cap1game12" gives "c1i12".
    return "c1i" + gameScene.substr(gameScene.find("game") + 4);
  }
  static std::vector<std::shared_ptr<KivUtils::Sound::AudibleSound>> voice() {
    return SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE);
  }
};

TEST_P(EveryGame, TheSpeakerButtonSaysWhatTheGameAsksFor) {
  ASSERT_TRUE(OpenScene());
  SceneObject* button = World::FindPath("SayAgain/Button");
  ASSERT_NE(button, nullptr);
  // Big enough for a child's finger, in the top-right corner, clear of the screen's edges.
  const Rect r = Canvas::Of(*button)->ElementScreenRect(*button);
  EXPECT_GE(r.width * 1920 / 1280, 120.f);
  EXPECT_LE(r.x + r.width, 1280 * 0.96f);
  EXPECT_LE(r.y + r.height, 720 * 0.96f);
  // Past the middle of a 1280 by 720 window both ways. Screen y grows upwards, so a value above
  // 360 is the top half.
  EXPECT_GT(r.x, 640.f);
  EXPECT_GT(r.y, 360.f);

  // The game's own question has been asked and heard out.
  h.RunSeconds(2.5);
  // The button is tapped in silence, so that the single voice found afterwards must be the one it
  // started.
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "a quiet moment"));
  const std::string expected = askedLine();
  ASSERT_FALSE(expected.empty()) << "the game asks for nothing";
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  h.RunFrames(2);
  ASSERT_EQ(voice().size(), 1u);
  EXPECT_EQ(voice()[0]->Name(), expected);
  EXPECT_TRUE(voice()[0]->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Games, EveryGame, ::testing::ValuesIn(kGames),
                         [](const auto& row) { return std::string(row.param.scene); });

// A press and release where no game has anything: the child is there, nothing is answered.
void touchTheCorner(Testing::PlayHarness& h) {
  // Press and release get a frame each, so the game sees both. With y growing upwards, this point
  // is the bottom-right corner.
  Input::InjectButton(0, true, {1278, 2});
  h.RunFrames(1);
  Input::InjectButton(0, false, {1278, 2});
  h.RunFrames(1);
}

class IdleGame : public EveryGame {
 protected:
  // A question to answer, asked and heard out.
  CustomMainGameScript* ready() {
    // A null result covers each way this can fail: the scene did not open, it has no game script,
    // or no question came. Callers assert on it before going on.
    if (!OpenScene()) return nullptr;
    auto* game = World::FindComponent<CustomMainGameScript>();
    if (!game) return nullptr;
    h.RunSeconds(1);
    if (!h.RunUntil([&] { return !game->RightAnswersNow().empty() && !VoiceGuide::Speaking(); }, "a question to answer"))
      return nullptr;
    return game;
  }
  static bool saying(const std::string& line) {
    for (const auto& v : voice())
      if (v->Name() == line && v->isPlaying()) return true;
    return false;
  }
};

TEST_P(IdleGame, AChildWhoDoesNotTapHearsTheInstructionAndSeesARightAnswerPulse) {
  CustomMainGameScript* game = ready();
  ASSERT_NE(game, nullptr);
  const float after = game->hintAfterSeconds;
  ASSERT_GT(after, 5.f);
  // The wait in ready() has already used up part of the idle time, so a touch starts the clock at
  // a known moment.
  touchTheCorner(h);
  h.RunSeconds(after - 0.5);
  EXPECT_EQ(game->HintsGiven(), 0) << "too early";
  // Lines of the game's own (a hen's cluck) may hold the hint back a little.
  ASSERT_TRUE(h.RunUntil([&] { return game->HintsGiven() == 1; }, "the hint", 60 * 6));
  EXPECT_TRUE(saying(askedLine())) << "the hint says " << (voice().empty() ? "nothing" : voice()[0]->Name());

  // What it points at grows and shrinks, and is back at its own size when the pulse is over.
  std::vector<std::pair<Handle<SceneObject>, Vec3>> pointed;
  // The sizes at rest are noted as soon as the hint is counted, before the swell shows. Handles
  // are kept instead of pointers because a game may remove an object meanwhile; those are passed
  // over below.
  for (SceneObject* right : game->RightAnswersNow()) pointed.emplace_back(right, right->transform.LocalScale());
  ASSERT_FALSE(pointed.empty());
  h.RunSeconds(0.12);
  for (const auto& [right, rest] : pointed) {
    if (right) {
      // Compared without sign, as a mirrored picture has a negative scale: from -1 to -1.05 is a
      // swell of five percent, and three are asked for.
      EXPECT_GT(std::abs(right->transform.LocalScale().x), std::abs(rest.x) * 1.03f) << right->Path();
    }
  }
  h.RunSeconds(1.0);
  for (const auto& [right, rest] : pointed) {
    if (right) {
      EXPECT_EQ(right->transform.LocalScale(), rest) << right->Path();
    }
  }

  // The next hint waits twice as long; a tap starts the clock afresh.
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "quiet"));
  // If the first hint took 10 seconds, the second is due after 20, so 10 more seconds of quiet
  // must bring none.
  h.RunSeconds(after);
  EXPECT_EQ(game->HintsGiven(), 1);
  touchTheCorner(h);
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "quiet"));
  touchTheCorner(h);
  // The touch also takes back the doubling: the next hint is expected soon after the single pause,
  // not after twice that time.
  h.RunSeconds(after - 0.5);
  EXPECT_EQ(game->HintsGiven(), 1);
  ASSERT_TRUE(h.RunUntil([&] { return game->HintsGiven() == 2; }, "the hint after a tap", 60 * 6));

  // A press mid-swell: the game gets it with everything at its own size.
  pointed.clear();
  // Noted anew, since the right answers may have changed since the first hint.
  for (SceneObject* right : game->RightAnswersNow()) pointed.emplace_back(right, right->transform.LocalScale());
  h.RunSeconds(0.12);
  h.PointerDown({1278, 2});
  h.RunFrames(1);
  for (const auto& [right, rest] : pointed) {
    if (right) {
      EXPECT_EQ(right->transform.LocalScale(), rest) << right->Path();
    }
  }
  // The button is held until the sizes have been compared, so it is the press alone that must end
  // the pulse.
  h.PointerUp({1278, 2});
}

// The hint is right: a child who taps only what it points at (and holds it, where the game
// runs while a finger is down) gets right answers.
TEST_P(IdleGame, TappingWhatTheHintPointsAtAnswersRight) {
  CustomMainGameScript* game = ready();
  ASSERT_NE(game, nullptr);
  const bool holds = gameScene == "cap1game16";
  // The game that runs while a finger is down is asked for one right answer, the others for two.
  const int wanted = holds ? 1 : 2;
  // Taps are limited to 60, so a hint that points at the wrong thing ends in a failed check and
  // not in an endless loop.
  for (int taps = 0; taps < 60 && game->RightAnswers() < wanted; ++taps) {
    ASSERT_TRUE(h.RunUntil([&] { return !game->RightAnswersNow().empty(); }, "something to answer", 60 * 20));
    // The answers and their place are read anew for each tap, because both can change after the
    // last one.
    const auto at = ScreenPoints::Of(*game->RightAnswersNow().front());
    ASSERT_TRUE(at) << game->RightAnswersNow().front()->Path() << " is not on screen";
    if (holds) {
      h.PointerDown(*at);
      h.RunSeconds(2);
      h.PointerUp(*at);
    } else {
      h.Tap(*at);
    }
    h.RunFrames(1);
  }
  EXPECT_GE(game->RightAnswers(), wanted);
}

INSTANTIATE_TEST_SUITE_P(Games, IdleGame, ::testing::ValuesIn(kGames),
                         [](const auto& row) { return std::string(row.param.scene); });

// A game whose line plays just now.
class QuietGame : public EveryGame {};

TEST_P(QuietGame, NoHintOverALinePlaying) {
  ASSERT_TRUE(OpenScene());
  auto* game = World::FindComponent<CustomMainGameScript>();
  ASSERT_TRUE(h.RunUntil([&] { return !game->RightAnswersNow().empty() && !VoiceGuide::Speaking(); }, "a question to answer"));
  touchTheCorner(h);
  // Stops one second short of the hint. The line started next then covers the moment it falls due,
  // and 2.5 seconds later it is 1.5 seconds overdue but still held back.
  h.RunSeconds(game->hintAfterSeconds - 1);
  auto manager = SoundManager::getInstance();
  auto line = manager->Play(manager->addSound(Resources::Load<AudioClip>("Sounds/Intros/c1i4"), SoundManager::VOICE));
  ASSERT_NE(line, nullptr);
  ASSERT_GT(line->Length(), 3.f);
  h.RunSeconds(2.5);
  EXPECT_EQ(game->HintsGiven(), 0);
  ASSERT_EQ(voice().size(), 1u);
  EXPECT_EQ(voice()[0]->Name(), "c1i4");
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "the end of the line"));
  h.RunSeconds(1.5);
  EXPECT_EQ(game->HintsGiven(), 1) << "the hint follows the line";

  // A line the game starts while the hint speaks silences the hint.
  ASSERT_TRUE(VoiceGuide::Speaking());
  auto own = manager->Play(manager->addSound(Resources::Load<AudioClip>("Sounds/Intros/c1i4"), SoundManager::VOICE));
  h.RunFrames(1);
  // Counts the lines that are playing, not the entries in the layer, and the one left has to be
  // the game's own.
  int playing = 0;
  for (const auto& v : voice()) playing += v->isPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 1);
  EXPECT_TRUE(own->isPlaying());
}

const GameRow kAsking[] = {{"cap1game1", "Food"}, {"cap1game8", "Jobs"}};
INSTANTIATE_TEST_SUITE_P(Games, QuietGame, ::testing::ValuesIn(kAsking),
                         [](const auto& row) { return std::string(row.param.scene); });

}  // namespace

// A game whose right answers the test gives.
class AnsweredGame : public CustomMainGameScript {
 public:
  // Opens the base class's own call to the test, so answers can be given without playing.
  void Answer() { RightAnswerGiven(); }
};

namespace {

class Praise : public GameTest {
 protected:
  Praise() : GameTest("cap1game1", "Food") {}
};

TEST_F(Praise, NowAndThenARightAnswerIsPraisedButNeverOverALine) {
  auto* game = World::Create("Game")->Add<AnsweredGame>();
  h.RunFrames(1);
  std::vector<int> praised;
  for (int answer = 0; answer < 24; ++answer) {
    const int before = game->PraisesGiven();
    game->Answer();
    h.RunFrames(1);
    // Most answers go by without praise; only those that raised the count are looked at.
    if (game->PraisesGiven() == before) continue;
    praised.push_back(answer);
    const auto v = SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE);
    ASSERT_EQ(v.size(), 1u);
    bool known = false;
    // The list holds paths and the sound has only the last part as its name. The slash in front
    // makes sure a whole name matches and not just the end of a longer one.
    for (const auto& line : CustomMainGameScript::PraiseLines()) known |= line.ends_with("/" + v[0]->Name());
    EXPECT_TRUE(known) << v[0]->Name();
    // The praise is heard out, as one still sounding would keep the next from being given.
    ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "the end of the praise"));
  }
  EXPECT_EQ(game->RightAnswers(), 24);
  // The limits follow from the gaps checked below: 24 answers praised every fourth time make 6,
  // every second time 12.
  ASSERT_GE(praised.size(), 6u);
  ASSERT_LE(praised.size(), 12u);
  for (std::size_t i = 1; i < praised.size(); ++i) {
    EXPECT_GE(praised[i] - praised[i - 1], 2) << "two right answers in a row praised";
    EXPECT_LE(praised[i] - praised[i - 1], 4);
  }

  // While a line plays, a praise that is due is left out.
  auto manager = SoundManager::getInstance();
  manager->Play(manager->addSound(Resources::Load<AudioClip>("Sounds/Intros/c1i4"), SoundManager::VOICE));
  const int before = game->PraisesGiven();
  // Praises are at most four answers apart, so among five in a row at least one falls due while
  // the line plays.
  for (int answer = 0; answer < 5; ++answer) game->Answer();
  h.RunFrames(2);
  EXPECT_EQ(game->PraisesGiven(), before);
  ASSERT_EQ(manager->getAudibleSoundsByLayer(SoundManager::VOICE).size(), 1u);
}

// The menu, as a child meets it.
class MenuGuidance : public GameTest {
 protected:
  MenuGuidance() : GameTest("Interface", "Interface") {}
  // A touch low on the screen that opens nothing but still counts as the child being active.
  void tapTheGrass() { h.Tap({400, 40}); }
};

TEST_F(MenuGuidance, TheFirstVisitOfARunIsGreetedAndAQuietChildIsAskedToChoose) {
  OpenMenu();
  ASSERT_TRUE(h.RunUntil([] { return Plays("welcome") == 1; }, "the welcome line"));
  EXPECT_EQ(SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE).size(), 1u);
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "the end of the welcome"));
  const float pause = World::FindComponent<MenuVoiceGuide>()->choosePause;
  // Half a second before the pause is over nothing may be said; the second that follows crosses
  // the mark.
  h.RunSeconds(pause - 0.5);
  EXPECT_EQ(Plays("choose"), 0u);
  h.RunSeconds(1.0);
  EXPECT_EQ(Plays("choose"), 1u);
  h.RunSeconds(3 * pause);
  EXPECT_EQ(Plays("choose"), 1u) << "once a visit";

  // The menu again in the same run: no second welcome, and a child who taps is not asked.
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  for (int i = 0; i < 6; ++i) {
    // With a pause of 10 seconds this taps every 6. The 36 seconds together are far longer than
    // the pause, but no single gap reaches it.
    h.RunSeconds(pause * 0.6);
    tapTheGrass();
  }
  EXPECT_EQ(Plays("welcome"), 1u);
  EXPECT_EQ(Plays("choose"), 1u);
  h.RunSeconds(pause + 1);
  // The total is 2 because the limit of one request holds for a visit, and this is the second
  // visit.
  EXPECT_EQ(Plays("choose"), 2u) << "asked once the taps stop";
}

}  // namespace
}  // namespace KivTest

namespace KivTest {
namespace {

TEST_F(MenuGuidance, ATouchCutsTheGreetingShortForTheButtonsName) {
  OpenMenu();
  ASSERT_TRUE(h.RunUntil([] { return Plays("welcome") == 1; }, "the welcome line"));
  const auto button = ScreenPoints::Of(*World::FindPath("Games/cap1game2"));
  ASSERT_TRUE(button);
  // The name is expected while the finger is still down. One entry on the voice layer shows that
  // the greeting was stopped and not just talked over.
  h.PointerDown(*button);
  h.RunFrames(2);
  const auto v = SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->Name(), "cap1game2");
  // Let go far from the button, so that the press does not end as a tap on the game.
  h.PointerUp({2, 2});
}

}  // namespace
}  // namespace KivTest
