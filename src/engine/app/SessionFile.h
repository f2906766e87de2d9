#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

// A recorded session: what a replay needs to reach the same frames. Text, one JSON value a line:
// the header, then one line per input event, screen size change or scene switch, each led by the
// fixed-step frame in which it took effect, and an end line once the session closed. A session
// cut short (the app crashed) has no end line; its replay runs to its last line.
//
//   {"kiv-session":1,"app":"0.1.0","seed":42,"step":0.016666666666666666,"scene":"",
//    "screen":[1280,720],"clock":{"start":1766613295,"utcOffset":3600},"network":"off",
//    "draw":1,"state":[["preferences.json","<base64>"]]}
//   [12,"down",640,360]            pointer button pressed (a fifth item: the button, 0 when left out)
//   [13,"up",640,360]              released
//   [20,"move",100,200]
//   [30,"keydown","Escape"]        and "keyup"; a key without a name is its number
//   [40,"text","12"]
//   [41,"scroll",1]
//   [50,"touch",11,"began",300,200]  began, moved, stationary, ended, cancelled
//   [60,"focuslost"]
//   [70,"screen",1920,1080]        the drawable size from that frame on
//   [90,"scene","Interface"]       the scene active at the end of that frame
//   {"end":{"frame":2400,"scene":"cap1game1"}}
//
// "state" holds the app's saved files at the start (paths relative to its data folder); "clock"
// the wall-clock second the session started and the local time's offset from UTC, from which
// every date the app shows is taken.
struct SessionHeader {
  std::string app;
  std::uint64_t seed = 0;
  double step = 1.0 / 60.0;
  std::string scene;  // empty: the app's own first scene
  int width = 1280, height = 720;
  std::int64_t clockStart = 0;
  int utcOffset = 0;  // seconds east of UTC
  int drawEvery = 1;
  std::vector<std::pair<std::string, std::string>> state;  // relative path, bytes
};

struct SessionEvent {
  enum class Kind { Input, Screen, Scene } kind = Kind::Input;
  std::uint64_t frame = 0;
  InputEvent input;
  int width = 0, height = 0;
  std::string scene;
};

struct SessionEnd {
  std::uint64_t frame = 0;
  std::string scene;
};

struct Session {
  SessionHeader header;
  std::vector<SessionEvent> events;  // in frame order
  std::optional<SessionEnd> end;
};

class SessionFile {
 public:
  static constexpr int kVersion = 1;
  // What a file may hold; a larger one is refused before it is read.
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
  static constexpr std::size_t kMaxEvents = 2'000'000;
  static constexpr std::size_t kMaxEventLineBytes = 4096;
  static constexpr std::uint64_t kMaxFrames = 60ull * 60 * 60 * 12;  // twelve hours at 60 frames a second
  static constexpr std::size_t kMaxStateFiles = 256;
  static constexpr std::size_t kMaxStateFileBytes = 1u << 20;
  static constexpr std::size_t kMaxStateBytes = 16u << 20;

  static std::string HeaderLine(const SessionHeader& header);
  static std::string EventLine(const SessionEvent& event);
  static std::string EndLine(const SessionEnd& end);

  // Reads and checks a whole file; on any fault, nothing and a sentence naming the line and what
  // is wrong with it.
  static std::optional<Session> Read(const std::filesystem::path& path, std::string& error);
  static std::optional<Session> Parse(std::string_view text, std::string& error);

  // A scene name as the app's scenes are named (letters, digits, "_" and "-").
  static bool IsSceneName(std::string_view name);
  // A relative path of plain names, none of them "." or "..".
  static bool IsStatePath(std::string_view path);
};

}  // namespace Engine
