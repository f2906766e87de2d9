/*
 * Reduces an exception to plain strings, so it can be logged after the exception object is gone. A
 * stack is present only when the caller passes one in.
 */
#include "logging/ExceptionInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace KivUtils::Common::Logging {
namespace {

std::string typeName(const std::type_info& t) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(t.name());
}

}  // namespace

ExceptionInfo::ExceptionInfo(const std::exception& e) : missing_(false), type_(typeName(typeid(e))), message_(e.what()) {}

ExceptionInfo::ExceptionInfo(std::exception_ptr e) {
  if (!e) return;
  missing_ = false;
  try {
    // Rethrowing gives access to the object behind the pointer; typeid on the caught reference
    // then names the type actually thrown.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    type_ = typeName(typeid(ex));
    message_ = ex.what();
  } catch (...) {
    // The message stays empty here, so FullText gives "unknown exception: ".
    type_ = "unknown exception";
  }
}

ExceptionInfo::ExceptionInfo(std::string type, std::string message, std::string stack)
    : missing_(false), type_(std::move(type)), message_(std::move(message)), stack_(std::move(stack)) {}

std::string ExceptionInfo::FullText() const {
  if (missing_) return "null";
  std::string text = type_ + ": " + message_;
  if (!stack_.empty()) text += "\n" + stack_;
  return text;
}

}  // namespace KivUtils::Common::Logging
