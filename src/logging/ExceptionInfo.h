#pragma once
#include <exception>
#include <string>

namespace KivUtils::Common::Logging {

// What a logger needs of an exception: its type, message and (when known) stack, or nothing.
class ExceptionInfo {
 public:
  ExceptionInfo(std::nullptr_t) {}
  ExceptionInfo(const std::exception& e);
  ExceptionInfo(std::exception_ptr e);  // a null pointer is a missing exception
  ExceptionInfo(std::string type, std::string message, std::string stack = {});

  bool IsMissing() const { return missing_; }
  const std::string& Type() const { return type_; }
  const std::string& Message() const { return message_; }
  const std::string& Stack() const { return stack_; }
  // "Type: message", then the stack on the following lines when there is one.
  std::string FullText() const;

 private:
  bool missing_ = true;
  std::string type_, message_, stack_;
};

}  // namespace KivUtils::Common::Logging
