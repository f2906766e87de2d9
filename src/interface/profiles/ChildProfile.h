#pragma once
#include <string>

namespace KivUtils::Interface {

// One child on this device: a first name (may be empty) and the animal that stands for them.
// The id names the child's stored files and never changes.
struct ChildProfile {
  std::string id;
  std::string name;
  std::string animal;
};

}  // namespace KivUtils::Interface
