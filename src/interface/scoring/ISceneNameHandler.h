#pragma once
#include <array>
#include <string>

namespace KivUtils::Interface {

// Builds and reads the key of one game: its scene name.
class ISceneNameHandler {
 public:
  virtual ~ISceneNameHandler() = default;
  virtual std::string contruct(int cap, int game) = 0;
  // [chapter, game]; a name of another form is an error (std::invalid_argument).
  virtual std::array<int, 2> parse(const std::string& name) = 0;
};

// "cap" + chapter + "game" + game: cap2game3 is [2, 3].
class DefaultSceneNameHandler : public ISceneNameHandler {
 public:
  std::string contruct(int cap, int game) override;
  std::array<int, 2> parse(const std::string& name) override;
};

}  // namespace KivUtils::Interface
