/*
 * Collects log messages through a subscription that lasts as long as the object, appending each
 * one under a mutex that the queries also take, so messages can arrive while a test reads. Queries
 * hand back copies, counts or flags, never references into the list.
 */
#include "LogCapture.h"

namespace Engine::Testing {

LogCapture::LogCapture(bool echo) {
  Log::SetConsoleEcho(echo);
  id_ = Log::Subscribe([this](const LogMessage& m) {
    std::lock_guard lock(mutex_);
    messages_.push_back(m);
  });
}

LogCapture::~LogCapture() {
  // Unsubscribing comes first because the listener holds a raw this and writes to members
  // destroyed after this body.
  Log::Unsubscribe(id_);
  Log::SetConsoleEcho(true);
}

std::vector<LogMessage> LogCapture::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& m : messages_)
    if (m.level == level) out.push_back(m.text);
  return out;
}

// Takes no lock here: Count locks the mutex, which is not recursive.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Has(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (auto& m : messages_)
    if (m.level == level && m.text.find(text) != std::string::npos) return true;
  return false;
}

std::size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (auto& m : messages_)
    if (m.text.find(text) != std::string::npos) ++n;
  return n;
}

std::size_t LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (auto& m : messages_)
    if (m.level == level) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace Engine::Testing
