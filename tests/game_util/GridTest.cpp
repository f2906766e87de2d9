/*
 * Checks grid coordinates and the grid read from a two-level scene hierarchy, where the children
 * of the root are rows and their children are cells. In a point, x is the row and y the column,
 * counted from the top left. The fixture's helper builds the hierarchy first and then attaches the
 * GridRep, whose lookups, neighbours and random draws are tested on small grids. The last test
 * goes the other way and lets a component build the hierarchy from a cell template.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/scene/ObjectTemplate.h"
#include "game_util/GridPoint.h"
#include "game_util/GridRep.h"

using namespace Engine;
using namespace KivUtils::GameUtil;
using Engine::Testing::ThrownMessage;

namespace {

using Points = std::vector<GridPoint>;

// Joins the points without separators in the order given, so comparing this text also checks the
// order of the neighbours.
std::string text(const Points& ps) {
  std::string s;
  for (const auto& p : ps) s += p.ToString();
  return s;
}

TEST(GridPoints, TextArithmeticAndEquality) {
  const GridPoint p{2, 3};
  EXPECT_EQ(p.ToString(), "(2,3)");
  EXPECT_EQ(p.ToString(true), "2,3");
  EXPECT_EQ(p.ToString(false), "(2,3)");
  EXPECT_EQ(p + GridPoint(1, -1), GridPoint(3, 2));
  EXPECT_EQ(p - GridPoint(2, 3), GridPoint::Zero());
  EXPECT_NE(p, GridPoint(3, 2));
  EXPECT_TRUE(p.Equals(&p));
  EXPECT_FALSE(p.Equals(nullptr));
  // SamePoint accepts null on either side: two nulls are equal, and a null never equals a point.
  EXPECT_TRUE(SamePoint(nullptr, nullptr));
  EXPECT_FALSE(SamePoint(&p, nullptr));
  EXPECT_EQ(p.ToVector2(), (Vec2{2, 3}));
  struct Case {
    std::string raw;
    bool ok;
    GridPoint p;
  };
  // Exactly two whole numbers with one comma are accepted, and a minus sign is allowed. A missing
  // comma, a letter, an empty second part and a third part each throw.
  for (const Case& c : {Case{"4,5", true, {4, 5}}, Case{"-1,0", true, {-1, 0}}, Case{"45", false, {}},
                        Case{"a,1", false, {}}, Case{"1,", false, {}}, Case{"1,2,3", false, {}}}) {
    SCOPED_TRACE(c.raw);
    if (c.ok) {
      EXPECT_EQ(GridPoint::parseRaw(c.raw), c.p);
    } else {
      EXPECT_THROW(GridPoint::parseRaw(c.raw), std::invalid_argument);
    }
  }
}

class Grids : public ::testing::Test {
 protected:
  // rows × cols children "r<i>/c<j>" under one object, read by a GridRep.
  GridRep* grid(int rows, int cols) {
    SceneObject* root = World::Create("Grid");
    for (int r = 0; r < rows; ++r) {
      SceneObject* row = root->CreateChild("r" + std::to_string(r));
      for (int c = 0; c < cols; ++c) row->CreateChild("c" + std::to_string(c));
    }
    // Added last, when all rows and cells exist; the tests query it without running a frame first.
    return root->Add<GridRep>();
  }
  Testing::PlayHarness h;
};

TEST_F(Grids, ReadsRowsAndCellsFromTheScene) {
  GridRep* g = grid(2, 3);
  EXPECT_EQ(g->rows(), 2);
  EXPECT_EQ(g->Length(), 2);
  EXPECT_EQ(g->cols(), 3);
  std::vector<std::string> names;
  // Cell names repeat in each row, so the parent's name is needed to tell r0/c1 from r1/c1.
  for (SceneObject* c : g->Cells()) names.push_back(c->Parent()->Name() + "/" + c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"r0/c0", "r0/c1", "r0/c2", "r1/c0", "r1/c1", "r1/c2"}));
  SceneObject* cell = g->getChild({1, 2});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Name(), "c2");
  EXPECT_EQ(g->getPositionOfDirectChild(cell), GridPoint(1, 2));
  EXPECT_EQ((*g)[1][2].Get(), cell);
  EXPECT_TRUE(g->Exists(cell));
  EXPECT_FALSE(g->Exists(World::Create("stranger")));
  // This lookup answers (-1,-1) for an object outside the grid, while the directional calls that
  // take an object throw.
  EXPECT_EQ(g->getPositionOfDirectChild(World::Create("other")), GridPoint(-1, -1));
}

TEST_F(Grids, PositionsAndNeighbours) {
  GridRep* g = grid(3, 3);
  struct Case {
    GridPoint p;
    bool diagonal;
    std::string neighbours;
  };
  // Neighbours come as above, below, left, right, and with diagonals the left and right corners
  // follow directly after above and below. From (0,0) that leaves below (1,0), its right corner
  // (1,1), then right (0,1).
  for (const Case& c : {Case{{1, 1}, false, "(0,1)(2,1)(1,0)(1,2)"},
                        Case{{1, 1}, true, "(0,1)(0,0)(0,2)(2,1)(2,0)(2,2)(1,0)(1,2)"},
                        Case{{0, 0}, true, "(1,0)(1,1)(0,1)"}, Case{{0, 0}, false, "(1,0)(0,1)"},
                        Case{{2, 2}, true, "(1,2)(1,1)(2,1)"}, Case{{0, 1}, false, "(1,1)(0,0)(0,2)"}}) {
    SCOPED_TRACE(c.p.ToString() + (c.diagonal ? " with diagonals" : ""));
    EXPECT_EQ(text(g->getNeighbors(c.p, c.diagonal)), c.neighbours);
  }
  EXPECT_TRUE(g->isNeighbor({1, 1}, {0, 1}));
  EXPECT_FALSE(g->isNeighbor({1, 1}, {0, 0})) << "diagonals are not neighbours";
  EXPECT_FALSE(g->isNeighbor({1, 1}, {1, 1}));

  struct Place {
    GridPoint p;
    bool exists, above, below, left, right;
  };
  // The four has-checks look along one axis only and do not need the point itself to exist. For
  // (3,0) in a 3 × 3 grid, above is true because row 2 exists, and right is true because column 1
  // does, although there is no row 3.
  for (const Place& c : {Place{{0, 0}, true, false, true, false, true}, Place{{2, 2}, true, true, false, true, false},
                         Place{{1, 1}, true, true, true, true, true}, Place{{3, 0}, false, true, false, false, true},
                         Place{{-1, 1}, false, false, true, true, true}}) {
    SCOPED_TRACE(c.p.ToString());
    EXPECT_EQ(g->Exists(c.p), c.exists);
    EXPECT_EQ(g->hasAbove(c.p), c.above);
    EXPECT_EQ(g->hasBelow(c.p), c.below);
    EXPECT_EQ(g->hasToLeft(c.p), c.left);
    EXPECT_EQ(g->hasToRight(c.p), c.right);
  }
  EXPECT_EQ(GridRep::getPositionAbove({0, 0}), GridPoint(-1, 0)) << "no bounds check";
  EXPECT_EQ(GridRep::getPositionToRight({2, 2}), GridPoint(2, 3));

  SceneObject* centre = g->getChild({1, 1});
  EXPECT_EQ(g->getAbove(centre), g->getChild({0, 1}));
  EXPECT_EQ(g->getBelow(centre), g->getChild({2, 1}));
  EXPECT_EQ(g->getToLeft(centre), g->getChild({1, 0}));
  EXPECT_EQ(g->getToRight(centre), g->getChild({1, 2}));
  // Unlike the position helpers, the calls that return an object do check the bounds and give null
  // beyond the edge.
  EXPECT_EQ(g->getAbove(GridPoint{0, 1}), nullptr);
  EXPECT_EQ(g->getToRight(GridPoint{1, 2}), nullptr);
  EXPECT_EQ(g->getChild({5, 5}), nullptr);
  // A point outside the grid keeps its slot as null, so results stay aligned with the points
  // passed in.
  EXPECT_EQ(g->getChildren({{0, 0}, {9, 9}, {2, 2}}), (std::vector<SceneObject*>{g->getChild({0, 0}), nullptr, g->getChild({2, 2})}));

  SceneObject* stranger = World::Create("stranger");
  for (auto call : std::vector<std::function<void()>>{[&] { g->hasAbove(stranger); }, [&] { g->getBelow(stranger); },
                                                      [&] { g->getPositionToLeft(stranger); }, [&] { g->hasToRight(stranger); }})
    EXPECT_EQ(ThrownMessage(call), "Not a child!");
}

TEST_F(Grids, ASingleCellHasNoNeighbours) {
  GridRep* g = grid(1, 1);
  EXPECT_TRUE(g->getNeighbors({0, 0}, true).empty());
  EXPECT_EQ(g->getRandomPoint(), GridPoint(0, 0)) << "every draw ends";
  // A one-cell grid has no other row or column to move to, so the second draw must give up that
  // rule instead of searching forever.
  EXPECT_EQ(g->getRandomPoint(), GridPoint(0, 0));
}

TEST_F(Grids, RandomPointsNeverShareTheRowOrColumnOfThePreviousOne) {
  Random::Seed(7);
  GridRep* g = grid(3, 4);
  GridPoint last = g->getRandomPoint();
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    GridPoint p = g->getRandomPoint();
    EXPECT_TRUE(g->Exists(p));
    // After (1,2), for example, rows 0 and 2 and columns 0, 1 and 3 remain: 6 of the 12 cells. The
    // fixed seed keeps the run repeatable.
    EXPECT_NE(p.x, last.x);
    EXPECT_NE(p.y, last.y);
    seen.insert(p.ToString());
    last = p;
  }
  EXPECT_EQ(seen.size(), 12u) << "every cell comes up";
}

TEST_F(Grids, ConstructorBuildsTheGridFromACellTemplate) {
  auto cell = ObjectTemplate::FromText(
      "Cell", R"({"name": "Cell", "components": [{"type": "BoxCollider", "size": [1.5, 0.5]}]})");
  SceneObject* root = World::Create("Board");
  auto* maker = root->Add<GridConstrucor>();
  maker->rows = 2;
  maker->cols = 3;
  maker->CellTemplate = cell;
  // The fields above are set after the component is added, so the grid is built while these frames
  // run. The builder then removes itself and leaves a GridRep behind.
  h.RunFrames(2);
  EXPECT_EQ(root->Get<GridConstrucor>(), nullptr) << "removed once the grid is built";
  auto* g = root->Get<GridRep>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rows(), 2);
  EXPECT_EQ(g->cols(), 3);
  SceneObject* c = g->getChild({1, 2});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), "cell_1_2");
  EXPECT_EQ(c->Parent()->Name(), "row1");
  // The spacing comes from the template's collider: column 2 × 1.5 = 3.0 within the row, and row 1
  // × -0.5 = -0.5 for the row itself. Rows therefore run downwards.
  EXPECT_NEAR(c->transform.LocalPosition().x, 3.0, 1e-5);
  EXPECT_NEAR(c->Parent()->transform.LocalPosition().y, -0.5, 1e-5);
}

}  // namespace
