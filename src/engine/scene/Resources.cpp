/*
 * Keeps loaded resources in one process-wide cache and remembers the path each came from. The
 * typed templates in the header pass a type_index and a path to the erased functions here, which
 * share one mutex over both maps. Loaders live in a separate table, so Clear drops resources but
 * leaves the loaders registered.
 */
#include "engine/scene/Resources.h"

#include <map>

namespace Engine {
namespace {
struct Cache {
  // Recursive because loadErased calls the loader with the lock held, and a loader may itself load
  // another resource or call Remember on the same thread.
  std::recursive_mutex mutex;
  // Keyed by type and path together, so one path can hold resources of different types.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> items;
  std::unordered_map<const void*, std::string> paths;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

std::unordered_map<std::type_index, Resources::ErasedLoader>& Resources::loaders() {
  static std::unordered_map<std::type_index, ErasedLoader> l;
  return l;
}

std::shared_ptr<void> Resources::loadErased(std::type_index type, const std::string& path) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  auto key = std::make_pair(type, path);
  if (auto it = c.items.find(key); it != c.items.end()) return it->second;
  auto l = loaders().find(type);
  if (l == loaders().end()) return nullptr;
  std::shared_ptr<void> value = l->second(path);
  // A null result is not cached, so the next Load of that path runs the loader again.
  if (value) {
    c.items[key] = value;
    c.paths[value.get()] = path;
  }
  return value;
}

bool Resources::isCachedErased(std::type_index type, const std::string& path) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.items.count(std::make_pair(type, path)) != 0;
}

void Resources::provideErased(std::type_index type, const std::string& path, std::shared_ptr<void> value) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (value) c.paths[value.get()] = path;
  c.items[std::make_pair(type, path)] = std::move(value);
}

void Resources::unloadErased(std::type_index type, const std::string& path) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  auto it = c.items.find(std::make_pair(type, path));
  if (it == c.items.end()) return;
  // The path entry goes first, since its key is the pointer still held by the item.
  c.paths.erase(it->second.get());
  c.items.erase(it);
}

void Resources::Clear() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.items.clear();
  c.paths.clear();
}

std::size_t Resources::CachedCount() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.items.size();
}

void Resources::ClearLoaders() { loaders().clear(); }

void ResourcePaths::Remember(const void* resource, std::string path) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.paths[resource] = std::move(path);
}

// Returns a copy, as a reference into the map could go stale once the lock is released; an unknown
// pointer gives an empty string.
std::string ResourcePaths::Of(const void* resource) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  auto it = c.paths.find(resource);
  return it == c.paths.end() ? std::string() : it->second;
}

}  // namespace Engine
