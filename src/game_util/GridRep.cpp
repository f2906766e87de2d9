/*
 * Builds rows of cells under a scene object, spacing them by the measured size of the first cell,
 * then adds the component that reads the finished hierarchy and destroys the builder.
 */
#include "game_util/GridRep.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"

KIV_COMPONENT(KivUtils::GameUtil::GridRep);
KIV_COMPONENT(KivUtils::GameUtil::GridConstrucor);

namespace KivUtils::GameUtil {

namespace {
// Width and height of a cell's box collider in its own units.
Engine::Vec2 boxSize(const Engine::BoxCollider& box) {
  std::vector<std::vector<Engine::Vec2>> polygons;
  std::vector<Engine::Collider::Circle> circles;
  box.LocalShapes(polygons, circles);
  // With no outline to measure, the collider's size field is used as it stands.
  if (polygons.empty() || polygons[0].empty()) return {box.size.x, box.size.y};
  float x0 = polygons[0][0].x, x1 = x0, y0 = polygons[0][0].y, y1 = y0;
  for (const auto& p : polygons[0]) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x1 - x0, y1 - y0};
}
}  // namespace

void GridConstrucor::OnFrame() {
  // While a setting is missing nothing is built and the component stays, so it tries again next
  // frame.
  if (rows == 0 || cols == 0 || !CellTemplate) return;
  for (int r = 0; r < rows; ++r) {
    Engine::SceneObject* row = Object().CreateChild("row" + std::to_string(r));
    for (int c = 0; c < cols; ++c) {
      Engine::SceneObject* cell = Engine::Spawn(CellTemplate, row);
      if (!cell) continue;
      // The first cell is measured before any is placed, and its size serves all the others: at 2
      // by 3 units, column 2 sits at x = 4 and row 1 at y = -3.
      if (r == 0 && c == 0) {
        if (auto* box = cell->Get<Engine::BoxCollider>()) {
          const Engine::Vec2 size = boxSize(*box);
          cellWidth = size.x;
          cellHeigth = size.y;
        }
      }
      cell->SetName("cell_" + std::to_string(r) + "_" + std::to_string(c));
      cell->transform.SetLocalPosition({cellWidth * static_cast<float>(c), 0, 0});
    }
    row->transform.SetLocalPosition({0, -cellHeigth * static_cast<float>(r), 0});
  }
  // Must follow the loops, because GridRep reads the child rows and cells when it is created.
  Object().Add<GridRep>();
  Engine::Destroy(this);
}

}  // namespace KivUtils::GameUtil
