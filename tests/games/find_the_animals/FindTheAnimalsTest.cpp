/*
 * Plays the game of finding six animals by tapping cards, with taps sent to screen points worked
 * out from world positions. A round starts when the cards have stopped moving and an animal is
 * asked; the shared play-through then taps a wrong card, its empty spot and the right card, and
 * waits for the flight to end. State comes from the game component, clicks from the log and sounds
 * from the audio trace. Callers clear that trace before a play-through, because each name is
 * expected exactly once in it. The last test plays nothing and compares the draws of eight seeds.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/find_the_animals/FindTheAnimals.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

// Voice lines, indexed like the animals of the cards.
const std::vector<std::string> kVoices{"vaca", "calul", "porcul", "oaia", "gaina", "rata",
                                       "ursul", "vulpea", "lupul", "iepurele", "veverita", "ariciul"};

class FindTheAnimalsScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // GoogleTest makes GetParam valid before the fixture is constructed, so the seed can be set this
  // early.
  FindTheAnimalsScene() : GameTest("cap1game4", "FindAnimals") { fixedSeed = GetParam(); }

  FindTheAnimals* openGame() {
    // Null means that the scene did not open or holds no game, so callers assert on the result
    // before using it.
    if (!OpenScene()) return nullptr;
    FindTheAnimals* g = World::FindComponent<FindTheAnimals>();
    if (g) waitForRound(g);
    return g;
  }
  // The cards stand in their column and the animal has been named.
  bool waitForRound(FindTheAnimals* g) {
    // Taps are aimed at card positions, so besides open input no card may still be moving, or a
    // tap could miss it.
    return h.RunUntil(
        [g] {
          if (!g->CanClick()) return false;
          for (const auto& c : g->rightSideAnimals)
            if (Tweens::IsTweening(&c.Get()->Object())) return false;
          return true;
        },
        "the cards in place and an animal asked");
  }
  // Aims at a place and not at an object: whatever stands there on the screen receives the tap.
  void tap(ObjectSequence* card) { h.Tap(Camera::Main()->WorldToScreen(card->transform().Position()).xy()); }
  void tapRelisten(FindTheAnimals* g) { h.Tap(Camera::Main()->WorldToScreen(g->relistenButton->transform.Position()).xy()); }
  static ObjectSequence* card(FindTheAnimals* g, int i) { return g->rightSideAnimals[static_cast<std::size_t>(i)].Get(); }
  static ObjectSequence* rightCard(FindTheAnimals* g) { return card(g, g->GoodRightAnimalIndex()); }
  // Cards that have vanished are left out, so the list is one shorter after a wrong tap. It keeps
  // the order of the cards.
  static std::vector<ObjectSequence*> wrongCards(FindTheAnimals* g) {
    std::vector<ObjectSequence*> out;
    for (const auto& c : g->rightSideAnimals)
      if (c.Get() != rightCard(g) && c->Object().ActiveSelf()) out.push_back(c.Get());
    return out;
  }
  // The comparison is exact, so a slight tint or transparency already counts as the other phase of
  // the blink.
  static bool shadowWhite(FindTheAnimals* g) {
    const Color c = g->AskedShadow()->Get<SpriteRenderer>()->color;
    return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1;
  }

  // Every question: the wrong cards are checked, one is tapped (twice), then the right card, with
  // taps on the other cards while it flies. Returns the animals in the order asked.
  std::vector<int> playAllQuestions(FindTheAnimals* g) {
    // ASSERT macros need a void function, so this one uses EXPECT and returns early with a short
    // list; the caller notices by its size.
    std::vector<int> asked;
    for (int q = 0; q < 6; ++q) {
      if (!waitForRound(g)) return asked;
      const int animal = g->AskedAnimal();
      asked.push_back(animal);
      // The count includes the animal being asked, so it is 1 in the first round.
      EXPECT_EQ(g->AnimalsAsked(), q + 1);
      // Every card is back, the right one shows the animal asked, the others other chosen animals, all different.
      std::set<std::size_t> shown;
      for (const auto& c : g->rightSideAnimals) {
        EXPECT_TRUE(c->Object().ActiveSelf()) << "question " << q;
        // A set drops repeats, so its size equals the number of cards only when they all show
        // different animals.
        shown.insert(c->CurrentChildIndex());
        const auto& chosen = g->SelectedAnimalIndexes();
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), static_cast<int>(c->CurrentChildIndex())), chosen.end());
      }
      EXPECT_EQ(shown.size(), g->rightSideAnimals.size()) << "question " << q;
      // A card's child index is the number of the animal, the same number that picks the clip in
      // kVoices.
      EXPECT_EQ(static_cast<int>(rightCard(g)->CurrentChildIndex()), animal);
      // Counted since the caller cleared the trace. As no animal is asked twice, one is the total
      // for the whole game.
      EXPECT_EQ(Plays(kVoices[static_cast<std::size_t>(animal)]), 1u) << "the animal is named once";
      // Until it is found, the animal asked shows as a silhouette and its picture stays hidden.
      EXPECT_FALSE(g->AskedPicture()->ActiveSelf());
      EXPECT_TRUE(g->AskedShadow()->ActiveSelf());

      const std::size_t bads = h.Log().Count("Bad click!");
      ObjectSequence* wrong = wrongCards(g).front();
      // Read before the tap, so that the second tap aims at the spot where the card stood.
      const Vec3 wrongAt = wrong->transform().Position();
      tap(wrong);
      EXPECT_FALSE(wrong->Object().ActiveSelf()) << "a wrong card vanishes";
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
      EXPECT_NE(World::FindPath("FindAnimalsPuff"), nullptr);
      h.Tap(Camera::Main()->WorldToScreen(wrongAt).xy());
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1) << "where it stood nothing answers";
      // A wrong answer leaves input open, so the right card can be tapped straight away.
      EXPECT_TRUE(g->CanClick());

      ObjectSequence* right = rightCard(g);
      tap(right);
      // Input closes with the tap itself, and the silhouette settles on plain white whichever
      // phase of the blink it was in.
      EXPECT_FALSE(g->CanClick());
      EXPECT_TRUE(shadowWhite(g)) << "the silhouette stops blinking";
      // The card tapped before has vanished and is no longer in this list, so these are cards that
      // would answer if input were open.
      for (ObjectSequence* other : wrongCards(g)) tap(other);
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1) << "taps during the flight change nothing";
      // The picture appearing marks the end of the flight; the card is compared with its
      // silhouette only after that.
      if (!h.RunUntil([g] { return g->AskedPicture()->ActiveSelf(); }, "the animal in the picture")) return asked;
      EXPECT_FALSE(right->Object().ActiveSelf());
      EXPECT_LT((right->transform().Position() - g->AskedShadow()->transform.Position()).Length(), 0.01f)
          << "the card landed on its silhouette";
    }
    return asked;
  }

  // Comparing the result with a set of one name checks two things: the clip has an entry, and it
  // has none in another layer. A clip without an entry gives an empty set.
  static std::set<std::string> layersOf(const std::string& clip) {
    std::set<std::string> layers;
    for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
      if (s->Name() == clip) layers.insert(s->Sound()->ParentLayer()->Name());
    return layers;
  }
};

TEST_P(FindTheAnimalsScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game4/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i4");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game4"));
  FindTheAnimals* g = World::FindComponent<FindTheAnimals>();
  ASSERT_NE(g, nullptr);
  // Drops what the menu and the introduction played, so the counts below belong to this game
  // alone.
  Audio::ClearTrace();

  const std::vector<int> asked = playAllQuestions(g);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(asked.size(), 6u);
  // Both lists are sorted, since the order of choosing and the order of asking may differ.
  std::vector<int> chosen = g->SelectedAnimalIndexes(), sortedAsked = asked;
  std::sort(chosen.begin(), chosen.end());
  std::sort(sortedAsked.begin(), sortedAsked.end());
  EXPECT_EQ(sortedAsked, chosen) << "each of the six chosen animals is asked once";
  // Two equal lists could still share a repeat; the set shows that the six are different.
  EXPECT_EQ(std::set<int>(asked.begin(), asked.end()).size(), 6u);
  // The table is indexed by picture first, then by the number of the animal.
  for (int a : chosen) EXPECT_TRUE(g->animals[static_cast<std::size_t>(g->SetIndex())][a]->ActiveSelf()) << "found animals stay";
  EXPECT_EQ(Plays("good"), 6u);
  // One bad sound per round: the taps on the empty spot and during the flight add none.
  EXPECT_EQ(Plays("bad"), 6u);

  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("FindAnimalsEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  for (const char* clip : {"good", "bad", "fanfare"}) EXPECT_EQ(layersOf(clip), std::set<std::string>{"SFX"}) << clip;
  for (int a : asked) EXPECT_EQ(layersOf(kVoices[static_cast<std::size_t>(a)]), std::set<std::string>{"VOICE"});
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  // "Loading:" is 8 characters long, so the rest of the line is the scene name.
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game4", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(FindTheAnimalsScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game4/Normal"));
  ASSERT_TRUE(Reach("cap1game4"));
  // The log runs on through both games, so the closing line is expected once and then twice. The
  // audio trace starts afresh in each pass, because the second game may ask the same animals.
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game4"));
    }
    // Fetched again in each pass, since the replay loads the scene anew.
    FindTheAnimals* g = World::FindComponent<FindTheAnimals>();
    ASSERT_NE(g, nullptr);
    Audio::ClearTrace();
    EXPECT_EQ(playAllQuestions(g).size(), 6u);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
}

// The expected count goes 1, 1, 2, 2: the opening name, a tap while it sounds, a tap in silence
// and a tap during a flight.
TEST_P(FindTheAnimalsScene, TheNameIsSaidAgainOnlyWhenItIsNotBeingSaidAndInputIsOpen) {
  FindTheAnimals* g = openGame();
  ASSERT_NE(g, nullptr);
  const std::string voice = kVoices[static_cast<std::size_t>(g->AskedAnimal())];
  ASSERT_EQ(Plays(voice), 1u);
  // Had the name already ended, the next tap would rightly repeat it, so the test stops here if
  // nothing is playing.
  ASSERT_TRUE(g->AskedVoicePlaying());
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), 1u) << "not over itself";
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the name said"));
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), 2u);
  ASSERT_TRUE(h.RunUntil([g] { return !g->AskedVoicePlaying(); }, "the name said again"));
  // With the name over, closed input is the one reason left for the button to stay silent.
  tap(rightCard(g));
  ASSERT_FALSE(g->CanClick());
  tapRelisten(g);
  EXPECT_EQ(Plays(voice), 2u) << "not while the card flies";
}

TEST_P(FindTheAnimalsScene, TheSilhouetteAskedBlinksAndTheOthersStayStill) {
  FindTheAnimals* g = openGame();
  ASSERT_NE(g, nullptr);
  // No card is tapped in this test, so the same silhouette stays asked and its pointer can be
  // kept.
  SceneObject* asked = g->AskedShadow();
  int changes = 0;
  bool white = shadowWhite(g);
  for (int frame = 0; frame < 120; ++frame) {
    h.RunFrames(1);
    // Counts changes in both directions, so one full blink, away from white and back, adds two.
    if (shadowWhite(g) != white) ++changes, white = !white;
    for (int a : g->SelectedAnimalIndexes()) {
      SceneObject* s = g->animalShadows[static_cast<std::size_t>(g->SetIndex())][a].Get();
      if (s != asked) {
        // For the silhouettes not asked, staying still is judged by full opacity in each frame.
        EXPECT_EQ(s->Get<SpriteRenderer>()->color.a, 1.0f);
      }
    }
  }
  // Two seconds at a change every 0.2 s: about ten, never faster than the half period allows.
  EXPECT_GE(changes, 8);
  EXPECT_LE(changes, 11);
}

// Four tests with two seeds give eight runs.
INSTANTIATE_TEST_SUITE_P(Seeds, FindTheAnimalsScene, ::testing::Values(7u, 20240611u));

// Each game draws its picture and its six animals anew; a picture asks only the animals living in it.
TEST_F(MenuTest, FindTheAnimalsAsksSixDifferentAnimalsOfThePictureShown) {
  const std::filesystem::path assets(KIV_ASSETS_DIR);
  // Without the built atlas the game has no pictures to show, so the test is skipped instead of
  // failing.
  if (!std::filesystem::exists(assets / "Atlases" / "FindAnimals.atlas.json")) GTEST_SKIP() << "content not built";
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  std::set<int> pictures;
  // Vectors compare element by element, so the same six animals in another order make a new entry.
  std::set<std::vector<int>> orders;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    Random::Seed(seed);
    ASSERT_TRUE(h.LoadScene("cap1game4"));
    // One frame runs before the game's draw is read.
    h.RunFrames(1);
    FindTheAnimals* g = World::FindComponent<FindTheAnimals>();
    ASSERT_NE(g, nullptr);
    pictures.insert(g->SetIndex());
    const auto& chosen = g->SelectedAnimalIndexes();
    ASSERT_EQ(chosen.size(), 6u) << "seed " << seed;
    EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), 6u) << "seed " << seed;
    for (int a : chosen) {
      // An empty slot would mean that the animal does not live in this picture and could not be
      // found there.
      EXPECT_NE(g->animals[static_cast<std::size_t>(g->SetIndex())][a].Get(), nullptr) << "seed " << seed << ", animal " << a;
      EXPECT_TRUE(g->animalShadows[static_cast<std::size_t>(g->SetIndex())][a]->ActiveSelf());
    }
    // With two pictures, 1 minus the index is the other one: 0 gives 1 and 1 gives 0.
    const auto& other = g->sets[static_cast<std::size_t>(1 - g->SetIndex())];
    EXPECT_FALSE(other->ActiveSelf()) << "one picture at a time";
    orders.insert(chosen);
  }
  // The eight seeds must reach both pictures between them; a draw stuck on one would fail here.
  EXPECT_EQ(pictures, (std::set<int>{0, 1}));
  EXPECT_GT(orders.size(), 2u) << "the order differs from game to game";
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace KivTest
