/*
 * Writes and reads a recorded session as lines of JSON: a header object, then event arrays in
 * frame order, then an optional end object. HeaderLine, EventLine and EndLine each return one line
 * with its newline, to be written in that order. Read checks the file and its size and passes the
 * bytes to Parse, which feeds each line to readHeader or readEvent. Those helpers return an empty
 * string for success or the reason for refusal, and Parse adds the line number. Input is checked
 * for type and range before it is narrowed or stored, and the first fault ends the reading.
 */
#include "engine/app/SessionFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/crypto/Base64.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Bounds scroll steps as well as positions, on either side of zero.
constexpr float kMaxCoordinate = 1e6f;
constexpr int kMaxScreen = 16384;
// Counted in bytes, not characters.
constexpr std::size_t kMaxText = 1024;

// One table serves both directions: readEvent looks up the phase by name, phaseName the name by
// phase.
struct PhaseName {
  TouchPhase phase;
  const char* name;
};
constexpr PhaseName kPhases[] = {{TouchPhase::Began, "began"},
                                 {TouchPhase::Moved, "moved"},
                                 {TouchPhase::Stationary, "stationary"},
                                 {TouchPhase::Ended, "ended"},
                                 {TouchPhase::Cancelled, "cancelled"}};

// Nesting deeper than any line of the format is refused before the parser sees it.
bool shallow(std::string_view text, int maxDepth) {
  // The deepest legal line is the header: its object is 1, the state list 2 and a [path, base64]
  // entry 3.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      // Unbalanced closers can take this below zero; the function judges depth only and leaves
      // syntax to the parser.
      --depth;
    }
  }
  return true;
}

// The shortest decimal that reads back as the same float: 172.8, not 172.8000030517578.
double shortest(float v) {
  // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

Json keyValue(Key key) {
  const std::string name = KeyName(key);
  Key back = Key::None;
  // The name is written only if it leads back to this very key. A key without such a name is
  // written as its number, which readKey accepts as well.
  if (KeyFromName(name, back) && back == key) return name;
  return static_cast<int>(key);
}

bool readKey(const Json& j, Key& out) {
  if (j.is_string()) return KeyFromName(j.get<std::string>(), out);
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    // Compared in 64 bits before narrowing: 4294967297 is refused here instead of wrapping to key
    // 1.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<Key>(static_cast<int>(v));
    return true;
  }
  return false;
}

bool readCoordinate(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // The range is tested as a double, before the conversion to float.
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  out = static_cast<float>(v);
  return true;
}

bool readSize(const Json& w, const Json& h, int& width, int& height) {
  if (!w.is_number_integer() || !h.is_number_integer()) return false;
  const auto a = w.get<std::int64_t>(), b = h.get<std::int64_t>();
  // Both sides must be 1 to 16384; testing the 64-bit values first keeps a huge number from
  // wrapping into that range.
  if (a < 1 || b < 1 || a > kMaxScreen || b > kMaxScreen) return false;
  width = static_cast<int>(a);
  height = static_cast<int>(b);
  return true;
}

bool readFrame(const Json& j, std::uint64_t& out) {
  // A number too large for a signed 64-bit integer turns negative in this conversion and is
  // refused along with real negatives.
  if (!j.is_number_integer() || j.get<std::int64_t>() < 0) return false;
  out = j.get<std::uint64_t>();
  return out <= SessionFile::kMaxFrames;
}

// An event line; empty text when it is sound, else what is wrong.
std::string readEvent(const Json& j, SessionEvent& e) {
  if (!j.is_array() || j.size() < 2 || !j[1].is_string()) return "expected [frame, \"kind\", ...]";
  if (!readFrame(j[0], e.frame)) return "the frame is not a whole number from 0 to " + std::to_string(SessionFile::kMaxFrames);
  const std::string kind = j[1].get<std::string>();
  InputEvent& in = e.input;
  // Reads x at index at and y right after it, testing the length first so that no missing element
  // is touched. It ignores surplus elements, so each caller also checks the exact size.
  auto point = [&](std::size_t at) { return j.size() > at + 1 && readCoordinate(j[at], in.pos.x) && readCoordinate(j[at + 1], in.pos.y); };
  if (kind == "down" || kind == "up") {
    in.kind = InputEvent::Kind::Button;
    in.down = kind == "down";
    if (!point(2) || j.size() > 5) return "\"" + kind + "\" needs x and y (and the button)";
    // The button is optional: [12,"down",172.8,90.0] has four elements, and in.button then keeps
    // its default. EventLine leaves it out when it is 0.
    if (j.size() == 5) {
      if (!j[4].is_number_integer() || j[4].get<std::int64_t>() < 0 || j[4].get<std::int64_t>() > 2) return "the button is 0, 1 or 2";
      in.button = j[4].get<int>();
    }
  } else if (kind == "move") {
    in.kind = InputEvent::Kind::Move;
    if (!point(2) || j.size() != 4) return "\"move\" needs x and y";
  } else if (kind == "keydown" || kind == "keyup") {
    in.kind = InputEvent::Kind::Key;
    in.down = kind == "keydown";
    if (j.size() != 3 || !readKey(j[2], in.key)) return "\"" + kind + "\" needs a known key name or a key number";
  } else if (kind == "text") {
    in.kind = InputEvent::Kind::Text;
    if (j.size() != 3 || !j[2].is_string() || j[2].get<std::string>().size() > kMaxText) return "\"text\" needs a short text";
    in.text = j[2].get<std::string>();
  } else if (kind == "scroll") {
    in.kind = InputEvent::Kind::Scroll;
    if (j.size() != 3 || !readCoordinate(j[2], in.steps)) return "\"scroll\" needs a number of steps";
  } else if (kind == "touch") {
    in.kind = InputEvent::Kind::Finger;
    if (j.size() != 6 || !j[2].is_number_integer() || !j[3].is_string() || !point(4)) return "\"touch\" needs finger, phase, x and y";
    // The id is kept at 64 bits and not range-checked; it only has to be an integer.
    in.finger = j[2].get<std::int64_t>();
    const std::string phase = j[3].get<std::string>();
    bool known = false;
    for (const auto& p : kPhases)
      if (phase == p.name) {
        in.phase = p.phase;
        known = true;
      }
    if (!known) return "unknown touch phase \"" + phase + "\"";
  } else if (kind == "focuslost") {
    in.kind = InputEvent::Kind::FocusLost;
    if (j.size() != 2) return "\"focuslost\" takes nothing more";
  } else if (kind == "screen") {
    // Screen and scene events set the outer kind; the input branches above set only in.kind and
    // leave e.kind at its default.
    e.kind = SessionEvent::Kind::Screen;
    if (j.size() != 4 || !readSize(j[2], j[3], e.width, e.height)) return "\"screen\" needs a width and a height in pixels";
  } else if (kind == "scene") {
    e.kind = SessionEvent::Kind::Scene;
    if (j.size() != 3 || !j[2].is_string() || !SessionFile::IsSceneName(j[2].get<std::string>())) return "\"scene\" needs a scene name";
    e.scene = j[2].get<std::string>();
  } else {
    return "unknown kind \"" + kind + "\"";
  }
  return {};
}

// Fills h field by field and returns at the first fault, so h may be half filled on failure; Parse
// then drops it. Unknown extra fields are ignored.
std::string readHeader(const Json& j, SessionHeader& h) {
  if (!j.is_object() || !j.contains("kiv-session")) return "this is not a recorded session (no \"kiv-session\" header)";
  const Json& v = j["kiv-session"];
  if (!v.is_number_integer()) return "the format version is not a number";
  if (v.get<std::int64_t>() > SessionFile::kVersion)
    return "format version " + std::to_string(v.get<std::int64_t>()) + " was made by a newer app; this one reads version " +
           std::to_string(SessionFile::kVersion);
  if (v.get<std::int64_t>() < 1) return "unknown format version";
  // Gives null for an absent field, so that absence and a wrong type share one message. The
  // contains test is needed because operator[] on a const object must not be given a missing key.
  auto field = [&](const char* name) -> const Json* { return j.contains(name) ? &j[name] : nullptr; };
  const Json* app = field("app");
  if (!app || !app->is_string() || app->get<std::string>().size() > 64) return "\"app\" needs the app's version";
  h.app = app->get<std::string>();
  const Json* seed = field("seed");
  // The parser stores a whole number without a minus sign as unsigned, so -1 and 1.0 both fail
  // here while the full unsigned 64-bit range passes.
  if (!seed || !seed->is_number_unsigned()) return "\"seed\" needs a whole number, not negative";
  h.seed = seed->get<std::uint64_t>();
  const Json* step = field("step");
  // Written as negated comparisons so that a value that compares false with everything, such as
  // NaN, would be refused too.
  if (!step || !step->is_number() || !(step->get<double>() >= 1.0 / 1000) || !(step->get<double>() <= 1))
    return "\"step\" needs the fixed step in seconds (1/1000 to 1)";
  h.step = step->get<double>();
  const Json* scene = field("scene");
  if (!scene || !scene->is_string() || (!scene->get<std::string>().empty() && !SessionFile::IsSceneName(scene->get<std::string>())))
    return "\"scene\" needs a scene name (or \"\")";
  h.scene = scene->get<std::string>();
  const Json* screen = field("screen");
  if (!screen || !screen->is_array() || screen->size() != 2 || !readSize((*screen)[0], (*screen)[1], h.width, h.height))
    return "\"screen\" needs [width, height] in pixels";
  const Json* clock = field("clock");
  if (!clock || !clock->is_object() || !clock->contains("start") || !(*clock)["start"].is_number_integer() ||
      !clock->contains("utcOffset") || !(*clock)["utcOffset"].is_number_integer())
    return "\"clock\" needs {\"start\": seconds, \"utcOffset\": seconds}";
  h.clockStart = (*clock)["start"].get<std::int64_t>();
  const auto offset = (*clock)["utcOffset"].get<std::int64_t>();
  // Years 1970 to 9999; offsets of the world's time zones.
  if (h.clockStart < 0 || h.clockStart > 253402300799 || offset < -16 * 3600 || offset > 16 * 3600)
    return "\"clock\" is out of range";
  h.utcOffset = static_cast<int>(offset);
  const Json* network = field("network");
  if (!network || *network != "off") return "\"network\" must be \"off\" (sessions are recorded offline)";
  const Json* draw = field("draw");
  // The one optional field: without it h.drawEvery keeps its default. HeaderLine writes it every
  // time.
  if (draw) {
    if (!draw->is_number_integer() || draw->get<std::int64_t>() < 1 || draw->get<std::int64_t>() > 1000)
      return "\"draw\" needs a whole number from 1 to 1000";
    h.drawEvery = draw->get<int>();
  }
  const Json* state = field("state");
  if (!state || !state->is_array()) return "\"state\" needs a list of [path, base64]";
  if (state->size() > SessionFile::kMaxStateFiles)
    return "\"state\" has more than " + std::to_string(SessionFile::kMaxStateFiles) + " files";
  std::size_t total = 0;
  for (const Json& f : *state) {
    if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string()) return "a \"state\" entry needs [path, base64]";
    const std::string path = f[0].get<std::string>();
    if (!SessionFile::IsStatePath(path)) return "the state path \"" + path.substr(0, 80) + "\" is not a plain relative path";
    // A path cannot be both a file and a folder, so "a" clashes with "a/b" in either order. The
    // added slash keeps "a/b" and "a/bc" apart. Each path is compared with all those accepted
    // before it, which the file limit above keeps bounded.
    for (const auto& [other, bytes] : h.state)
      if (other == path || other.starts_with(path + "/") || path.starts_with(other + "/"))
        return "the state path \"" + path + "\" clashes with \"" + other + "\"";
    std::string bytes;
    try {
      bytes = Base64::Decode(f[1].get<std::string>());
    } catch (const std::exception&) {
      return "the state file \"" + path + "\" is not valid base64";
    }
    if (bytes.size() > SessionFile::kMaxStateFileBytes) return "the state file \"" + path + "\" is too large";
    // The limits apply to decoded bytes, not to the longer base64 text; the total is tested before
    // the entry is added to h.state.
    total += bytes.size();
    if (total > SessionFile::kMaxStateBytes) return "the saved state is too large";
    h.state.emplace_back(path, std::move(bytes));
  }
  return {};
}

std::string phaseName(TouchPhase phase) {
  for (const auto& p : kPhases)
    if (p.phase == phase) return p.name;
  // Reached only for a value that is not in the table.
  return "began";
}

}  // namespace

bool SessionFile::IsSceneName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // Explicit ASCII ranges, so the result does not depend on the locale. Dots and slashes are not
  // allowed in a scene name.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

bool SessionFile::IsStatePath(std::string_view path) {
  if (path.empty() || path.size() > 255) return false;
  std::size_t start = 0;
  int parts = 0;
  // The <= gives a trailing slash one more pass: for "a/", start becomes 2, equal to the size, and
  // the empty part is refused. For "a/b" the last part moves start to 4 and the loop ends. A
  // leading or doubled slash yields an empty part as well.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    // Refusing ".." and empty parts keeps the path relative and below its starting folder. At most
    // eight parts are allowed.
    if (part.empty() || part == "." || part == ".." || ++parts > 8) return false;
    for (char c : part)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
        return false;
    start = slash + 1;
  }
  return true;
}

std::string SessionFile::HeaderLine(const SessionHeader& h) {
  // ordered_json keeps keys in the order written here, so "kiv-session" opens the line; the plain
  // json type would sort them.
  nlohmann::ordered_json state = nlohmann::ordered_json::array();
  for (const auto& [path, bytes] : h.state) state.push_back({path, Base64::Encode(bytes)});
  // The library turns a braced list into an object when each entry is a pair starting with a
  // string, and into an array otherwise. So "clock" becomes an object, while "screen" becomes an
  // array such as [1280,720].
  nlohmann::ordered_json j = {{"kiv-session", kVersion},
            {"app", h.app},
            {"seed", h.seed},
            {"step", h.step},
            {"scene", h.scene},
            {"screen", {h.width, h.height}},
            {"clock", {{"start", h.clockStart}, {"utcOffset", h.utcOffset}}},
            {"network", "off"},
            {"draw", h.drawEvery},
            {"state", std::move(state)}};
  return j.dump() + "\n";
}

std::string SessionFile::EventLine(const SessionEvent& e) {
  // The inserts below append their items one by one to this array instead of nesting them: a
  // screen change at frame 120 gives [120,"screen",1280,720]. The order of items must match the
  // indexes used in readEvent.
  Json j = Json::array({e.frame});
  const InputEvent& in = e.input;
  switch (e.kind) {
    case SessionEvent::Kind::Screen: j.insert(j.end(), {"screen", e.width, e.height}); break;
    case SessionEvent::Kind::Scene: j.insert(j.end(), {"scene", e.scene}); break;
    case SessionEvent::Kind::Input:
      switch (in.kind) {
        case InputEvent::Kind::Button:
          j.insert(j.end(), {in.down ? "down" : "up", shortest(in.pos.x), shortest(in.pos.y)});
          if (in.button != 0) j.push_back(in.button);
          break;
        case InputEvent::Kind::Move: j.insert(j.end(), {"move", shortest(in.pos.x), shortest(in.pos.y)}); break;
        case InputEvent::Kind::Key: j.insert(j.end(), {in.down ? "keydown" : "keyup", keyValue(in.key)}); break;
        case InputEvent::Kind::Text: j.insert(j.end(), {"text", in.text.substr(0, kMaxText)}); break;
        case InputEvent::Kind::Scroll: j.insert(j.end(), {"scroll", shortest(in.steps)}); break;
        case InputEvent::Kind::Finger: j.insert(j.end(), {"touch", in.finger, phaseName(in.phase), shortest(in.pos.x), shortest(in.pos.y)}); break;
        case InputEvent::Kind::FocusLost: j.push_back("focuslost"); break;
      }
      break;
  }
  // Text the platform gave that is not valid UTF-8 is kept as replacement characters.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string SessionFile::EndLine(const SessionEnd& end) {
  // Gives a line like {"end":{"frame":600,"scene":"Menu"}}. Being an object, it can be told from
  // the event arrays. Parse requires a valid scene name here and does not take an empty one.
  return Json{{"end", {{"frame", end.frame}, {"scene", end.scene}}}}.dump() + "\n";
}

// Makes one pass over the text and sets error only when it returns nothing. A session without an
// end line is accepted, with s.end left unset.
std::optional<Session> SessionFile::Parse(std::string_view text, std::string& error) {
  Session s;
  std::size_t lineNo = 0, pos = 0;
  bool haveHeader = false;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (pos < text.size()) {
    // A last line without a newline runs to the end of the text; pos then passes the size and the
    // loop stops.
    const std::size_t nl = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are skipped after being counted, so the number in a message matches the one an
    // editor shows. They may also follow the end line.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (s.end) return fail("nothing may follow the end line");
    // The header is exempt because it carries the saved files as base64 and can be far longer than
    // an event.
    if (haveHeader && line.size() > kMaxEventLineBytes) return fail("the line is too long");
    if (!shallow(line, 3)) return fail("nested too deeply");
    // The false turns exceptions off: bad syntax comes back as a discarded value, tested next.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) return fail("not a JSON value");
    if (!haveHeader) {
      SessionHeader h;
      if (std::string why = readHeader(j, h); !why.empty()) return fail(why);
      s.header = std::move(h);
      haveHeader = true;
      continue;
    }
    if (j.is_object()) {
      // Past the header, an object can only be the end line, and "end" must be its sole key.
      if (!j.contains("end") || j.size() != 1 || !j["end"].is_object()) return fail("expected an event or the end line");
      const Json& e = j["end"];
      SessionEnd end;
      if (!e.contains("frame") || !readFrame(e["frame"], end.frame)) return fail("the end needs its frame");
      if (!e.contains("scene") || !e["scene"].is_string() || !IsSceneName(e["scene"].get<std::string>()))
        return fail("the end needs its scene");
      end.scene = e["scene"].get<std::string>();
      // An end in the same frame as the last event is allowed.
      if (!s.events.empty() && end.frame < s.events.back().frame) return fail("the end comes before the last event");
      s.end = std::move(end);
      continue;
    }
    if (s.events.size() >= kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " events");
    SessionEvent e;
    if (std::string why = readEvent(j, e); !why.empty()) return fail(why);
    // Equal frames are fine, so several events can share a frame and keep their file order.
    // Comparing with the last one alone is enough, since those before it are already in order.
    if (!s.events.empty() && e.frame < s.events.back().frame) return fail("the frames go backwards");
    s.events.push_back(std::move(e));
  }
  // Also reached when the text holds nothing but blank lines.
  if (!haveHeader) {
    error = "the file is empty";
    return std::nullopt;
  }
  return s;
}

std::optional<Session> SessionFile::Read(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  // Refuses missing paths, folders and devices. The error_code overload reports trouble as false
  // instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // Tested before opening, so an oversized file is never loaded. The shift by 20 turns bytes into
  // MiB for the message.
  if (ec || size > kMaxFileBytes) {
    error = path.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Detects a file that could not be opened. Copying an empty file sets the fail flag on text, not
  // on in, so it passes here and Parse reports it as empty.
  if (!in && !in.eof()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  const std::string bytes = text.str();
  // Checked again on the bytes really read, as the file may have grown since its size was taken.
  if (bytes.size() > kMaxFileBytes) {
    error = path.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return std::nullopt;
  }
  return Parse(bytes, error);
}

}  // namespace Engine
