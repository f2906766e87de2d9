/*
 * Keeps a two-dimensional table of handles to cells and answers questions about position and
 * neighbourhood on it. The table comes from scene data or, when that is empty, from the child
 * hierarchy at creation; either way the random generators are made afterwards from its size.
 * Queries by point work on indexes, while queries by cell first search the table for the cell's
 * point and then use the same index code. A separate builder component can create the hierarchy
 * and add the grid component over it.
 */
#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Fields.h"
#include "game_util/GridPoint.h"
#include "game_util/Randomizer.h"
#include "game_util/RandomizerRules.h"
#include "visual/ObjectSequence.h"

namespace KivUtils::GameUtil {

// A grid of cells laid out as rows of children: the rows are the children of this object, the
// cells the children of each row (T1 is the scene object itself or a component on it; T2 the row
// type holding Handle<T1>). Read at creation unless `grid` was set in the scene.
template <typename T1, typename T2>
class GridRepGenereic : public Engine::Component {
 public:
  std::vector<T2> grid;
  // Both generators are null while the grid has no rows or no columns. Their ranges are fixed when
  // they are made, so code that resizes grid directly leaves them drawing for the old size.
  std::unique_ptr<Randomizer> rowRandom;
  std::unique_ptr<Randomizer> cellRandom;

  static void Describe(Engine::Fields<GridRepGenereic>& f) { f("grid", &GridRepGenereic::grid); }

  int rows() const { return static_cast<int>(grid.size()); }
  int Length() const { return rows(); }
  // The first row alone sets the column count. Rows filled in from scene data may differ in
  // length, so lookups also check the length of the row they touch.
  int cols() const { return grid.empty() ? 0 : grid[0].Length(); }
  // A bad index throws std::out_of_range; a negative one turns into a huge unsigned value and is
  // caught the same way.
  T2& operator[](int index) { return grid.at(static_cast<std::size_t>(index)); }

  // Every cell, row by row, left to right.
  std::vector<T1*> Cells() const {
    // Empty slots are not filtered out, so with equal rows the cell at row r, column c is at r *
    // cols() + c.
    std::vector<T1*> out;
    for (const auto& row : grid)
      for (const auto& cell : row) out.push_back(cell.Get());
    return out;
  }

  // Consecutive points never share their row, nor their column (with more than one of each).
  GridPoint getRandomPoint() {
    if (!rowRandom || !cellRandom) throw std::logic_error("The grid has no cells to draw from!");
    // The generators count from 1, the grid from 0: with three rows, a draw of 3 becomes row 2.
    return {rowRandom->getRandom(false) - 1, cellRandom->getRandom(false) - 1};
  }

  // The column is judged by the first row's length, so a point can pass here and still get null
  // from getChild when its own row is shorter.
  bool Exists(const GridPoint& p) const { return p.x >= 0 && p.x <= rows() - 1 && p.y >= 0 && p.y <= cols() - 1; }
  // A null or unknown cell gives false here, whereas the other queries by cell throw.
  bool Exists(const T1* cell) const { return cell && getPositionOfDirectChild(cell) != GridPoint(-1, -1); }

  // These four point tests look at one edge each and take for granted that the point is in the
  // grid: in a 3-row grid, (9, 0) still counts as having something above it.
  bool hasAbove(const GridPoint& p) const { return p.x > 0; }
  bool hasBelow(const GridPoint& p) const { return p.x < rows() - 1; }
  bool hasToLeft(const GridPoint& p) const { return p.y > 0; }
  bool hasToRight(const GridPoint& p) const { return p.y < cols() - 1; }
  // Each query by cell goes through positionOf, which scans the grid and throws
  // std::invalid_argument for a cell that is not in it.
  bool hasAbove(const T1* cell) const { return hasAbove(positionOf(cell)); }
  bool hasBelow(const T1* cell) const { return hasBelow(positionOf(cell)); }
  bool hasToLeft(const T1* cell) const { return hasToLeft(positionOf(cell)); }
  bool hasToRight(const T1* cell) const { return hasToRight(positionOf(cell)); }

  // Plain arithmetic without a bounds check: the position above (0, 2) is (-1, 2). Test with
  // hasAbove or Exists before using the result as an index.
  static GridPoint getPositionAbove(const GridPoint& p) { return {p.x - 1, p.y}; }
  static GridPoint getPositionBelow(const GridPoint& p) { return {p.x + 1, p.y}; }
  static GridPoint getPositionToLeft(const GridPoint& p) { return {p.x, p.y - 1}; }
  static GridPoint getPositionToRight(const GridPoint& p) { return {p.x, p.y + 1}; }
  GridPoint getPositionAbove(const T1* cell) const { return getPositionAbove(positionOf(cell)); }
  GridPoint getPositionBelow(const T1* cell) const { return getPositionBelow(positionOf(cell)); }
  GridPoint getPositionToLeft(const T1* cell) const { return getPositionToLeft(positionOf(cell)); }
  GridPoint getPositionToRight(const T1* cell) const { return getPositionToRight(positionOf(cell)); }

  // Null outside the grid.
  T1* getChild(const GridPoint& p) const {
    // The row must be checked first, since the last test already indexes grid with it.
    if (p.x < 0 || p.x >= rows() || p.y < 0 || p.y >= grid[static_cast<std::size_t>(p.x)].Length()) return nullptr;
    return grid[static_cast<std::size_t>(p.x)][p.y].Get();
  }
  std::vector<T1*> getChildren(const std::vector<GridPoint>& points) const {
    std::vector<T1*> out;
    // Points outside the grid add a null, which keeps the result the same length and order as the
    // input.
    for (const auto& p : points) out.push_back(getChild(p));
    return out;
  }

  T1* getAbove(const GridPoint& p) const { return hasAbove(p) ? getChild(getPositionAbove(p)) : nullptr; }
  T1* getBelow(const GridPoint& p) const { return hasBelow(p) ? getChild(getPositionBelow(p)) : nullptr; }
  T1* getToLeft(const GridPoint& p) const { return hasToLeft(p) ? getChild(getPositionToLeft(p)) : nullptr; }
  T1* getToRight(const GridPoint& p) const { return hasToRight(p) ? getChild(getPositionToRight(p)) : nullptr; }
  // At the edge of the grid the result is null, but a cell that is not in the grid throws.
  T1* getAbove(const T1* cell) const { return getAbove(positionOf(cell)); }
  T1* getBelow(const T1* cell) const { return getBelow(positionOf(cell)); }
  T1* getToLeft(const T1* cell) const { return getToLeft(positionOf(cell)); }
  T1* getToRight(const T1* cell) const { return getToRight(positionOf(cell)); }

  // The first place holding the cell, row by row; (-1, -1) when it is not in the grid.
  GridPoint getPositionOfDirectChild(const T1* child) const {
    // A null child matches nothing, so empty slots are never reported. Cells beyond the first
    // row's width are not searched.
    for (int r = 0; r < rows(); ++r)
      for (int c = 0; c < cols() && c < grid[static_cast<std::size_t>(r)].Length(); ++c)
        if (child && grid[static_cast<std::size_t>(r)][c].Get() == child) return {r, c};
    return {-1, -1};
  }

  // Only points inside the grid are listed for a point that is itself inside. In a 3 by 3 grid,
  // (0, 0) gives (1, 0) and (0, 1); with diagonals it gives (1, 0), (1, 1) and (0, 1), in that
  // order.
  std::vector<GridPoint> getNeighbors(const GridPoint& p, bool includeDiagonal) const {
    std::vector<GridPoint> out;
    const int r = rows(), c = cols();
    if (!includeDiagonal) {
      if (p.x > 0) out.push_back({p.x - 1, p.y});
      if (p.x < r - 1) out.push_back({p.x + 1, p.y});
      if (p.y > 0) out.push_back({p.x, p.y - 1});
      if (p.y < c - 1) out.push_back({p.x, p.y + 1});
      return out;
    }
    if (p.x > 0) {
      out.push_back({p.x - 1, p.y});
      if (p.y > 0) out.push_back({p.x - 1, p.y - 1});
      if (p.y < c - 1) out.push_back({p.x - 1, p.y + 1});
    }
    if (p.x < r - 1) {
      out.push_back({p.x + 1, p.y});
      if (p.y > 0) out.push_back({p.x + 1, p.y - 1});
      if (p.y < c - 1) out.push_back({p.x + 1, p.y + 1});
    }
    if (p.y > 0) out.push_back({p.x, p.y - 1});
    if (p.y < c - 1) out.push_back({p.x, p.y + 1});
    return out;
  }

  // Diagonal contact does not count, and a point is not its own neighbour.
  bool isNeighbor(const GridPoint& a, const GridPoint& b) const {
    for (const auto& n : getNeighbors(a, false))
      if (n == b) return true;
    return false;
  }

  // Reads the rows from the scene again (done at creation when `grid` is empty).
  void ReadFromScene() {
    grid.clear();
    auto& t = Object().transform;
    const int rowCount = t.ChildCount();
    // The first row decides the width for all: extra cells in a longer row are ignored, and a
    // shorter row keeps default handles in its remaining slots.
    const int colCount = rowCount > 0 ? t.GetChild(0)->ChildCount() : 0;
    for (int r = 0; r < rowCount; ++r) {
      Engine::Transform* rowT = t.GetChild(r);
      T2 row(colCount);
      for (int c = 0; c < colCount && c < rowT->ChildCount(); ++c) {
        Engine::SceneObject& cell = rowT->GetChild(c)->Object();
        // The scene object is not a component of itself, so it is stored directly; any other T1 is
        // looked up on the cell.
        if constexpr (std::is_same_v<T1, Engine::SceneObject>) {
          row[c] = Engine::Handle<T1>(&cell);
        } else {
          row[c] = Engine::Handle<T1>(cell.Get<T1>());
        }
      }
      grid.push_back(std::move(row));
    }
    // The size may have changed, so generators made for the old one must be replaced.
    makeRandomizers();
  }

 protected:
  void OnCreate() override {
    if (grid.empty()) {
      ReadFromScene();
    } else {
      makeRandomizers();
    }
  }

 private:
  GridPoint positionOf(const T1* cell) const {
    const GridPoint p = getPositionOfDirectChild(cell);
    if (p == GridPoint(-1, -1)) throw std::invalid_argument("Not a child!");
    return p;
  }
  void makeRandomizers() {
    // Clearing first means a grid that has become empty ends with null generators, and
    // getRandomPoint throws instead of drawing from old ranges.
    rowRandom.reset();
    cellRandom.reset();
    if (rows() < 1 || cols() < 1) return;
    rowRandom = std::make_unique<Randomizer>(Randomizer::CreateRandomizer<RandomizerRules::SemiRandom>(1, rows(), false));
    cellRandom = std::make_unique<Randomizer>(Randomizer::CreateRandomizer<RandomizerRules::SemiRandom>(1, cols(), false));
  }
};

// A grid of scene objects.
class GridRep : public GridRepGenereic<Engine::SceneObject, Visual::MultiDimensionalSceneObjectArray> {
 public:
  static void Describe(Engine::Fields<GridRep>& f) {
    f.Inherit<GridRepGenereic<Engine::SceneObject, Visual::MultiDimensionalSceneObjectArray>>();
  }
};

// Builds a grid of rows × cols cells from a template (its box collider gives the cell size), adds
// a GridRep over them and removes itself.
class GridConstrucor : public Engine::Component {
 public:
  int rows = 0;
  int cols = 0;
  Engine::TemplateRef CellTemplate;

  static void Describe(Engine::Fields<GridConstrucor>& f) {
    f("rows", &GridConstrucor::rows)("cols", &GridConstrucor::cols)("CellTemplate", &GridConstrucor::CellTemplate);
  }

 protected:
  void OnFrame() override;

 private:
  // Both are measured from the first cell during the build and stay 0 if that cell has no box
  // collider.
  float cellWidth = 0;
  float cellHeigth = 0;
};

}  // namespace KivUtils::GameUtil
