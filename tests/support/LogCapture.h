/*
 * Declares a log recorder tied to its own lifetime, whose readers get copies that stay valid after
 * Clear or further logging.
 */
#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"

namespace Engine::Testing {

// Records every log line written while it lives.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  // The listener captures this, and a copied id would be unsubscribed twice.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogMessage> Messages() const;
  std::vector<std::string> Lines(LogLevel level) const;
  bool Contains(std::string_view text) const;  // any line containing text
  bool Has(LogLevel level, std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  std::size_t CountLevel(LogLevel level) const;
  void Clear();

 private:
  // Mutable so that the const queries can lock it.
  mutable std::mutex mutex_;
  std::vector<LogMessage> messages_;
  Log::ListenerId id_ = 0;
};

}  // namespace Engine::Testing
