/*
 * Turns a chapter step into the screen element it stands for: element() asks parser(), whose
 * default picks lesson or game from the type pair and takes the ID from the target's last digits.
 */
#include "interface/InterfaceAction.h"

#include <cctype>

namespace KivUtils::Interface {

// Built on first use; a parser already placed in _parser is kept.
IInterfaceActionNameParser& InterfaceAction::parser() {
  if (!_parser) _parser = std::make_shared<InterfaceActionNameParser>();
  return *_parser;
}

std::string InterfaceAction::ToString() const {
  return target + " - " + Engine::EnumName(type) + " - " + Engine::EnumName(subType);
}

int TrailingNumber(std::string_view name) {
  std::size_t start = name.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == name.size()) return -1;
  int id = 0;
  for (std::size_t i = start; i < name.size(); ++i) {
    // Checked before multiplying, so the largest result is 100000000 * 10 + 9, which fits a 32-bit
    // int.
    if (id > 100000000) break;  // a number that long is no element ID; keep what fits
    id = id * 10 + (name[i] - '0');
  }
  return id;
}

std::unique_ptr<IElement> InterfaceActionNameParser::parse(const InterfaceAction& action) {
  if (action.type == ActionType::NONE || action.subType == ActionSubType::NON_VISUAL) return nullptr;
  // "cap1game2" gives 2; a target without trailing digits still yields an element, with ID -1.
  const int id = TrailingNumber(action.target);
  CapElementType kind = action.type == ActionType::MOVIE && action.subType == ActionSubType::PART
                            ? CapElementType::LESSON
                            : CapElementType::GAME;
  return std::make_unique<VirtualElement>(kind, id);
}

}  // namespace KivUtils::Interface
