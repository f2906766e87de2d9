/*
 * Collects the children with integer names, orders them by value and gives each an Element. Type
 * and ID follow from the position in that order, not from the number itself.
 */
#include "interface/CapButtonResolver.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/ArrayUtils.h"
#include "common/StringUtils.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "interface/Element.h"

KIV_COMPONENT(KivUtils::Interface::CapButtonResolver);

namespace KivUtils::Interface {

void CapButtonResolver::OnCreate() {
  std::vector<std::pair<int, Engine::SceneObject*>> numbered;
  for (const auto& child : Object().Children())
    if (Common::StringUtils::isInt(child->Name())) numbered.emplace_back(std::stoi(child->Name()), child.get());
  Engine::Destroy(this);
  // Sorting by number puts "10" after "2". From here on only local variables are used, as the
  // component is already marked for destruction.
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& [n, o] : numbered) names.push_back(o->Name());
  Engine::Log::Info(Common::ArrayUtils::ArrayToString(names));
  int id = 1;
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    // Children named 3, 5 and 8 become lesson 1, game 1 and lesson 2.
    const bool game = i % 2 == 1;
    numbered[i].second->GetOrAdd<Element>()->MakeElement(game ? CapElementType::GAME : CapElementType::LESSON, id);
    if (game) ++id;
  }
}

}  // namespace KivUtils::Interface
