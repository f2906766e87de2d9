/*
 * Keeps one process-wide list of shaders and builds materials that point into it. The list starts
 * with two built-in entries; Shader::Find() merges in the content file before it searches, and
 * Register() adds entries from code. Material::Load() reads a material's JSON, looks its shader up
 * by name and copies its float properties.
 */
#include "engine/io/JsonValue.h"
#include "engine/render/Material.h"

#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/AssetFiles.h"

namespace Engine {
namespace {
// Does no locking itself: find(), add() and loadContent() count on the caller holding the mutex,
// which is not recursive.
struct Shaders {
  std::mutex mutex;
  std::deque<Shader> list;  // stable addresses
  std::filesystem::path contentFor;
  bool contentLoaded = false;
  Shaders() {
    list.push_back({"Sprites/Default", ShaderEffect::Default, "_Amount"});
    list.push_back({"Sprites/Gray", ShaderEffect::Gray, "_Amount"});
  }
  Shader* find(std::string_view name) {
    for (auto& s : list)
      if (s.name == name) return &s;
    return nullptr;
  }
  // Overwrites an entry of the same name in place, so materials that hold its address see the new
  // effect instead of a dangling pointer.
  void add(Shader s) {
    if (Shader* old = find(s.name)) *old = std::move(s);
    else list.push_back(std::move(s));
  }
  void loadContent() {
    auto assets = Paths::Assets();
    if (contentLoaded && contentFor == assets) return;
    // Set before the file is read, so a missing or malformed file is not read again on each
    // Find(). A changed assets folder still triggers a new load.
    contentLoaded = true;
    contentFor = assets;
    auto text = Files::Read(assets / "settings" / "shaders.json");
    if (!text) return;
    // With exceptions off, a syntax error gives a discarded value, which also fails the
    // is_object() test below.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
      Log::Warning("RENDER: settings/shaders.json is not a JSON object");
      return;
    }
    for (auto& [name, v] : j.items()) {
      if (!v.is_object()) continue;
      Shader s;
      s.name = name;
      s.effect = JsonValue(v, "effect", "Default") == "Gray" ? ShaderEffect::Gray : ShaderEffect::Default;
      s.amountProperty = JsonValue(v, "amountProperty", "_Amount");
      add(std::move(s));
    }
  }
};
Shaders& shaders() {
  static Shaders s;
  return s;
}
}  // namespace

const Shader* Shader::Find(std::string_view name) {
  Shaders& s = shaders();
  std::lock_guard lock(s.mutex);
  s.loadContent();
  return s.find(name);
}

void Shader::Register(Shader shader) {
  Shaders& s = shaders();
  std::lock_guard lock(s.mutex);
  s.add(std::move(shader));
}

const Shader& Shader::Default() {
  Shaders& s = shaders();
  return s.list.front();
}

void Shader::ReloadContent() {
  Shaders& s = shaders();
  std::lock_guard lock(s.mutex);
  s.contentLoaded = false;
}

float Material::GetFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

float Material::GrayAmount() const {
  if (shader_->effect != ShaderEffect::Gray) return 0;
  return Clamp01(GetFloat(shader_->amountProperty, 0));
}

std::shared_ptr<Material> Material::Load(const std::string& resourcePath) {
  auto found = ReadAssetJson(resourcePath, ".material.json", "RENDER");
  if (!found) return nullptr;
  const Json& j = *found;
  std::string shaderName = JsonValue(j, "shader", "Sprites/Default");
  const Shader* shader = Shader::Find(shaderName);
  // Only warns: the Material constructor turns the null pointer into the default shader.
  if (!shader) {
    Log::Warning("RENDER: material \"" + resourcePath + "\" names the unknown shader \"" + shaderName + "\"");
  }
  auto m = std::make_shared<Material>(shader);
  m->name = resourcePath;
  if (auto f = j.find("floats"); f != j.end() && f->is_object())
    for (auto& [k, v] : f->items())
      if (auto value = JsonNumber<float>(v)) m->SetFloat(k, *value);
  return m;
}

}  // namespace Engine
