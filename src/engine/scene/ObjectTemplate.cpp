/*
 * Turns JSON into object templates and templates into live objects. Find reads a template file
 * once and keeps it in a cache by name, while FromObject writes a live object tree into the same
 * JSON form without caching it. Each Spawn overload ends in one helper that lets SceneBuilder
 * build a dormant tree, places it if asked and only then wakes it. Clone is the two halves joined:
 * write the original to JSON, then spawn that.
 */
#include "engine/scene/ObjectTemplate.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneBuilder.h"

namespace Engine {
namespace {

// Holds successfully parsed templates only, so a name that failed is looked up on disk again at
// the next call.
std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> c;
  return c;
}

// Writes the keys SceneBuilder reads back. Tag, active, components and children are left out when
// they hold the default, and the transform is written in local values, so the copy sits relative
// to its new parent as the original did to its old one. Children already being destroyed are
// skipped.
Json writeObject(const SceneObject& o, WriteContext& ctx) {
  Json j = Json::object();
  j["name"] = o.Name();
  if (!o.Tag().empty()) j["tag"] = o.Tag();
  if (!o.ActiveSelf()) j["active"] = false;
  Vec3 p = o.transform.LocalPosition(), e = o.transform.LocalEulerAngles(), s = o.transform.LocalScale();
  j["position"] = Json::array({p.x, p.y, p.z});
  j["rotation"] = Json::array({e.x, e.y, e.z});
  j["scale"] = Json::array({s.x, s.y, s.z});
  Json comps = Json::array();
  for (const auto& c : o.Components()) {
    const ComponentType* t = ComponentRegistry::FindFor(*c);
    // Without a make function the builder could not create the component again, so it is left out
    // with a warning instead of failing the whole copy.
    if (!t || !t->make) {
      Log::Warning("SCENE: copy of " + o.Path() + " leaves out its unregistered component " + c->TypeName());
      continue;
    }
    Json cj = WriteDescribed(*t->fields, c.get(), ctx);
    cj["type"] = t->name;
    if (!c->IsEnabled()) cj["enabled"] = false;
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  Json children = Json::array();
  for (const auto& ch : o.Children())
    if (!ch->IsDestroying()) children.push_back(writeObject(*ch, ctx));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

}  // namespace

std::shared_ptr<ObjectTemplate> ObjectTemplate::Load(const std::string& name) {
  auto t = Find(name);
  if (!t) Log::Error("SCENE: template not found: \"" + name + "\" (" + (Paths::Assets() / "templates").string() + ")");
  return t;
}

// A cached template wins over the file, so edits on disk show only after ClearCache. A missing
// file returns null silently, while a malformed one is logged here and also returns null.
std::shared_ptr<ObjectTemplate> ObjectTemplate::Find(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  std::string file = (Paths::Assets() / "templates" / (name + ".template.json")).string();
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    auto t = FromText(name, ss.str());
    // FromText labels the template "template <name>"; the real path replaces that because
    // SceneBuilder takes File() as the file of its read context.
    t->file_ = file;
    c[name] = t;
    return t;
  } catch (const SceneFileError& e) {
    Log::Error(std::string("SCENE: ") + e.what());
    return nullptr;
  }
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromText(const std::string& name, const std::string& text) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {  // syntax errors and numbers out of range alike
    throw SceneFileError("template \"" + name + "\": JSON error: " + e.what());
  }
  if (!j.is_object()) throw SceneFileError("template \"" + name + "\": expected one object");
  // A template file may wrap its object as {"root": {...}}.
  if (j.contains("root") && j.size() == 1) j = j["root"];
  // The object's keys are not checked here; a wrong key or component type shows up only when the
  // template is built.
  return std::make_shared<ObjectTemplate>(name, std::move(j), "template " + name);
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromObject(const SceneObject& object) {
  WriteContext ctx;
  ctx.root = &object;
  return std::make_shared<ObjectTemplate>(object.Name(), writeObject(object, ctx), "copy of " + object.Path());
}

void ObjectTemplate::ClearCache() { cache().clear(); }

namespace {
// The position is set before the objects wake, so what starts at once (an effect that plays on
// awake) starts where the object is placed.
SceneObject* spawn(const ObjectTemplate& tmpl, SceneObject* parent, const Vec3* position) {
  try {
    SceneBuilder builder(tmpl.File());
    SceneObject* root = builder.BuildTree(tmpl.Root(), parent);
    if (position) root->transform.SetPosition(*position);
    // Waking comes after the whole tree is built and its references are resolved, so woken
    // components find their fields filled.
    World::Awaken(root);
    return root;
  } catch (const SceneFileError& e) {
    // BuildTree has already discarded the partial tree before the exception arrives here, so
    // nothing is left to clean up.
    Log::Error(std::string("SCENE: ") + e.what());
    return nullptr;
  }
}
}  // namespace

SceneObject* Spawn(const ObjectTemplate& tmpl, SceneObject* parent) { return spawn(tmpl, parent, nullptr); }

SceneObject* Spawn(const TemplateRef& tmpl, SceneObject* parent) {
  if (!tmpl) {
    Log::Error("SCENE: spawn: no template given");
    return nullptr;
  }
  return Spawn(*tmpl, parent);
}

SceneObject* Spawn(const ObjectTemplate& tmpl, Vec3 position, SceneObject* parent) {
  return spawn(tmpl, parent, &position);
}

// The copy passes through JSON, so it carries what writeObject records: registered components with
// their described fields, not other runtime state.
SceneObject* Clone(const SceneObject& original, SceneObject* parent) {
  auto t = ObjectTemplate::FromObject(original);
  return Spawn(*t, parent);
}

// A JSON null is a valid empty reference. Find is used rather than Load so that a missing template
// is reported once, through ctx with its place in the file.
void FieldCodec<std::shared_ptr<ObjectTemplate>>::Read(const Json& j, std::shared_ptr<ObjectTemplate>& out,
                                                       ReadContext& ctx) {
  out.reset();
  if (j.is_null()) return;
  if (!j.is_string()) ctx.Fail("expected a template name");
  out = ObjectTemplate::Find(j.get<std::string>());
  if (!out) ctx.Fail("template not found: \"" + j.get<std::string>() + "\"");
}

}  // namespace Engine
