#include "interface/InterfaceAction.h"

#include <cctype>

namespace KivUtils::Interface {

IInterfaceActionNameParser& InterfaceAction::parser() {
  if (!_parser) _parser = std::make_shared<InterfaceActionNameParser>();
  return *_parser;
}

std::string InterfaceAction::ToString() const {
  return target + " - " + Engine::EnumName(type) + " - " + Engine::EnumName(subType);
}

std::unique_ptr<IElement> InterfaceActionNameParser::parse(const InterfaceAction& action) {
  if (action.type == ActionType::NONE || action.subType == ActionSubType::NON_VISUAL) return nullptr;
  const std::string& t = action.target;
  // The longest run of trailing digits; -1 when the target does not end in one.
  std::size_t start = t.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(t[start - 1]))) --start;
  int id = -1;
  if (start < t.size()) {
    id = 0;
    for (std::size_t i = start; i < t.size(); ++i) {
      if (id > 100000000) break;  // a number that long is no element ID; keep what fits
      id = id * 10 + (t[i] - '0');
    }
  }
  CapElementType kind = action.type == ActionType::MOVIE && action.subType == ActionSubType::PART
                            ? CapElementType::LESSON
                            : CapElementType::GAME;
  return std::make_unique<VirtualElement>(kind, id);
}

}  // namespace KivUtils::Interface
