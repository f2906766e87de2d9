#pragma once
#include <stdexcept>
#include <string>

namespace KivUtils::Common {

// An argument or configuration value that code must not be given; what() is the message alone.
class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace KivUtils::Common
