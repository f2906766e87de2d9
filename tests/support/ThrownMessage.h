#pragma once
#include <exception>
#include <functional>
#include <string>

namespace Engine::Testing {

// The message of the exception fn throws; empty when it throws none. For tables of error cases.
inline std::string ThrownMessage(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace Engine::Testing
