/*
 * Builds dormant object trees from JSON; waking them is left to the caller. BuildScene handles a
 * list of roots and BuildTree a single one, and both go through buildObject, which creates an
 * object or instantiates a template and lets applyObject set its keys and recurse into children.
 * References between objects are queued as fixups in the ReadContext and run only when the whole
 * tree exists. Any failure travels up as an exception, and the objects built so far are discarded
 * on the way.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"

namespace Engine {
namespace {

const std::initializer_list<std::string_view> kObjectKeys = {"name", "tag", "active", "position", "rotation",
                                                            "scale", "template", "components", "children"};

// An unknown key is an error, so a misspelt one such as "postion" stops the build instead of being
// ignored.
void checkKeys(const Json& spec, ReadContext& ctx) {
  for (auto it = spec.begin(); it != spec.end(); ++it) {
    bool known = false;
    for (auto k : kObjectKeys) known = known || it.key() == k;
    if (!known) {
      ctx.field = it.key();
      ctx.Fail("unknown object key");
    }
  }
}

// How deep the object being built sits, counted across the builders of nested templates (scenes
// are built on the main thread only).
int g_depth = 0;
// Ties the depth to the scope, so it also drops back when an exception unwinds. Because nested
// builders share the counter, a template that contains itself hits kMaxDepth instead of recursing
// without end.
struct Deeper {
  Deeper() { ++g_depth; }
  ~Deeper() { --g_depth; }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
};

}  // namespace

std::vector<SceneObject*> SceneBuilder::BuildScene(const Json& document) {
  ReadContext ctx;
  ctx.file = file_;
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
    ctx.Fail("a scene file is an object with an \"objects\" list");
  std::vector<SceneObject*> roots;
  try {
    for (const auto& spec : document["objects"]) roots.push_back(buildObject(spec, nullptr, ctx, ""));
    // Runs after the last root is built, so an object may refer to one that stands later in the
    // list.
    resolve(ctx, roots);
  } catch (...) {
    // Covers the finished roots only; the one that failed was discarded inside buildObject and
    // never entered the list.
    for (auto* r : roots) World::DiscardDormant(r);
    throw;
  }
  return roots;
}

SceneObject* SceneBuilder::BuildTree(const Json& spec, SceneObject* parent) {
  ReadContext ctx;
  ctx.file = file_;
  SceneObject* root = nullptr;
  try {
    root = buildObject(spec, parent, ctx, "");
    resolve(ctx, {root});
  } catch (...) {
    // root is still null when buildObject threw, as it cleans up after itself; it is set only when
    // resolving references failed.
    if (root) World::DiscardDormant(root);
    throw;
  }
  return root;
}

void SceneBuilder::resolve(ReadContext& ctx, const std::vector<SceneObject*>& roots) {
  // The lambda copies roots because it is stored in ctx, while BuildTree passes a temporary list.
  // For "Panel/Title" the head is "Panel" and "Title" is searched below that root; a plain "Panel"
  // returns the root itself. If several roots share the name, the search moves on to the next when
  // one lacks the rest of the path.
  ctx.resolve = [roots](std::string_view path) -> SceneObject* {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (SceneObject* r : roots) {
      if (r->Name() != head) continue;
      if (slash == std::string_view::npos) return r;
      if (SceneObject* o = r->Find(path.substr(slash + 1))) return o;
    }
    // Objects that already live (kept across scenes) may be referenced too.
    return World::FindPath(path, true);
  };
  for (auto& f : ctx.fixups) f();
  ctx.fixups.clear();
}

// Returns a dormant object with its components and children, or throws leaving nothing of it
// behind. Until its name is known, errors are reported under the parent's path.
SceneObject* SceneBuilder::buildObject(const Json& spec, SceneObject* parent, ReadContext& ctx,
                                       const std::string& parentPath) {
  ctx.objectPath = parentPath;
  ctx.field.clear();
  const Deeper level;
  if (g_depth > kMaxDepth) {
    ctx.field = "children";
    ctx.Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  if (!spec.is_object()) ctx.Fail("an object entry must be a JSON object");
  checkKeys(spec, ctx);

  std::string name;
  if (spec.contains("name")) {
    if (!spec["name"].is_string()) {
      ctx.field = "name";
      ctx.Fail("expected a text");
    }
    name = spec["name"].get<std::string>();
  }

  SceneObject* o = nullptr;
  if (spec.contains("template")) {
    ctx.field = "template";
    if (!spec["template"].is_string()) ctx.Fail("expected a template name");
    auto tmpl = ObjectTemplate::Find(spec["template"].get<std::string>());
    if (!tmpl) ctx.Fail("template not found: \"" + spec["template"].get<std::string>() + "\"");
    SceneBuilder inner(tmpl->File());
    // The inner builder has its own context and resolves the template's references before
    // returning, so they are looked up in the template's tree and among live objects, not among
    // the other objects of the surrounding file.
    o = inner.BuildTree(tmpl->Root(), parent);
    if (!name.empty()) o->SetName(name);
  } else {
    o = World::CreateDormant(name, parent);
  }
  // Uses the object's own name, since an entry without "name" keeps the one its template gave it.
  std::string path = parentPath.empty() ? o->Name() : parentPath + "/" + o->Name();
  try {
    applyObject(o, spec, ctx, path);
  } catch (...) {
    World::DiscardDormant(o);  // never awakened: it goes without a sound
    throw;
  }
  return o;
}

// Applies only the keys present in spec, so on a template instance everything not mentioned keeps
// the template's value. Listed children are added to those the template brought and are not
// matched with them by name.
void SceneBuilder::applyObject(SceneObject* o, const Json& spec, ReadContext& ctx, const std::string& path) {
  ctx.objectPath = path;
  // Records the key in ctx before the value is read, so a failure names the field it came from.
  auto field = [&](const char* key) -> const Json* {
    ctx.field = key;
    return spec.contains(key) ? &spec[key] : nullptr;
  };
  if (auto* j = field("tag")) {
    std::string tag;
    FieldCodec<std::string>::Read(*j, tag, ctx);
    o->SetTag(tag);
  }
  if (auto* j = field("active")) {
    bool active = true;
    FieldCodec<bool>::Read(*j, active, ctx);
    o->SetActive(active);
  }
  if (auto* j = field("position")) {
    Vec3 p = o->transform.LocalPosition();
    FieldCodec<Vec3>::Read(*j, p, ctx);
    o->transform.SetLocalPosition(p);
  }
  if (auto* j = field("rotation")) {
    Vec3 e = o->transform.LocalEulerAngles();
    // A single number sets the angle about z and keeps x and y, so 90 on an unrotated object gives
    // (0, 0, 90).
    if (j->is_number()) {
      e.z = j->get<float>();
    } else {
      FieldCodec<Vec3>::Read(*j, e, ctx);
    }
    o->transform.SetLocalEulerAngles(e);
  }
  if (auto* j = field("scale")) {
    Vec3 s = o->transform.LocalScale();
    // A single number scales all three axes alike: 2 becomes (2, 2, 2).
    if (j->is_number()) {
      float f = j->get<float>();
      s = {f, f, f};
    } else {
      // z starts at 1 instead of the current scale, so that is what remains if the codec does not
      // write z.
      s.z = 1;
      FieldCodec<Vec3>::Read(*j, s, ctx);
    }
    o->transform.SetLocalScale(s);
  }
  if (auto* j = field("components")) {
    if (!j->is_array()) ctx.Fail("expected a list of components");
    for (const auto& cs : *j) {
      ctx.objectPath = path;
      ctx.field = "components";
      if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string())
        ctx.Fail("a component entry needs a \"type\"");
      std::string typeName = cs["type"].get<std::string>();
      const ComponentType* type = ComponentRegistry::Find(typeName);
      if (!type) ctx.Fail("unknown component type \"" + typeName + "\"");
      // A template instance may set fields on a component its template already has.
      Component* c = nullptr;
      // Matches the exact type, so a derived component does not count. Two entries of the same
      // type therefore set fields on one component.
      for (const auto& existing : o->Components()) {
        if (std::type_index(typeid(*existing)) == type->type) {
          c = existing.get();
          break;
        }
      }
      if (!c) {
        // A type without a make function can still be configured when the object already has it;
        // only creating it fails.
        if (!type->make) ctx.Fail("component type \"" + typeName + "\" cannot be created from a file");
        c = o->AddComponent(type->make());
      }
      ctx.field = typeName;
      if (cs.contains("enabled")) {
        bool enabled = true;
        ctx.field = typeName + ".enabled";
        FieldCodec<bool>::Read(cs["enabled"], enabled, ctx);
        c->SetEnabled(enabled);
      }
      std::string prefix = typeName;
      ReadContext::Prefix guard{ctx, prefix};
      // "type" and "enabled" are handled above and are not described fields, so they are named
      // here as extra keys.
      ReadDescribed(*type->fields, c, cs, ctx, {"type", "enabled"});
    }
  }
  if (auto* j = field("children")) {
    if (!j->is_array()) ctx.Fail("expected a list of children");
    for (const auto& child : *j) buildObject(child, o, ctx, path);
  }
  // Building children moved the path in ctx to the last descendant, so it is set back to this
  // object.
  ctx.objectPath = path;
  ctx.field.clear();
}

}  // namespace Engine
