/*
 * Lets a class list its members once and have them read from and written to JSON. Describe passes
 * each member to Fields, which turns it into a type-erased FieldDescriptor, and DescriptorsOf
 * builds that list on first use. A descriptor calls the FieldCodec picked by the member's type,
 * and the codecs for lists and records call further codecs in turn. ReadContext travels along with
 * the error path and with the object references left to bind, so the code that starts a read must
 * run its fixups once the objects exist.
 */
#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeNames.h"
#include "engine/core/Watched.h"

namespace Engine {

using Json = nlohmann::json;

// A scene or template file that cannot be used: the message names the file, object and field.
class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a value being read sits, for error lines, and the references still to be resolved.
struct ReadContext {
  std::string file;
  // Path of the object being read; an empty one is reported as the root.
  std::string objectPath;
  std::string field;
  // Work put off until the whole tree exists, since a reference may name an object that has not
  // been read yet. These hold pointers to the fields they fill, so the owners must not move or die
  // before they run.
  std::vector<std::function<void()>> fixups;
  // Looks up reference paths in place of the World search when set. Keys starting with "#" bypass
  // it.
  std::function<SceneObject*(std::string_view path)> resolve;
  std::string fieldPrefix;  // "SpriteRenderer" while reading that component's fields

  // Sets the prefix for one scope. The destructor puts the old one back even when Fail throws, and
  // scopes may nest because each keeps its own saved value.
  struct Prefix {
    ReadContext& ctx;
    std::string saved;
    Prefix(ReadContext& c, const std::string& p) : ctx(c), saved(c.fieldPrefix) { ctx.fieldPrefix = p; }
    ~Prefix() { ctx.fieldPrefix = saved; }
  };

  // Throws, so codecs can carry on after a check without a return.
  [[noreturn]] void Fail(const std::string& what) const;
  void Warn(const std::string& what) const;
  std::string Where() const;
};

// For writing values back (cloning objects): references inside the cloned tree are written as
// paths from its root, references outside it by their handle.
struct WriteContext {
  // When null, every reference is written by handle.
  const SceneObject* root = nullptr;
};

// A tag for code that inspects fields; the reading and writing here go by C++ type and do not
// consult it.
enum class FieldKind { Bool, Int, Float, String, Enum, Vector, Color, List, Record, ObjectRef, ComponentRef, Resource, Template, Other };

// One member of a class with its type erased. The owner pointer must have been made from exactly
// the class whose list holds the descriptor, because the lambdas cast it straight back from void*.
struct FieldDescriptor {
  std::string name;
  FieldKind kind = FieldKind::Other;
  std::function<void(void* owner, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* owner, WriteContext& ctx)> write;
  // Points at the live string. Empty for other members, including a Watched string, so test it
  // before calling.
  std::function<std::string*(void* owner)> text;  // text fields only
};

template <typename C> class Fields;

// Types that describe their editor-set fields: static void Describe(Fields<T>&).
template <typename T>
concept Describable = requires(Fields<T>& f) { T::Describe(f); };

// Enumerations give their value names through an ADL function next to the enum:
//   inline constexpr auto EnumEntries(MouseEventType*) { return std::array{std::pair{"CLICK", MouseEventType::CLICK}, ...}; }
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) { EnumEntries(e); };

// Uses the first entry with an equal value. A value without an entry, or an enum without
// EnumEntries, gives its number as decimal text.
template <typename E>
std::string EnumName(E value) {
  if constexpr (NamedEnum<E>) {
    for (auto& [name, v] : EnumEntries(static_cast<E*>(nullptr)))
      if (v == value) return name;
  }
  return std::to_string(static_cast<long long>(value));
}

template <typename T, typename = void>
struct FieldCodec;  // Read(json, T&, ctx), Write(const T&, ctx) and kind, per supported type

// Declared ahead because Inherit uses it before its definition.
template <typename T>
const std::vector<FieldDescriptor>& DescriptorsOf();

template <typename C>
class Fields {
 public:
  explicit Fields(std::vector<FieldDescriptor>& out) : out_(out) {}

  // Adds one member and returns itself, so calls chain. Names must be unique within a list:
  // reading takes the first match, while writing keeps the last.
  template <typename M>
  Fields& operator()(const char* name, M C::*member) {
    FieldDescriptor d;
    d.name = name;
    d.kind = FieldCodec<M>::kind;
    // Only the member pointer is captured, so one descriptor serves every instance of the class.
    d.read = [member](void* owner, const Json& j, ReadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<C*>(owner)->*member, ctx);
    };
    d.write = [member](const void* owner, WriteContext& ctx) {
      return FieldCodec<M>::Write(static_cast<const C*>(owner)->*member, ctx);
    };
    if constexpr (std::is_same_v<M, std::string>) {
      d.text = [member](void* owner) { return &(static_cast<C*>(owner)->*member); };
    }
    out_.push_back(std::move(d));
    return *this;
  }

  // Fields of a base class, listed first.
  template <typename Base>
  Fields& Inherit() {
    static_assert(std::is_base_of_v<Base, C>);
    for (const auto& d : DescriptorsOf<Base>()) {
      // The base list is shared, so it is copied here and not changed.
      FieldDescriptor copy = d;
      auto r = d.read;
      auto w = d.write;
      auto t = d.text;
      // The owner arrives as a C, but the base's lambda expects a Base. Casting through C first
      // lets the compiler adjust the address when the base part does not sit at the start of the
      // object; a direct cast from void* would miss that offset.
      copy.read = [r](void* owner, const Json& j, ReadContext& ctx) { r(static_cast<Base*>(static_cast<C*>(owner)), j, ctx); };
      copy.write = [w](const void* owner, WriteContext& ctx) {
        return w(static_cast<const Base*>(static_cast<const C*>(owner)), ctx);
      };
      if (t) copy.text = [t](void* owner) { return t(static_cast<Base*>(static_cast<C*>(owner))); };
      out_.push_back(std::move(copy));
    }
    return *this;
  }

 private:
  // Refers to the list being built in DescriptorsOf, so a Fields object is of use only during
  // Describe.
  std::vector<FieldDescriptor>& out_;
};

template <typename T>
const std::vector<FieldDescriptor>& DescriptorsOf() {
  // Built once and kept until the program ends, so pointers to the list, such as the one in
  // ComponentType, stay valid. A type without Describe gets an empty list.
  static const std::vector<FieldDescriptor> list = [] {
    std::vector<FieldDescriptor> v;
    if constexpr (Describable<T>) {
      Fields<T> f(v);
      T::Describe(f);
    }
    return v;
  }();
  return list;
}

// Reads every member of a JSON object into the described fields; an unknown member is an error.
void ReadDescribed(const std::vector<FieldDescriptor>& fields, void* owner, const Json& obj, ReadContext& ctx,
                   std::initializer_list<std::string_view> reserved = {});
Json WriteDescribed(const std::vector<FieldDescriptor>& fields, const void* owner, WriteContext& ctx);

// ---- codecs ----

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static void Read(const Json& j, bool& out, ReadContext& ctx) {
    // 0 and 1 are not accepted in place of false and true.
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    out = j.get<bool>();
  }
  static Json Write(bool v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldKind kind = FieldKind::Int;
  static void Read(const Json& j, T& out, ReadContext& ctx) {
    // A number written with a fraction part is refused, even 3.0.
    if (!j.is_number_integer()) ctx.Fail("expected a whole number");
    out = j.get<T>();
  }
  static Json Write(T v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr FieldKind kind = FieldKind::Float;
  static void Read(const Json& j, T& out, ReadContext& ctx) {
    // Whole numbers are fine here: 3 reads as 3.0.
    if (!j.is_number()) ctx.Fail("expected a number");
    out = j.get<T>();
  }
  static Json Write(T v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static void Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text");
    out = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// A counted field reads and writes as its value.
template <typename T, typename Tag>
struct FieldCodec<Watched<T, Tag>> {
  static constexpr FieldKind kind = FieldCodec<T>::kind;
  static void Read(const Json& j, Watched<T, Tag>& out, ReadContext& ctx) {
    // Reads into a copy that starts from the current value, so a failed read leaves the field
    // alone and a good one makes a single assignment through Watched.
    T value = out.get();
    FieldCodec<T>::Read(j, value, ctx);
    out = std::move(value);
  }
  static Json Write(const Watched<T, Tag>& v, WriteContext& ctx) { return FieldCodec<T>::Write(v.get(), ctx); }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr FieldKind kind = FieldKind::Enum;
  static void Read(const Json& j, E& out, ReadContext& ctx) {
    // A number is taken as it is for any enum, without a check against the named entries.
    if (j.is_number_integer()) {
      out = static_cast<E>(j.get<long long>());
      return;
    }
    if constexpr (NamedEnum<E>) {
      // Names must match exactly, including case. An enum without EnumEntries skips this block and
      // accepts numbers only.
      if (j.is_string()) {
        auto s = j.get<std::string>();
        for (auto& [name, v] : EnumEntries(static_cast<E*>(nullptr))) {
          if (s == name) {
            out = v;
            return;
          }
        }
        ctx.Fail("unknown value \"" + s + "\"");
      }
    }
    ctx.Fail("expected an enumeration value");
  }
  static Json Write(E v, WriteContext&) {
    if constexpr (NamedEnum<E>) return EnumName(v);
    return static_cast<long long>(v);
  }
};

void ReadFloats(const Json& j, float* out, int minCount, int maxCount, ReadContext& ctx);

template <>
struct FieldCodec<Vec2> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static void Read(const Json& j, Vec2& v, ReadContext& ctx) {
    float f[2] = {v.x, v.y};
    ReadFloats(j, f, 2, 2, ctx);
    v = {f[0], f[1]};
  }
  static Json Write(Vec2 v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static void Read(const Json& j, Vec3& v, ReadContext& ctx) {
    // z starts at 0, not at its old value: [4, 5] gives (4, 5, 0).
    float f[3] = {v.x, v.y, 0};
    ReadFloats(j, f, 2, 3, ctx);
    v = {f[0], f[1], f[2]};
  }
  static Json Write(Vec3 v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Rect> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static void Read(const Json& j, Rect& r, ReadContext& ctx) {
    float f[4] = {0, 0, 0, 0};
    // All four are required, in the order x, y, width, height.
    ReadFloats(j, f, 4, 4, ctx);
    r = {f[0], f[1], f[2], f[3]};
  }
  static Json Write(Rect r, WriteContext&) { return Json::array({r.x, r.y, r.width, r.height}); }
};

// Colours: [r, g, b] or [r, g, b, a] in 0…1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static void Read(const Json& j, Color& c, ReadContext& ctx);
  static Json Write(Color c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::List;
  static void Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list");
    // Emptied first so that elements start from their defaults and keep nothing of the old list.
    out.clear();
    // Sized before the elements are read, because a handle among them leaves its address in a
    // fixup and later growth would move it.
    out.resize(j.size());
    // A copy of the list's own path, from which each element's path is built: "items" gives
    // "items[0]", then "items[1]". It is put back after the loop for the fields that follow.
    std::string field = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      FieldCodec<T>::Read(j[i], out[i], ctx);
    }
    ctx.field = field;
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
    return a;
  }
};

// std::vector<bool> hands out proxies, not bool&: its elements are read one by one.
template <>
struct FieldCodec<std::vector<bool>> {
  static constexpr FieldKind kind = FieldKind::List;
  static void Read(const Json& j, std::vector<bool>& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list");
    out.assign(j.size(), false);
    std::string field = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      // The codec needs a real bool to write into; the result is then copied into the packed
      // element.
      bool b = false;
      FieldCodec<bool>::Read(j[i], b, ctx);
      out[i] = b;
    }
    ctx.field = field;
  }
  static Json Write(const std::vector<bool>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (bool e : v) a.push_back(FieldCodec<bool>::Write(e, ctx));
    return a;
  }
};

// Plain records with described fields (nested in components, lists of records, ...).
template <typename T>
struct FieldCodec<T, std::enable_if_t<Describable<T> && !std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::Record;
  static void Read(const Json& j, T& out, ReadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object of fields");
    std::string field = ctx.field;
    // Members left out of the JSON keep the values the record already has, which in a freshly
    // sized list are its defaults.
    ReadDescribed(DescriptorsOf<T>(), &out, j, ctx);
    ctx.field = field;
  }
  static Json Write(const T& v, WriteContext& ctx) { return WriteDescribed(DescriptorsOf<T>(), &v, ctx); }
};

// The object must not be null; the Handle codec deals with empty handles before calling.
Json WriteObjectRef(const SceneObject* o, WriteContext& ctx);
SceneObject* ResolveObjectRef(const std::string& path, ReadContext& ctx);

// References to scene objects and components: the object's path ("Canvas/Panel/Play"); null for none.
template <typename T>
struct FieldCodec<Handle<T>> {
  static constexpr FieldKind kind = std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static void Read(const Json& j, Handle<T>& out, ReadContext& ctx) {
    // The handle stays empty until its fixup runs, and for a null value it stays so for good.
    out.Reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected the path of a scene object");
    std::string path = j.get<std::string>();
    // The context moves on to other fields before the fixup runs, so the position is copied now
    // for a later error message.
    ReadContext where;
    where.file = ctx.file;
    where.objectPath = ctx.objectPath;
    where.field = ctx.field;
    // Taken as a plain address: the handle must still be there when the fixups run.
    Handle<T>* target = &out;
    // The resolver is fetched from the context when the fixup runs, not now, so it may be set
    // after reading has finished.
    ctx.fixups.push_back([target, path, where, &ctx]() mutable {
      where.resolve = ctx.resolve;
      SceneObject* o = ResolveObjectRef(path, where);
      if constexpr (std::is_same_v<T, SceneObject>) {
        *target = o;
      } else {
        // The path names only the object; the handle's type decides which component is looked up
        // on it.
        T* c = o->Get<T>();
        if (!c) where.Fail("\"" + path + "\" has no " + TypeNames::Of(typeid(T)));
        *target = c;
      }
    });
  }
  static Json Write(const Handle<T>& h, WriteContext& ctx) {
    T* p = h.Get();
    // Becomes JSON null, which Read turns back into an empty handle.
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
      return WriteObjectRef(p, ctx);
    } else {
      // A component is written as the path or key of the object that holds it, matching the lookup
      // in Read.
      return WriteObjectRef(&p->Object(), ctx);
    }
  }
};

}  // namespace Engine

// Resource and template fields live with their loaders; every user of Fields gets them.
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
