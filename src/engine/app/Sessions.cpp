/*
 * Records a play session to a text file, and plays one back while checking that it reaches the
 * same scenes at the same frames. Recording and replay each keep their state in one static object
 * and hook in at the same two points: the input layer's event tap and a system at the end of the
 * frame. While recording, both hooks gather lines and the system writes them out; in a replay the
 * tap puts the recorded events in place of the live ones and the system compares the active scene.
 * Start installs the hooks and Finish removes them. The rest carries saved files into and out of a
 * header and serves a wall clock driven by the game's time.
 */
#include "engine/app/Sessions.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

struct Recording {
  std::ofstream out;
  std::string pending;  // lines of the current frame, written at its end
  // Size and scene as last seen; a line is added only when the current value differs.
  int width = 0, height = 0;
  std::string scene;
  bool on = false;
  bool failed = false;
  Loop::SystemId system = 0;
};
Recording& rec() {
  static Recording r;
  return r;
}

void writePending() {
  Recording& r = rec();
  if (r.pending.empty() || r.failed) return;
  r.out << r.pending;
  // Flushed before the stream is tested: a buffered write can look fine until its bytes go out.
  // Once failed is set, nothing more is written, not even an end line.
  r.out.flush();
  r.pending.clear();
  if (!r.out) {
    r.failed = true;
    Log::Error("SESSION: could not write the recording; it ends here");
  }
}

// The scene is remembered before its name is checked, so going from "a" to a name the format can't
// hold and back to "a" writes "a" again. checkScenes follows the same order, which keeps both
// sides counting the same switches.
void recordScene(Recording& r) {
  const std::string& active = Scenes::ActiveName();
  if (active == r.scene) return;
  r.scene = active;
  if (!SessionFile::IsSceneName(active)) return;
  SessionEvent e;
  e.kind = SessionEvent::Kind::Scene;
  e.frame = Clock::FrameCount();
  e.scene = active;
  r.pending += SessionFile::EventLine(e);
}

// The tap reads the events and leaves them as they are. A size change goes ahead of the same
// frame's input, so a replay meets it first.
void recordFrame(std::vector<InputEvent>& events) {
  Recording& r = rec();
  const std::uint64_t frame = Clock::FrameCount();
  if (Screen::Width() != r.width || Screen::Height() != r.height) {
    r.width = Screen::Width();
    r.height = Screen::Height();
    SessionEvent e;
    e.kind = SessionEvent::Kind::Screen;
    e.frame = frame;
    e.width = r.width;
    e.height = r.height;
    r.pending += SessionFile::EventLine(e);
  }
  // Example: move A, move B, down, move C gives lines for B, down and C. B stays because the press
  // follows it.
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Of moves in a row only the last counts: each one only sets the pointer.
    if (events[i].kind == InputEvent::Kind::Move && i + 1 < events.size() && events[i + 1].kind == InputEvent::Kind::Move)
      continue;
    SessionEvent e;
    e.frame = frame;
    e.input = events[i];
    r.pending += SessionFile::EventLine(e);
  }
}

// Two cursors run over one event list: next passes every event, while nextScene counts through
// scenes, whose entries are positions in that list.
struct Replay {
  Session session;
  std::size_t next = 0;       // the next event to play
  std::size_t nextScene = 0;  // the next recorded scene switch to meet
  std::vector<std::size_t> scenes;  // indices of the scene events
  std::string scene;
  std::string difference;
  std::uint64_t lastFrame = 0;
  bool running = false;
  Loop::SystemId system = 0;
};
Replay& rp() {
  static Replay r;
  return r;
}

void replayFrame(std::vector<InputEvent>& events) {
  Replay& r = rp();
  const std::uint64_t frame = Clock::FrameCount();
  // Only what was recorded: the platform's own events (a stray window event) have no part.
  events.clear();
  auto& list = r.session.events;
  // Events of a frame already passed are still delivered, so a late start can't block the cursor.
  // Scene events are stepped over here: the replay has to reach its scenes through the input
  // alone.
  for (; r.next < list.size() && list[r.next].frame <= frame; ++r.next) {
    const SessionEvent& e = list[r.next];
    if (e.kind == SessionEvent::Kind::Input) {
      events.push_back(e.input);
    } else if (e.kind == SessionEvent::Kind::Screen && Window::Native() &&
               (Screen::Width() != e.width || Screen::Height() != e.height)) {
      SDL_SetWindowSize(Window::Native(), e.width, e.height);
    }
  }
}

std::string frameText(std::uint64_t frame) { return "frame " + std::to_string(frame); }

// Runs at the same phase and order as the recorder's system, so frame numbers compare exactly.
// With "b" recorded at frame 90, entering "b" at 90 moves on to the next switch, entering it at 88
// is a difference, and still being elsewhere at the end of 90 is one too. Only the first
// difference is kept.
void checkScenes() {
  Replay& r = rp();
  if (!r.difference.empty()) return;
  const std::uint64_t frame = Clock::FrameCount();
  const std::string& active = Scenes::ActiveName();
  const SessionEvent* expected =
      r.nextScene < r.scenes.size() ? &r.session.events[r.scenes[r.nextScene]] : nullptr;
  if (active != r.scene) {
    r.scene = active;
    // Such a name never got a line in the recording, so there is nothing to compare it with.
    if (!SessionFile::IsSceneName(active)) return;
    if (!expected) {
      r.difference = "at " + frameText(frame) + " the replay went to \"" + active + "\"; the recording stayed in its last scene";
    } else if (expected->frame != frame || expected->scene != active) {
      r.difference = "at " + frameText(frame) + " the replay went to \"" + active + "\"; the recording went to \"" +
                     expected->scene + "\" at " + frameText(expected->frame);
    } else {
      ++r.nextScene;
    }
    return;
  }
  if (expected && expected->frame <= frame)
    r.difference = "at " + frameText(expected->frame) + " the recording went to \"" + expected->scene +
                   "\"; the replay stayed in \"" + active + "\"";
}

}  // namespace

bool SessionRecorder::Start(const fs::path& file, const SessionHeader& header, std::string& error) {
  Recording& r = rec();
  r.out.open(file, std::ios::binary | std::ios::trunc);
  if (!r.out) {
    error = "cannot write " + file.string();
    return false;
  }
  // The header must reach the file before any hook is installed; a failure here leaves nothing to
  // undo but the open file.
  r.out << SessionFile::HeaderLine(header);
  r.out.flush();
  if (!r.out) {
    error = "cannot write " + file.string();
    r.out.close();
    return false;
  }
  r.on = true;
  r.failed = false;
  // Starting from the header's size means a screen line appears only if the real size departs from
  // it.
  r.width = header.width;
  r.height = header.height;
  // Clearing the scene makes the starting one count as a switch, which gives it a line at the
  // current frame. SessionReplay::Start looks for that line.
  r.scene.clear();
  recordScene(r);
  writePending();
  Input::SetEventTap(&recordFrame);
  r.system = Loop::AddSystem(LoopPhase::EndOfFrame, "session recording", [] {
    recordScene(rec());
    writePending();
  }, 1000);
  return true;
}

bool SessionRecorder::IsRecording() { return rec().on; }

void SessionRecorder::Finish() {
  Recording& r = rec();
  if (!r.on) return;
  Input::SetEventTap(nullptr);
  Loop::RemoveSystem(r.system);
  // Input gathered in a frame that has not ended yet goes out first, since the end line must come
  // last.
  writePending();
  const std::string& active = Scenes::ActiveName();
  r.pending = SessionFile::EndLine({Clock::FrameCount(), SessionFile::IsSceneName(active) ? active : std::string()});
  writePending();
  r.out.close();
  r.on = false;
}

// Replaces all state of an earlier replay. Without an end line, a last event at frame 2400 and a
// step of 1/60 s give a last frame of 2460; with no events either it stays 0, and Done holds at
// once.
void SessionReplay::Start(Session session) {
  Replay& r = rp();
  r = Replay{};
  r.session = std::move(session);
  for (std::size_t i = 0; i < r.session.events.size(); ++i)
    if (r.session.events[i].kind == SessionEvent::Kind::Scene) r.scenes.push_back(i);
  // Without an end line the app stopped during the recording: a second past the last line
  // gives whatever stopped it the time to happen again.
  if (r.session.end) r.lastFrame = r.session.end->frame;
  else if (!r.session.events.empty())
    r.lastFrame = r.session.events.back().frame + static_cast<std::uint64_t>(1.0 / r.session.header.step);
  r.running = true;
  // The scene the replay starts in (loaded before the first frame) is the recording's first line.
  r.scene.clear();
  // A match counts as met here, or the first check would take the starting scene for a new switch.
  // If the names differ, nextScene stays 0 and that check reports it.
  if (!r.scenes.empty() && r.session.events[r.scenes[0]].frame == Clock::FrameCount()) {
    r.scene = Scenes::ActiveName();
    if (r.scene == r.session.events[r.scenes[0]].scene) r.nextScene = 1;
  }
  Input::SetEventTap(&replayFrame);
  r.system = Loop::AddSystem(LoopPhase::EndOfFrame, "session replay", [] { checkScenes(); }, 1000);
}

bool SessionReplay::IsRunning() { return rp().running; }

// Only reports; the hooks stay in place until Finish is called.
bool SessionReplay::Done() {
  const Replay& r = rp();
  return r.running && (!r.difference.empty() || Clock::FrameCount() >= r.lastFrame);
}

const std::string& SessionReplay::Difference() { return rp().difference; }

// A difference found during play takes precedence over the two tests made here. Quitting counts
// only before the last frame: with 2400 recorded, leaving at 2000 differs, at 2400 it doesn't. A
// second call returns 0 and prints nothing.
int SessionReplay::Finish(bool quitEarly) {
  Replay& r = rp();
  if (!r.running) return 0;
  Input::SetEventTap(nullptr);
  Loop::RemoveSystem(r.system);
  r.running = false;
  const std::uint64_t frame = Clock::FrameCount();
  const std::string& active = Scenes::ActiveName();
  if (r.difference.empty() && quitEarly && frame < r.lastFrame)
    r.difference = "the app quit at " + frameText(frame) + "; the recording went on to " + frameText(r.lastFrame);
  if (r.difference.empty() && r.session.end && active != r.session.end->scene)
    r.difference = "the replay ended in \"" + active + "\"; the recording ended in \"" + r.session.end->scene + "\"";
  std::ostringstream report;
  report << "Replay: " << frame << " frames, ended in scene \"" << active << "\"\n";
  if (r.session.end)
    report << "recorded: " << r.session.end->frame << " frames, ended in scene \"" << r.session.end->scene << "\"\n";
  else
    report << "recorded: no end line (the app stopped during the recording); played to " << frameText(r.lastFrame) << "\n";
  if (r.difference.empty()) report << "result: same\n";
  else report << "result: DIFFERENT: " << r.difference << "\n";
  std::cout << report.str() << std::flush;
  return r.difference.empty() ? 0 : kDifferentExitCode;
}

std::vector<std::pair<std::string, std::string>> SessionState::Collect(const fs::path& folder,
                                                                       const std::function<bool(const std::string&)>& keep) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  std::size_t total = 0;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // is_regular_file follows links, so a link to a file needs its own test to be left out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string path = it->path().lexically_relative(folder).generic_string();
    if (!SessionFile::IsStatePath(path) || (keep && !keep(path))) continue;
    const auto size = it->file_size(ec);
    // Tested by size before the file is read. The walk goes on after a refusal, so a smaller file
    // can still fit in what remains of the total.
    if (ec || size > SessionFile::kMaxStateFileBytes || total + size > SessionFile::kMaxStateBytes ||
        files.size() >= SessionFile::kMaxStateFiles) {
      Log::Warning("SESSION: the saved file " + path + " is left out of the recording (too large)");
      continue;
    }
    auto bytes = Files::Read(it->path());
    if (!bytes) continue;
    total += bytes->size();
    files.emplace_back(path, std::move(*bytes));
  }
  // Directory order is unspecified; sorting by path gives the same files the same header.
  std::sort(files.begin(), files.end());
  return files;
}

bool SessionState::Restore(const fs::path& folder, const SessionHeader& header, std::string& error) {
  for (const auto& [path, bytes] : header.state) {
    const fs::path target = folder / path;
    std::error_code ec;
    // Checked before any folder is created, so a refused path leaves no trace. Files restored
    // before a failure stay where they are.
    if (!Paths::IsInside(folder, target)) {
      error = "the state path " + path + " leaves the data folder";
      return false;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec || !Files::WriteAtomic(target, bytes)) {
      error = "cannot write the saved file " + target.string();
      return false;
    }
  }
  return true;
}

namespace {
struct WallClock {
  bool on = false;
  std::int64_t start = 0;
};
WallClock& wall() {
  static WallClock w;
  return w;
}
}  // namespace

void SessionState::UseClock(std::int64_t start, int utcOffset) {
  wall() = {true, start};
  // A fixed offset, as POSIX spells it (hours west of UTC): the local dates follow the recording.
  const int west = -utcOffset;
  // The sign is written apart from the digits. An offset of 3600 becomes "REC-01:00:00", and
  // -12600 becomes "REC+03:30:00".
  const int a = west < 0 ? -west : west;
  char tz[32];
  std::snprintf(tz, sizeof tz, "REC%c%02d:%02d:%02d", west < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
  setenv("TZ", tz, 1);
  // localtime_r need not read TZ by itself, so the new zone is loaded here.
  tzset();
}

bool SessionState::HasClock() { return wall().on; }

// Fractions are cut off: a start of 1766613295 and 2.9 s of game time give 1766613297. Without a
// session clock this is the system's time.
std::time_t SessionState::Now() {
  if (!wall().on) return std::time(nullptr);
  return static_cast<std::time_t>(wall().start + static_cast<std::int64_t>(Clock::RealTime()));
}

// Uses the process's time zone, so after UseClock it gives the session's fixed offset; otherwise
// it can vary with t, as under daylight saving.
int SessionState::UtcOffset(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace Engine
