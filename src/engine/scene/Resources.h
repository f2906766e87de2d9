#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/Fields.h"

namespace Engine {

// Resources packed with the app, loaded by resource path ("Sounds/Intros/c1i1", no extension)
// through a loader each module registers for its type, and cached until Clear.
class Resources {
 public:
  template <typename T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;

  template <typename T>
  static void RegisterLoader(Loader<T> loader) {
    auto& l = loaders()[std::type_index(typeid(T))];
    l = [loader = std::move(loader)](const std::string& path) -> std::shared_ptr<void> { return loader(path); };
  }

  template <typename T>
  static bool HasLoader() {
    return loaders().count(std::type_index(typeid(T))) != 0;
  }

  // Null when the resource does not exist (or no loader knows the type); the caller decides how loud.
  template <typename T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(loadErased(std::type_index(typeid(T)), std::string(path)));
  }

  // Whether the resource of that path is in the cache now (any thread).
  template <typename T>
  static bool IsCached(std::string_view path) {
    return isCachedErased(std::type_index(typeid(T)), std::string(path));
  }

  // Makes a resource available under a path without a file (tests, generated content).
  template <typename T>
  static void Provide(std::string_view path, std::shared_ptr<T> value) {
    provideErased(std::type_index(typeid(T)), std::string(path), std::move(value));
  }

  // Forgets the cached resource of that path: it is freed once its last user lets it go, and the
  // next Load reads it again.
  template <typename T>
  static void Unload(std::string_view path) {
    unloadErased(std::type_index(typeid(T)), std::string(path));
  }

  static void Clear();
  static void ClearLoaders();
  // Resources held by the cache now (soak tests).
  static std::size_t CachedCount();

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const std::string&)>;
  static std::unordered_map<std::type_index, ErasedLoader>& loaders();
  static std::shared_ptr<void> loadErased(std::type_index type, const std::string& path);
  static bool isCachedErased(std::type_index type, const std::string& path);
  static void provideErased(std::type_index type, const std::string& path, std::shared_ptr<void> value);
  static void unloadErased(std::type_index type, const std::string& path);
};

// Resource fields: the resource path as text; a missing resource warns and leaves the field empty.
template <typename T>
struct FieldCodec<std::shared_ptr<T>> {
  static constexpr FieldKind kind = FieldKind::Resource;
  static void Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected a resource path");
    std::string path = j.get<std::string>();
    if (path.empty()) return;
    out = Resources::Load<T>(path);
    if (!out) ctx.Warn("resource not found: \"" + path + "\"");
  }
  static Json Write(const std::shared_ptr<T>& v, WriteContext&);
};

// Every loaded resource remembers its path so it can be written back.
class ResourcePaths {
 public:
  static void Remember(const void* resource, std::string path);
  static std::string Of(const void* resource);
};

template <typename T>
Json FieldCodec<std::shared_ptr<T>>::Write(const std::shared_ptr<T>& v, WriteContext&) {
  if (!v) return nullptr;
  return ResourcePaths::Of(v.get());
}

}  // namespace Engine
