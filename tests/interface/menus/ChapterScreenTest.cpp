/*
 * Builds a small chapter screen from JSON text and drives it with taps and keys, checking which
 * element is highlighted, which scene opens and where the action list then stands. The chapter's
 * actions go into the static ActionList before the scene is loaded, because the highlight is
 * expected within two frames of the load. A first tap selects an element; a second tap or the play
 * button starts it. The last test needs no screen: it creates elements on their own and checks
 * what their names are turned into.
 */
#include "MenuScenes.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/CapitolInterface.h"
#include "interface/navigation/Navigator.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// kBack and kPlay repeat the positions written out in the scene text below. The two have to change
// together, or the taps land beside the buttons.
const Vec2 kLesson1{-4, 0}, kGame1{-1, 0}, kLesson2{2, 0}, kBack{-6, 4}, kPlay{6, -4};

// Chapter 1 has lesson 1, game 1 and lesson 2 made by the resolver; chapter 2 is another root.
std::string chapterScreen(bool skipNoneVisual) {
  auto element = [](const char* name, Vec2 p) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(p.x) + ", " +
           std::to_string(p.y) + R"(], "components": [{"type": "SpriteRenderer"}]})";
  };
  // The children are written in the order 3, 1, 2, so the expected "1,2,3" shows that the resolver
  // does not go by their place in the scene text.
  return std::string(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "KIVCam"}]},
    {"name": "Cap1", "components": [{"type": "CapButtonResolver"}], "children": [)") +
         element("3", kLesson2) + "," + element("1", kLesson1) + "," + element("2", kGame1) + R"(]},
    {"name": "Cap2", "children": []},
    {"name": "Back", "position": [-6, 4], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [1, 1]}]},
    {"name": "Play", "position": [6, -4], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [1, 1]}]},
    {"name": "Indicator", "components": [{"type": "InterfaceIndicator", "indicators": ["Indicator/Lesson", "Indicator/Game"]}],
     "children": [{"name": "Lesson"}, {"name": "Game"}]},
    {"name": "Screen", "components": [{"type": "CapitolInterface", "backButton": "Back", "playButton": "Play",
       "indicator": "Indicator", "capitols": ["Cap1", "Cap2"], "skipNoneVisual": )" +
         (skipNoneVisual ? "true" : "false") + "}]}]}";
}

class ChapterScreen : public MenuTest {
 protected:
  // The chapter index is stored before the load, and two frames pass so that the resolver and the
  // screen have run by the time the tests look at them.
  void open(std::vector<InterfaceAction> actions, bool skip = false) {
    ActionList::currentChapterIndex() = ActionList::AddCapitol(std::move(actions));
    Scenes::RegisterText("Interface_Capitol", chapterScreen(skip));
    Scenes::RegisterText("cap1game1", R"({"objects": []})");
    ASSERT_TRUE(h.LoadScene("Interface_Capitol"));
    h.RunFrames(2);
    screen = World::FindComponent<CapitolInterface>();
  }
  std::string active() {
    Element* e = screen->ActiveELement();
    return e ? e->Name() : "";
  }
  CapitolInterface* screen = nullptr;
  const InterfaceAction part1{ActionType::MOVIE, "cap1part1", ActionSubType::PART},
      game1{ActionType::GAME, "cap1game1", ActionSubType::NONE},
      part2{ActionType::MOVIE, "cap1part2", ActionSubType::PART},
      hidden{ActionType::MOVIE, "c1x", ActionSubType::NON_VISUAL};
};

TEST_F(ChapterScreen, ResolverNumbersTheElementsAndTheListPicksTheHighlight) {
  open({part1, game1, part2});
  EXPECT_TRUE(h.Log().Contains("1,2,3"));
  ASSERT_EQ(screen->currentCapitolElements().size(), 3u);
  EXPECT_EQ(screen->lessonElements.size(), 2u);
  EXPECT_EQ(screen->gameElements.size(), 1u);
  // Lessons and games are numbered apart: child 2 is the first game and gets id 1, child 3 is the
  // second lesson and gets id 2.
  Element* game = World::FindPath("Cap1/2")->Get<Element>();
  EXPECT_EQ(game->getElementType(), CapElementType::GAME);
  EXPECT_EQ(game->getElementID(), 1);
  EXPECT_EQ(World::FindPath("Cap1/3")->Get<Element>()->getElementID(), 2);
  EXPECT_EQ(active(), "1");
  EXPECT_FALSE(World::FindPath("Cap2")->ActiveSelf());
}

TEST_F(ChapterScreen, TapHighlightsAGameWithoutPlayingIt) {
  open({part1, game1, part2});
  h.Tap(ScreenOf(kGame1));
  EXPECT_EQ(active(), "2");
  EXPECT_TRUE(World::FindPath("Indicator/Game")->ActiveSelf());
  EXPECT_FALSE(World::FindPath("Indicator/Lesson")->ActiveSelf());
  EXPECT_FLOAT_EQ(World::Find("Indicator")->transform.Position().x, kGame1.x);
  // The second of waiting shows that the tap starts nothing late; the scene changes once the play
  // button is tapped.
  h.RunSeconds(1);
  EXPECT_EQ(Scenes::ActiveName(), "Interface_Capitol");
  h.Tap(ScreenOf(kPlay));
  EXPECT_TRUE(Reach("cap1game1"));
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
}

TEST_F(ChapterScreen, OpenedWithoutAChapterShowsTheFirst) {
  ActionList::AddCapitol({part1, game1, part2});
  ActionList::currentChapterIndex() = -1;  // as when the screen is started by name
  Scenes::RegisterText("Interface_Capitol", chapterScreen(false));
  Scenes::RegisterText("cap1game1", R"({"objects": []})");
  ASSERT_TRUE(h.LoadScene("Interface_Capitol"));
  h.RunFrames(2);
  screen = World::FindComponent<CapitolInterface>();
  EXPECT_FALSE(h.Log().Has(LogLevel::Error, "The chapter screen has no chapter"));
  EXPECT_EQ(active(), "1");
  EXPECT_FLOAT_EQ(World::Find("Indicator")->transform.Position().x, kLesson1.x) << "the star sits on the first item";
  h.Tap(ScreenOf(kGame1));
  EXPECT_EQ(active(), "2");
}

TEST_F(ChapterScreen, DoubleTapOnALessonPlaysItsMovie) {
  open({part1, game1, part2});
  h.Tap(ScreenOf(kLesson2));
  EXPECT_EQ(active(), "3");
  // The element is already highlighted now, and that is what makes this tap play it. The index
  // becomes 2, the place of part2 in the list.
  h.Tap(ScreenOf(kLesson2));
  ASSERT_TRUE(Reach("VideoPlayer"));
  EXPECT_EQ(moviesPlayed, std::vector<std::string>{"cap1part2.mp4"});
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 2);
}

TEST_F(ChapterScreen, LeadingHiddenActionsAreSkipped) {
  open({hidden, hidden, part2, game1}, true);
  // The hidden actions at 0 and 1 are passed over, which leaves index 2. part2 is then the first
  // visible action, yet the highlight is child 3, whose lesson id is 2: the number in the action's
  // name counts, not its place in the list.
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 2);
  EXPECT_EQ(active(), "3");
}

TEST_F(ChapterScreen, BackKeyAndBackButtonReturnToTheMenu) {
  Scenes::RegisterText("Interface", R"({"objects": []})");
  for (bool key : {true, false}) {
    open({part1, game1});
    if (key)
      h.PressKey(Key::Escape);
    else
      h.Tap(ScreenOf(kBack));
    EXPECT_TRUE(Reach("Interface")) << (key ? "key" : "button");
    // Both rounds add a chapter, so the list is emptied before the next one starts.
    ActionList::ResetForTests();
  }
}

TEST(ElementNames, TypeAndIdComeFromTheNameOnce) {
  Testing::PlayHarness h;
  struct Case {
    const char* name;
    CapElementType type;
    int id;
    bool box, circle;
  };
  for (Case c : {Case{"Lesson3", CapElementType::LESSON, 3, true, false}, Case{"PART1", CapElementType::LESSON, 1, true, false},
                 Case{"joc2", CapElementType::GAME, 2, false, true}, Case{"partgame5", CapElementType::GAME, 5, false, true},
                 Case{"tree", CapElementType::LESSON, 7, false, false},
                 // Two digits, as the actions' names have them: game 12, not game 2.
                 Case{"Game12", CapElementType::GAME, 12, false, true}}) {
    auto* e = World::Create(c.name)->Add<Element>();
    // The id is preset to 7 so that "tree", a name without a number, can show that it is left
    // alone: the 7 stays and no collider is added. Lessons get a box and games a circle;
    // "partgame5" holds both words and counts as a game.
    e->ElementID = 7;
    e->tryToResolve = true;
    h.RunFrames(1);
    EXPECT_EQ(e->getElementType(), c.type) << c.name;
    EXPECT_EQ(e->getElementID(), c.id) << c.name;
    EXPECT_EQ(e->Get<BoxCollider>() != nullptr, c.box) << c.name;
    EXPECT_EQ(e->Get<CircleCollider>() != nullptr, c.circle) << c.name;
    EXPECT_FALSE(e->tryToResolve);
  }
}

}  // namespace
}  // namespace KivTest
