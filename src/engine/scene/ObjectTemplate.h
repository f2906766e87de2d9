#pragma once
#include <memory>
#include <string>

#include "engine/scene/Fields.h"

namespace Engine {

// An object template: a tree of scene objects with their components, stored as data and
// instantiated with Spawn. Loaded from templates/<name>.template.json in the assets folder.
class ObjectTemplate {
 public:
  ObjectTemplate(std::string name, Json root, std::string file)
      : name_(std::move(name)), root_(std::move(root)), file_(std::move(file)) {}
  const std::string& Name() const { return name_; }
  const Json& Root() const { return root_; }
  const std::string& File() const { return file_; }

  // Null, with an error logged, when the template does not exist or is not valid JSON.
  static std::shared_ptr<ObjectTemplate> Load(const std::string& name);
  // As Load, but a missing template is not logged (the caller reports it).
  static std::shared_ptr<ObjectTemplate> Find(const std::string& name);
  // A template from JSON text (tests, code-built templates); throws SceneFileError on bad JSON.
  static std::shared_ptr<ObjectTemplate> FromText(const std::string& name, const std::string& text);
  // A template made from a live object (its current components and field values).
  static std::shared_ptr<ObjectTemplate> FromObject(const SceneObject& object);
  static void ClearCache();

 private:
  std::string name_;
  Json root_;
  std::string file_;
};

using TemplateRef = std::shared_ptr<ObjectTemplate>;

// Instantiates a template (under parent, or as a root); the new objects get their calls at once
// when active. Null, with the error logged, when the template cannot be built.
SceneObject* Spawn(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);
SceneObject* Spawn(const TemplateRef& tmpl, SceneObject* parent = nullptr);
SceneObject* Spawn(const ObjectTemplate& tmpl, Vec3 position, SceneObject* parent = nullptr);
// Copies a live object with its components and children.
SceneObject* Clone(const SceneObject& original, SceneObject* parent = nullptr);

// Template fields: the template name. A template that does not exist is an error.
template <>
struct FieldCodec<std::shared_ptr<ObjectTemplate>> {
  static constexpr FieldKind kind = FieldKind::Template;
  static void Read(const Json& j, std::shared_ptr<ObjectTemplate>& out, ReadContext& ctx);
  static Json Write(const std::shared_ptr<ObjectTemplate>& v, WriteContext&) {
    return v ? Json(v->Name()) : Json(nullptr);
  }
};

}  // namespace Engine
