/*
 * Exercises a chapter's action list: which scene an action loads, how the index moves, and how
 * actions and on-screen elements are matched. The fixture registers empty scenes and starts in
 * Menu, so a test only has to look at the active scene name. The current chapter and the player's
 * hook are static state, reached through functions that return references. A test adds a chapter,
 * makes it current, calls ProccessAction, and then runs a frame, because a requested load takes
 * effect only as frames run.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/CapitolList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace {

class ActionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every scene an action may ask for has to be registered before it is loaded; the contents
    // stay empty because only the active name is checked.
    for (const char* s : {"Interface", "VideoPlayer", "cap1game1", "DifficultySelector", "Menu"})
      Scenes::RegisterText(s, R"({"objects": []})");
    h.LoadScene("Menu");
  }
  void TearDown() override {
  }
  ActionList& chapter(std::vector<InterfaceAction> actions) {
    // AddCapitol returns the new chapter's index, and storing it in the static index is what makes
    // currentChapter() find this list.
    ActionList::currentChapterIndex() = ActionList::AddCapitol(std::move(actions));
    return *ActionList::currentChapter();
  }
  Testing::PlayHarness h;
};

TEST_F(ActionListTest, MoviesPlayInTheVideoSceneWithoutReloadingItThenTheMenu) {
  ActionList& list = chapter({{ActionType::MOVIE, "c1p1", ActionSubType::PART}, {ActionType::MOVIE, "c1p2", ActionSubType::PART}});
  // With false the entry at the current index is played without stepping, so a new list starts
  // with c1p1; with true the index steps on first.
  list.ProccessAction(false);
  ASSERT_TRUE(MovieConfig::Exists());
  EXPECT_EQ(MovieConfig::lastInstance()->targetMovie, "c1p1.mp4");
  EXPECT_TRUE(MovieConfig::lastInstance()->showControlUI);
  EXPECT_TRUE(MovieConfig::lastInstance()->useActionListForNavigation);
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "VideoPlayer");

  int taken = 0;
  // With this hook installed the next film is handed over directly: it consumes the waiting
  // MovieConfig, and no second load of VideoPlayer is pending.
  ActionList::PlayerTakesConfig() = [&] {
    ++taken;
    MovieConfig::Consume();
  };
  list.ProccessAction(true);  // c1p1 ended
  EXPECT_EQ(taken, 1);
  EXPECT_FALSE(Scenes::HasPendingLoad());
  list.ProccessAction(true);  // c1p2 ended: past the end
  // The list has two entries, so stepping on from index 1 leaves the index at 1 and loads
  // Interface instead.
  EXPECT_EQ(list.currentIndex, 1);
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
  EXPECT_TRUE(h.Log().Contains("Processing:c1p1 - MOVIE - PART"));
}

TEST_F(ActionListTest, GameActionsLoadTheGameOrTheDifficultyChoice) {
  ActionList& plain = chapter({{ActionType::GAME, "cap1game1", ActionSubType::NONE}});
  plain.ProccessAction(false);
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "cap1game1");
  ActionList& hard = chapter({{ActionType::GAME, "cap1game1", ActionSubType::GAME_DIFICULTY}});
  hard.ProccessAction(false);
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "DifficultySelector");
}

TEST_F(ActionListTest, StopMarkers) {
  ActionList& list = chapter({{ActionType::GAME, "cap1game1", ActionSubType::NONE},
                              {ActionType::NONE, "", ActionSubType::NONE},
                              {ActionType::NONE, "", ActionSubType::NONE}});
  list.currentIndex = 0;
  list.ProccessAction(true);  // onto a marker: nothing plays, the index stays on it
  EXPECT_EQ(list.currentIndex, 1);
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "Menu");
  // Stepping from 2 gives 3, which is past the three entries. Entries 2 and 1 are both markers, so
  // the index goes back to 0, the game.
  list.currentIndex = 2;
  list.ProccessAction(true);  // past the end: parked on the last real action
  EXPECT_EQ(list.currentIndex, 0);
}

struct ParseCase {
  ActionType type;
  ActionSubType sub;
  const char* target;
  // When this is false, kind and id are not compared, because the loop moves on before reaching
  // them.
  bool hasElement;
  CapElementType kind;
  int id;
};

TEST(InterfaceActionNameParser, ElementsFromTargets) {
  // The id is the last number of the target: cap2part3 gives 3 and cap1game12 gives 12, while
  // intro has no number and gives -1. In these cases PART yields a LESSON, and a movie without a
  // subtype still yields GAME.
  for (ParseCase c : {ParseCase{ActionType::MOVIE, ActionSubType::PART, "cap2part3", true, CapElementType::LESSON, 3},
                      ParseCase{ActionType::GAME, ActionSubType::NONE, "cap1game12", true, CapElementType::GAME, 12},
                      ParseCase{ActionType::MOVIE, ActionSubType::NONE, "cap3", true, CapElementType::GAME, 3},
                      ParseCase{ActionType::GAME, ActionSubType::NONE, "intro", true, CapElementType::GAME, -1},
                      ParseCase{ActionType::NONE, ActionSubType::NONE, "cap1", false, CapElementType::GAME, 0},
                      ParseCase{ActionType::GAME, ActionSubType::NON_VISUAL, "cap1game2", false, CapElementType::GAME, 0}}) {
    InterfaceAction a(c.type, c.target, c.sub);
    auto e = a.element();
    ASSERT_EQ(e != nullptr, c.hasElement) << c.target;
    if (!e) continue;
    EXPECT_EQ(e->getElementType(), c.kind) << c.target;
    EXPECT_EQ(e->getElementID(), c.id) << c.target;
  }
  InterfaceAction g(ActionType::GAME, "cap1game2", ActionSubType::GAME_DIFICULTY);
  EXPECT_EQ(g.ToString(), "cap1game2 - GAME - GAME_DIFICULTY");
}

TEST_F(ActionListTest, ElementsFindTheirActions) {
  ActionList& list = chapter({{ActionType::MOVIE, "cap1part1", ActionSubType::PART},
                              {ActionType::GAME, "cap1game1", ActionSubType::NONE},
                              {ActionType::GAME, "cap1game2", ActionSubType::NONE}});
  // Kind and number must both match: GAME 2 finds cap1game2 at index 2.
  list.setCurrentActionFromElement(VirtualElement(CapElementType::GAME, 2));
  EXPECT_EQ(list.currentIndex, 2);
  // A search without a match throws, while an index outside the list gives a null pointer.
  EXPECT_THROW(list.getActionFromElement(VirtualElement(CapElementType::LESSON, 9)), std::runtime_error);
  EXPECT_EQ(list.getActionAt(5), nullptr);
  ActionList::currentChapterIndex() = -1;
  EXPECT_EQ(ActionList::currentChapter(), nullptr);
}

TEST(CapitolList, ReadsFromASceneFileRecord) {
  CapitolList list;
  ReadContext ctx;
  // The second record leaves out subType, which the reader must accept.
  FieldCodec<CapitolList>::Read(Json::parse(R"({"elements": [{"type": "MOVIE", "subType": "PART", "target": "c1p1"},
                                                            {"type": "GAME", "target": "cap1game1"}]})"),
                                list, ctx);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].subType, ActionSubType::PART);
  EXPECT_EQ(list[1].target, "cap1game1");
}

}  // namespace
