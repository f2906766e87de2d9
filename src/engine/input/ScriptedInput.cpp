/*
 * Replays a JSON script of timed input as injected events. LoadText checks the script and turns
 * each event into one or two steps sorted by time; ScriptedInputStep, called by Input's frameStep
 * before it takes its batch, runs the steps that are due. Releases of taps and key presses go
 * through nextFrame, so press and release land in different frames. All state sits in one Script,
 * which loading, stopping and Input::Reset clear except for the screenshot folder.
 */
#include <algorithm>
#include <deque>

#include <nlohmann/json.hpp>

#include "engine/io/JsonValue.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {

struct Step {
  enum Kind { Down, Move, Up, KeyDown, KeyUp, Text, Screenshot, Quit } kind = Move;
  double at = 0;
  Vec2 pos;
  bool normalised = false;
  Key key = Key::None;
  // The text to type, or the file name when the step is a screenshot.
  std::string text;
  bool oneFrameLater = false;  // the release of a tap or key press
};

struct Script {
  std::deque<Step> steps;   // sorted by time
  std::vector<Step> nextFrame;
  // Negative means not started: the first ScriptedInputStep sets it, so time between loading and
  // that frame does not count.
  double start = -1;
  bool running = false;
  std::filesystem::path screenshots = ".";
};
Script& sc() {
  static Script s;
  return s;
}

Vec2 resolve(const Step& s) {
  // Resolved when the step runs, not when it loads, so fractions follow the current screen size:
  // (0.5, 0.5) at 1280x720 gives (640, 360).
  if (!s.normalised) return s.pos;
  return {s.pos.x * static_cast<float>(Screen::Width()), s.pos.y * static_cast<float>(Screen::Height())};
}

void run(const Step& s) {
  switch (s.kind) {
    case Step::Down: Input::InjectButton(0, true, resolve(s)); break;
    case Step::Move: Input::InjectMove(resolve(s)); break;
    case Step::Up: Input::InjectButton(0, false, resolve(s)); break;
    case Step::KeyDown: Input::InjectKey(s.key, true); break;
    case Step::KeyUp: Input::InjectKey(s.key, false); break;
    case Step::Text: Input::InjectText(s.text); break;
    case Step::Screenshot: FrameRenderer::RequestScreenshot(sc().screenshots / s.text); break;
    case Step::Quit: Loop::RequestQuit(); break;
  }
}

bool readPoint(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

}  // namespace

void ScriptedInputStep() {
  Script& s = sc();
  if (!s.running) return;
  // Releases put off by the previous frame go first. The list is cleared before the loop below
  // refills it, so new releases wait for the next frame.
  for (const Step& st : s.nextFrame) run(st);
  s.nextFrame.clear();
  if (s.start < 0) s.start = Clock::Time();
  // The small margin absorbs rounding in a summed clock: ten steps of 0.1 add up to
  // 0.9999999999999999, and a step at 1.0 should still run in that frame.
  double now = Clock::Time() - s.start + 1e-9;
  while (!s.steps.empty() && s.steps.front().at <= now) {
    // A copy, because pop_front destroys the element.
    Step st = s.steps.front();
    s.steps.pop_front();
    if (st.oneFrameLater) s.nextFrame.push_back(st);
    else run(st);
  }
  // The replay counts as running until the last put-off release has been injected.
  if (s.steps.empty() && s.nextFrame.empty()) s.running = false;
}

void ScriptedInputReset() {
  Script& s = sc();
  auto folder = s.screenshots;
  s = Script{};
  s.screenshots = folder;
}

bool ScriptedInput::LoadText(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Log::Error("INPUT: input script: " + why);
    return false;
  };
  // With exceptions off, bad JSON gives a discarded value, which is not an object and fails the
  // next check.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) return fail("expected {\"events\": [...]}");
  // Collected apart from the live script, so an error in any event leaves a replay under way
  // untouched.
  std::vector<Step> steps;
  int index = 0;
  for (const auto& e : j["events"]) {
    // Events are numbered from 0 in error messages.
    std::string where = "event " + std::to_string(index++);
    if (!e.is_object() || !e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0)
      return fail(where + ": needs \"at\" (seconds, not negative)");
    Step s;
    s.at = e["at"].get<double>();
    // Fills in the key and kind from a named field; a value that is not a string becomes an empty
    // name for the lookup.
    auto key = [&](const char* field, Step::Kind kind) {
      std::string name = e[field].is_string() ? e[field].get<std::string>() : "";
      if (!KeyFromName(name, s.key)) return false;
      s.kind = kind;
      return true;
    };
    if (e.contains("tap") || e.contains("tapN")) {
      s.normalised = e.contains("tapN");
      if (!readPoint(e[s.normalised ? "tapN" : "tap"], s.pos)) return fail(where + ": a tap needs [x, y]");
      // The press is pushed here; the same step, turned into its release, is pushed by the shared
      // push_back at the end of the loop. Keys below work the same way.
      s.kind = Step::Down;
      steps.push_back(s);
      s.kind = Step::Up;
      s.oneFrameLater = true;
    } else if (e.contains("down") || e.contains("move") || e.contains("up")) {
      const char* f = e.contains("down") ? "down" : e.contains("move") ? "move" : "up";
      if (!readPoint(e[f], s.pos)) return fail(where + ": \"" + f + "\" needs [x, y]");
      s.kind = e.contains("down") ? Step::Down : e.contains("move") ? Step::Move : Step::Up;
      s.normalised = JsonValue(e, "normalised", false);
    } else if (e.contains("key")) {
      if (!key("key", Step::KeyDown)) return fail(where + ": unknown key");
      steps.push_back(s);
      s.kind = Step::KeyUp;
      s.oneFrameLater = true;
    } else if (e.contains("keyDown")) {
      if (!key("keyDown", Step::KeyDown)) return fail(where + ": unknown key");
    } else if (e.contains("keyUp")) {
      if (!key("keyUp", Step::KeyUp)) return fail(where + ": unknown key");
    } else if (e.contains("text") && e["text"].is_string()) {
      s.kind = Step::Text;
      s.text = e["text"].get<std::string>();
    } else if (e.contains("screenshot") && e["screenshot"].is_string()) {
      std::string name = e["screenshot"].get<std::string>();
      // A plain file name: screenshots stay inside their folder.
      if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return fail(where + ": a screenshot needs a plain file name");
      s.kind = Step::Screenshot;
      s.text = name;
    } else if (e.contains("quit")) {
      s.kind = Step::Quit;
    } else {
      return fail(where + ": unknown event");
    }
    steps.push_back(s);
  }
  // Releases of taps and key presses carry their press's time and run one frame after it.
  Script& script = sc();
  ScriptedInputReset();
  // The sort must be stable: a press and its release have equal times, and the press has to stay
  // first.
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  for (auto& s : steps) script.steps.push_back(s);
  script.running = true;
  return true;
}

bool ScriptedInput::LoadFile(const std::filesystem::path& path, std::string* error) {
  auto text = Files::Read(path);
  if (!text) {
    if (error) *error = "cannot read " + path.string();
    Log::Error("INPUT: cannot read the input script " + path.string());
    return false;
  }
  return LoadText(*text, error);
}

bool ScriptedInput::IsRunning() { return sc().running; }
void ScriptedInput::Stop() { ScriptedInputReset(); }
void ScriptedInput::SetScreenshotFolder(std::filesystem::path folder) { sc().screenshots = std::move(folder); }

}  // namespace Engine
