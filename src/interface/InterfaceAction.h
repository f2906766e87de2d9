#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

enum class ActionType { GAME = 0, MOVIE = 1, JUMPER = 2, NONE = 3 };
enum class ActionSubType { NONE = 0, PART = 1, GAME_INTRO = 2, GAME_DIFICULTY = 3, NON_VISUAL = 4, NONE_BLOCKING_OUTRO = 5 };
enum class CapElementType { LESSON = 0, GAME = 1 };

inline constexpr auto EnumEntries(ActionType*) {
  return std::array{std::pair{"GAME", ActionType::GAME}, std::pair{"MOVIE", ActionType::MOVIE},
                    std::pair{"JUMPER", ActionType::JUMPER}, std::pair{"NONE", ActionType::NONE}};
}
inline constexpr auto EnumEntries(ActionSubType*) {
  return std::array{std::pair{"NONE", ActionSubType::NONE},
                    std::pair{"PART", ActionSubType::PART},
                    std::pair{"GAME_INTRO", ActionSubType::GAME_INTRO},
                    std::pair{"GAME_DIFICULTY", ActionSubType::GAME_DIFICULTY},
                    std::pair{"NON_VISUAL", ActionSubType::NON_VISUAL},
                    std::pair{"NONE_BLOCKING_OUTRO", ActionSubType::NONE_BLOCKING_OUTRO}};
}
inline constexpr auto EnumEntries(CapElementType*) {
  return std::array{std::pair{"LESSON", CapElementType::LESSON}, std::pair{"GAME", CapElementType::GAME}};
}

// Anything that stands for an element of the chapter screen.
class IElement {
 public:
  virtual ~IElement() = default;
  virtual CapElementType getElementType() const = 0;
  virtual int getElementID() const = 0;
  virtual bool isSameElementMetadata(const IElement* b) const = 0;
};

class VirtualElement : public IElement {
 public:
  VirtualElement(CapElementType t, int id) : type(t), ID(id) {}
  CapElementType type;
  int ID;
  CapElementType getElementType() const override { return type; }
  int getElementID() const override { return ID; }
  bool isSameElementMetadata(const IElement* b) const override {
    return b && b->getElementID() == ID && b->getElementType() == type;
  }
};

class InterfaceAction;

class IInterfaceActionNameParser {
 public:
  virtual ~IInterfaceActionNameParser() = default;
  virtual std::unique_ptr<IElement> parse(const InterfaceAction& action) = 0;
};

// The number formed by the longest run of trailing digits of a name; -1 when it ends in none.
int TrailingNumber(std::string_view name);

// The naming rule of chapter elements: the trailing number of the target is the element ID.
class InterfaceActionNameParser : public IInterfaceActionNameParser {
 public:
  std::unique_ptr<IElement> parse(const InterfaceAction& action) override;
};

// One step of a chapter: a movie, a game, a jump to a scene, or a stop marker.
class InterfaceAction {
 public:
  InterfaceAction() = default;
  InterfaceAction(ActionType type_, std::string target_, ActionSubType subType_)
      : type(type_), subType(subType_), target(std::move(target_)) {}

  ActionType type = ActionType::GAME;
  ActionSubType subType = ActionSubType::NONE;
  std::string target;
  std::shared_ptr<IInterfaceActionNameParser> _parser;

  IInterfaceActionNameParser& parser();
  std::unique_ptr<IElement> element() { return parser().parse(*this); }
  std::string ToString() const;  // "cap1game2 - GAME - GAME_DIFICULTY"

  static void Describe(Engine::Fields<InterfaceAction>& f) {
    f("type", &InterfaceAction::type)("subType", &InterfaceAction::subType)("target", &InterfaceAction::target);
  }
};

}  // namespace KivUtils::Interface
