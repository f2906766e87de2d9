#pragma once
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace KivUtils::Common::Logging {

// The message of a log call: any text or number, or nothing at all (written as "null").
class LogValue {
 public:
  LogValue(std::nullptr_t) {}
  LogValue(const char* text) {
    if (text) text_ = text;
  }
  LogValue(std::string text) : text_(std::move(text)) {}
  LogValue(std::string_view text) : text_(std::string(text)) {}
  LogValue(bool value) : text_(value ? "true" : "false") {}
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  LogValue(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_ = std::string(buf, r.ptr);
  }

  bool IsMissing() const { return !text_.has_value(); }
  std::string Text() const { return text_ ? *text_ : std::string("null"); }

 private:
  std::optional<std::string> text_;
};

}  // namespace KivUtils::Common::Logging
