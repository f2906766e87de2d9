#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/app/SessionFile.h"

namespace Engine {

// Writes a session while it is played: every input event at the fixed-step frame in which the
// input layer applied it, size changes and scene switches, flushed at the end of each frame that
// had any, so a session that ends in a crash is kept up to its last frame.
class SessionRecorder {
 public:
  // Opens (replaces) the file and writes the header; false and a sentence on failure.
  static bool Start(const std::filesystem::path& file, const SessionHeader& header, std::string& error);
  static bool IsRecording();
  // Writes the end line (the frame and the active scene) and closes the file.
  static void Finish();
};

// Plays a recorded session back: the recorded input events in place of the platform's, at their
// frames, and the recorded size changes; the scene switches are checked against the recording
// as they happen. The first difference ends the replay.
class SessionReplay {
 public:
  static void Start(Session session);
  static bool IsRunning();
  // The last recorded frame has run, or the replay went another way.
  static bool Done();
  // Empty while the replay follows the recording; else what differed.
  static const std::string& Difference();
  // Prints the report (frames, the scene it ended in, the outcome); the exit code: 0 the same
  // outcome, 3 a different one.
  static int Finish(bool quitEarly);
  static constexpr int kDifferentExitCode = 3;
};

// What the two share: the saved state and the wall clock of a session.
class SessionState {
 public:
  // The app's saved files below folder, for the header: regular files that keep passes and that
  // fit the format's limits (the others are left out, with a line in the log).
  static std::vector<std::pair<std::string, std::string>> Collect(const std::filesystem::path& folder,
                                                                  const std::function<bool(const std::string& path)>& keep);
  // Writes the files of a header into an empty folder; false and a sentence on failure.
  static bool Restore(const std::filesystem::path& folder, const SessionHeader& header, std::string& error);
  // Local time from the session's clock: its start and offset from UTC, moved on by the frames.
  static void UseClock(std::int64_t start, int utcOffset);
  static bool HasClock();
  // The session's wall-clock second now: its start plus the game's unscaled seconds.
  static std::time_t Now();
  // The local time's offset from UTC at t, in seconds east.
  static int UtcOffset(std::time_t t);
};

}  // namespace Engine
