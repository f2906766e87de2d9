/*
 * Reads JSON members into object fields and writes them back by walking descriptor lists, keeping
 * the path for error messages in ReadContext current on the way. A failed check throws
 * SceneFileError with that path, so reading stops at the first bad value. Object references are
 * text in one of two forms: a path of names, or "#" followed by an object's key.
 */
#include "engine/scene/Fields.h"

#include <cstdio>

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Engine {

std::string ReadContext::Where() const {
  std::string w = file.empty() ? std::string("(no file)") : file;
  w += ": object \"" + (objectPath.empty() ? std::string("(root)") : objectPath) + "\"";
  if (!field.empty()) w += ", field \"" + field + "\"";
  return w;
}

void ReadContext::Fail(const std::string& what) const { throw SceneFileError(Where() + ": " + what); }

void ReadContext::Warn(const std::string& what) const { Log::Warning("SCENE: " + Where() + ": " + what); }

void ReadDescribed(const std::vector<FieldDescriptor>& fields, void* owner, const Json& obj, ReadContext& ctx,
                   std::initializer_list<std::string_view> reserved) {
  const std::string outer = ctx.field;
  // A set prefix wins; otherwise the enclosing field is the base. With prefix "SpriteRenderer",
  // key "size" becomes "SpriteRenderer.size", and a key "x" in a record below it becomes
  // "SpriteRenderer.size.x".
  const std::string base = !outer.empty() && ctx.fieldPrefix.empty() ? outer : ctx.fieldPrefix;
  // Walks the JSON rather than the descriptors, so a field that the JSON leaves out keeps its
  // current value.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& key = it.key();
    bool skip = false;
    for (auto r : reserved) skip = skip || key == r;
    // Reserved keys are left to the caller and do not count as unknown.
    if (skip) continue;
    const FieldDescriptor* d = nullptr;
    for (const auto& f : fields) {
      if (f.name == key) {
        d = &f;
        break;
      }
    }
    ctx.field = base.empty() ? key : base + "." + key;
    if (!d) ctx.Fail("unknown field");
    std::string saved = ctx.fieldPrefix;
    ctx.fieldPrefix.clear();  // nested records name their path through ctx.field
    d->read(owner, it.value(), ctx);
    ctx.fieldPrefix = saved;
  }
  ctx.field = outer;
}

Json WriteDescribed(const std::vector<FieldDescriptor>& fields, const void* owner, WriteContext& ctx) {
  Json out = Json::object();
  for (const auto& f : fields) out[f.name] = f.write(owner, ctx);
  return out;
}

void ReadFloats(const Json& j, float* out, int minCount, int maxCount, ReadContext& ctx) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
    ctx.Fail(minCount == maxCount ? "expected a list of " + std::to_string(minCount) + " numbers"
                                  : "expected a list of " + std::to_string(minCount) + " to " +
                                        std::to_string(maxCount) + " numbers");
  }
  // With a list shorter than maxCount, the remaining slots keep what the caller put there as
  // defaults.
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("expected numbers");
    out[i] = j[i].get<float>();
  }
}

void FieldCodec<Color>::Read(const Json& j, Color& c, ReadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = false;
    // "#FF8000" gives 255, 128 and 0, stored as about 1, 0.5 and 0, with alpha left at 255, which
    // is 1.
    if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3;
    if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4;
    if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    c = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  // Three numbers leave alpha at 1.
  float f[4] = {1, 1, 1, 1};
  ReadFloats(j, f, 3, 4, ctx);
  c = {f[0], f[1], f[2], f[3]};
}

Json WriteObjectRef(const SceneObject* o, WriteContext& ctx) {
  if (ctx.root) {
    // Inside the tree being written: a path from (and including) its root.
    std::string path;
    // From Play under Panel under the root Canvas, the path grows as "Play", "Panel/Play",
    // "Canvas/Panel/Play". Running out of parents means the object lies outside the tree.
    for (const SceneObject* p = o; p; p = p->Parent()) {
      path = path.empty() ? p->Name() : p->Name() + "/" + path;
      if (p == ctx.root) return path;
    }
  }
  // Elsewhere: the live object itself, by handle.
  return "#" + std::to_string(o->Key());
}

SceneObject* ResolveObjectRef(const std::string& path, ReadContext& ctx) {
  SceneObject* o = nullptr;
  if (!path.empty() && path[0] == '#') {
    try {
      // Text that is no number makes stoull throw, and a key of something other than a scene
      // object fails the cast; both end as null.
      Tracked* t = Tracked::LookupKey(std::stoull(path.substr(1)));
      o = dynamic_cast<SceneObject*>(t);
    } catch (const std::exception&) {
      o = nullptr;
    }
  } else if (ctx.resolve) {
    o = ctx.resolve(path);
  } else {
    o = World::FindPath(path, true);
  }
  // Stands outside the try block, whose handler would otherwise swallow the SceneFileError.
  if (!o) ctx.Fail("reference does not resolve: \"" + path + "\"");
  return o;
}

}  // namespace Engine
