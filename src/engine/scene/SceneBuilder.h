#pragma once
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace Engine {

// Builds scene objects from the JSON object form shared by scene files and templates:
//   {"name": "Play", "tag": "", "active": true, "position": [x, y, z], "rotation": z or [x, y, z],
//    "scale": [x, y, z], "template": "Name", "components": [{"type": "T", "enabled": true, <fields>}],
//    "children": [ ... ]}
// Objects are built dormant; on any error everything built is discarded and SceneFileError
// is thrown, so nothing is ever half-loaded.
class SceneBuilder {
 public:
  // Objects (children and template instances together) nest at most this deep: a deeper file is a
  // scene-file error, not a stack overflow.
  static constexpr int kMaxDepth = 64;

  explicit SceneBuilder(std::string file) : file_(std::move(file)) {}

  // Builds the objects of a scene document {"objects": [...]} as dormant roots.
  std::vector<SceneObject*> BuildScene(const Json& document);
  // Builds one object tree (a template's root) dormant under parent (or as a root).
  SceneObject* BuildTree(const Json& spec, SceneObject* parent);

 private:
  SceneObject* buildObject(const Json& spec, SceneObject* parent, ReadContext& ctx, const std::string& parentPath);
  void applyObject(SceneObject* o, const Json& spec, ReadContext& ctx, const std::string& path);
  void resolve(ReadContext& ctx, const std::vector<SceneObject*>& roots);
  std::string file_;
};

}  // namespace Engine
