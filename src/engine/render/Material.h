#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What a shader does when the renderer draws with it.
enum class ShaderEffect {
  Default,  // the picture as it is, times the renderer's colour
  Gray,     // mixes in the picture's gray twin by the amount property (0 colour … 1 gray)
};

// A named drawing effect. The engine knows "Sprites/Default" and "Sprites/Gray"; the content file
// "settings/shaders.json" ({"Name": {"effect": "Gray", "amountProperty": "_Amount"}}) adds more.
struct Shader {
  std::string name;
  ShaderEffect effect = ShaderEffect::Default;
  std::string amountProperty = "_Amount";

  // Null when no shader has that name.
  static const Shader* Find(std::string_view name);
  static void Register(Shader shader);
  static const Shader& Default();
  static void ReloadContent();  // forget shaders from content (tests)
};

// A shader with named float properties. Loaded by resource path from "<path>.material.json":
// {"shader": "Sprites/Gray", "floats": {"_Amount": 1}}.
class Material {
 public:
  explicit Material(const Shader* shader = nullptr) : shader_(shader ? shader : &Shader::Default()) {}

  const Shader& GetShader() const { return *shader_; }
  void SetShader(const Shader* shader) { shader_ = shader ? shader : &Shader::Default(); }
  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  float GetFloat(std::string_view property, float fallback = 0) const;
  bool HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }
  // The effect amount of a gray shader, 0…1; 0 for other shaders.
  float GrayAmount() const;
  std::string name;

  static std::shared_ptr<Material> Load(const std::string& resourcePath);

 private:
  const Shader* shader_;
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace Engine
