#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/TypeNames.h"
#include "engine/scene/Fields.h"

namespace Engine {

struct ComponentType {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  std::function<std::unique_ptr<Component>()> make;
  const std::vector<FieldDescriptor>* fields = nullptr;
};

// Component types that scene files can name, with their editor-set fields.
class ComponentRegistry {
 public:
  static void Register(ComponentType type);
  static const ComponentType* Find(std::string_view name);
  static const ComponentType* FindFor(const Component& component);
  static std::vector<std::string> Names();
};

// Walks the described text fields of a registered component (name, pointer to the value).
void ForEachTextField(Component& component, const std::function<void(const std::string&, std::string&)>& fn);

template <typename T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* qualifiedName) {
    std::string name = qualifiedName;
    if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
    TypeNames::Set(std::type_index(typeid(T)), name);
    ComponentType t;
    t.name = name;
    t.type = std::type_index(typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t.make = [] { return std::unique_ptr<Component>(new T()); };
    }
    t.fields = &DescriptorsOf<T>();
    ComponentRegistry::Register(std::move(t));
  }
};

}  // namespace Engine

#define KIV_DETAIL_CAT2(a, b) a##b
#define KIV_DETAIL_CAT(a, b) KIV_DETAIL_CAT2(a, b)
// Registers a component type for scene files under its unqualified name. Use once, in its .cpp.
#define KIV_COMPONENT(Type) \
  static const ::Engine::ComponentRegistrar<Type> KIV_DETAIL_CAT(kivComponentRegistrar_, __LINE__){#Type}
