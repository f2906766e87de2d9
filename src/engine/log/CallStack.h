#pragma once
#include <string>
#include <vector>

namespace Engine {

// The call stack of the calling thread as text, one frame per entry, innermost first:
//   "at Namespace::Class::Method(int) in /path/File.cpp:42"
// Frames without debug information read "at symbol" or "at 0x4011d6". The frames of
// the capture itself are left out; skip drops that many more.
class CallStack {
 public:
  static std::vector<std::string> Capture(int skip = 0);
  // Capture joined with "\n".
  static std::string Text(int skip = 0);
};

}  // namespace Engine
