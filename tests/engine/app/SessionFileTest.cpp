/*
 * Checks the text format of recorded sessions: a header line, one line for each event and an
 * optional end line. Sessions are built in memory, written with the line functions and parsed
 * back, while a table of damaged texts checks that the parser refuses them and says where and why.
 * The valid sample header is the base for both, so a damaged case differs from a good file in one
 * place. The last test covers the session clock, which changes process-wide state and has to put
 * it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "engine/app/SessionFile.h"
#include "engine/app/Sessions.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Values are picked to differ from likely defaults and to strain the format: a seed too large for
// a signed 64-bit number or an exact double, and an offset west of UTC. step is left alone, so the
// round trip covers its default.
SessionHeader sampleHeader() {
  SessionHeader h;
  h.app = "1.2.3";
  h.seed = 18446744073709551557ull;  // the full range of a seed survives
  h.scene = "cap1game1";
  h.width = 1920;
  h.height = 1080;
  h.clockStart = 1766613295;
  h.utcOffset = -5 * 3600;
  h.drawEvery = 10;
  // The length 9 is needed: without it the string would end at the leading zero byte. That byte
  // and \xff are not plain text, so the state has to travel encoded.
  h.state = {{"preferences.json", "{\"a\":1}"}, {"saves/default.sav", std::string("\0\x01\xff bytes", 9)}};
  return h;
}

// Leaves kind at its default, which stands for input; the screen and scene events set theirs
// themselves.
SessionEvent input(std::uint64_t frame, InputEvent in) {
  SessionEvent e;
  e.frame = frame;
  e.input = std::move(in);
  return e;
}

// Every kind of line comes back as it was written.
TEST(SessionFile, EveryLineReadsBackAsWritten) {
  std::vector<SessionEvent> events;
  // fill sets only the fields its kind uses. The comparison at the end looks at all of the input
  // fields, so a line must also bring back the defaults of those it leaves out. Frames must be
  // added in rising order, as the parser refuses a step back; equal ones, like the two at frame 1,
  // are fine.
  auto add = [&](std::uint64_t frame, InputEvent::Kind kind, auto&& fill) {
    InputEvent in;
    in.kind = kind;
    fill(in);
    events.push_back(input(frame, in));
  };
  add(0, InputEvent::Kind::Button, [](InputEvent& e) { e.down = true, e.pos = {640.25f, 360.5f}; });
  add(1, InputEvent::Kind::Button, [](InputEvent& e) { e.button = 1, e.pos = {1, 2}; });
  // Neither number is exact in binary, and the check is for equality, so the line must carry
  // enough digits to restore the same float.
  add(1, InputEvent::Kind::Move, [](InputEvent& e) { e.pos = {0.1f, 719.9f}; });
  add(2, InputEvent::Kind::Key, [](InputEvent& e) { e.down = true, e.key = Key::Escape; });
  add(3, InputEvent::Kind::Key, [](InputEvent& e) { e.key = static_cast<Key>(0x40000123); });
  add(4, InputEvent::Kind::Text, [](InputEvent& e) { e.text = "ăîș 12"; });
  add(5, InputEvent::Kind::Scroll, [](InputEvent& e) { e.steps = -1.5f; });
  add(6, InputEvent::Kind::Finger, [](InputEvent& e) { e.pos = {3, 4}, e.finger = 11, e.phase = TouchPhase::Cancelled; });
  add(7, InputEvent::Kind::FocusLost, [](InputEvent&) {});
  SessionEvent screen;
  screen.kind = SessionEvent::Kind::Screen;
  screen.frame = 8;
  screen.width = 800;
  screen.height = 600;
  events.push_back(screen);
  SessionEvent scene;
  scene.kind = SessionEvent::Kind::Scene;
  scene.frame = 9;
  scene.scene = "Interface_Capitol";
  events.push_back(scene);

  std::string text = SessionFile::HeaderLine(sampleHeader());
  for (const auto& e : events) text += SessionFile::EventLine(e);
  // The end frame may not lie before the last event, which is at frame 9 here.
  text += SessionFile::EndLine({120, "cap1game2"});

  std::string error;
  auto s = SessionFile::Parse(text, error);
  ASSERT_TRUE(s) << error;
  const SessionHeader h = sampleHeader();
  EXPECT_EQ(s->header.app, h.app);
  EXPECT_EQ(s->header.seed, h.seed);
  EXPECT_EQ(s->header.step, h.step);
  EXPECT_EQ(s->header.scene, h.scene);
  EXPECT_EQ(s->header.width, h.width);
  EXPECT_EQ(s->header.height, h.height);
  EXPECT_EQ(s->header.clockStart, h.clockStart);
  EXPECT_EQ(s->header.utcOffset, h.utcOffset);
  EXPECT_EQ(s->header.drawEvery, h.drawEvery);
  EXPECT_EQ(s->header.state, h.state);
  ASSERT_EQ(s->events.size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const SessionEvent &a = s->events[i], &b = events[i];
    // Names the event in the failure message, since the checks below are shared by all of them.
    SCOPED_TRACE(SessionFile::EventLine(b));
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.input.kind, b.input.kind);
    EXPECT_EQ(a.input.button, b.input.button);
    EXPECT_EQ(a.input.down, b.input.down);
    EXPECT_EQ(a.input.pos.x, b.input.pos.x);
    EXPECT_EQ(a.input.pos.y, b.input.pos.y);
    EXPECT_EQ(a.input.key, b.input.key);
    EXPECT_EQ(a.input.text, b.input.text);
    EXPECT_EQ(a.input.steps, b.input.steps);
    EXPECT_EQ(a.input.finger, b.input.finger);
    EXPECT_EQ(a.input.phase, b.input.phase);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.scene, b.scene);
  }
  ASSERT_TRUE(s->end);
  EXPECT_EQ(s->end->frame, 120u);
  EXPECT_EQ(s->end->scene, "cap1game2");
}

TEST(SessionFile, ASessionCutShortHasNoEnd) {
  std::string error;
  // The last line lacks its closing bracket and so is no JSON. The whole text is refused, although
  // the event before it is complete.
  auto s = SessionFile::Parse(SessionFile::HeaderLine(sampleHeader()) + "[3,\"move\",1,2]\n[4,\"move\",1", error);
  EXPECT_FALSE(s) << "a torn last line is refused, not guessed at";
  s = SessionFile::Parse(SessionFile::HeaderLine(sampleHeader()) + "[3,\"move\",1,2]\n", error);
  ASSERT_TRUE(s) << error;
  // Without an end line the session is still valid; end is simply empty, and callers have to check
  // it before use.
  EXPECT_FALSE(s->end);
  EXPECT_EQ(s->events.size(), 1u);
}

// Changes one field of a valid header, so that nothing else can cause the refusal. A null value
// removes the field, which means a field holding null cannot be made this way. dump() writes no
// line break, hence the one added.
std::string headerWith(const char* field, const Json& value) {
  Json h = Json::parse(SessionFile::HeaderLine(sampleHeader()));
  if (value.is_null()) h.erase(field);
  else h[field] = value;
  return h.dump() + "\n";
}

// One row of the table below. name becomes part of the test's name, so it may hold only letters
// and digits, and it must be unique. error is matched as a substring, which leaves the rest of the
// message free to change.
struct Malformed {
  const char* name;
  std::string text;
  const char* error;  // a part of the message
};

class MalformedSession : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedSession, IsRefusedWithTheLineAndTheFault) {
  std::string error;
  EXPECT_FALSE(SessionFile::Parse(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

const std::string kHeader = SessionFile::HeaderLine(sampleHeader());

// The rows go from the file as a whole over header fields and state paths to single events and
// their order. Some faults are less plain: an offset of 90000 s is 25 hours, "a" and "a/b" clash
// because "a" would be both file and folder, and LongLine is a valid event padded with 5000
// spaces, so only its length is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSession,
    ::testing::Values(
        Malformed{"Empty", "\n\n", "the file is empty"},
        Malformed{"NotJson", "hello\n", "line 1: not a JSON value"},
        Malformed{"NoHeader", "{\"events\":[]}\n", "line 1: this is not a recorded session"},
        Malformed{"NewerFormat", headerWith("kiv-session", 2), "made by a newer app"},
        Malformed{"NetworkOn", headerWith("network", "on"), "\"network\" must be \"off\""},
        Malformed{"NoSeed", headerWith("seed", nullptr), "\"seed\""},
        Malformed{"NegativeSeed", headerWith("seed", -1), "\"seed\""},
        Malformed{"ZeroStep", headerWith("step", 0), "\"step\""},
        Malformed{"HugeScreen", headerWith("screen", Json::array({100000, 720})), "\"screen\""},
        Malformed{"SceneWithAPath", headerWith("scene", "../../etc/passwd"), "\"scene\""},
        Malformed{"ClockOutOfRange", headerWith("clock", {{"start", 1}, {"utcOffset", 90000}}), "\"clock\""},
        Malformed{"StateLeavesTheFolder", headerWith("state", Json::array({Json::array({"../x", ""})})), "not a plain relative path"},
        Malformed{"StateAbsolute", headerWith("state", Json::array({Json::array({"/etc/passwd", ""})})), "not a plain relative path"},
        Malformed{"StateNotBase64", headerWith("state", Json::array({Json::array({"a.sav", "%%%"})})), "not valid base64"},
        Malformed{"StateClash", headerWith("state", Json::array({Json::array({"a", ""}), Json::array({"a/b", ""})})), "clashes"},
        Malformed{"DeepNesting", "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}\n", "line 1: nested too deeply"},
        Malformed{"LongLine", kHeader + "[1,\"move\",1," + std::string(5000, ' ') + "2]\n", "line 2: the line is too long"},
        Malformed{"NestedEvent", kHeader + "[[[[1]]]]\n", "line 2: nested too deeply"},
        Malformed{"UnknownKind", kHeader + "[1,\"jump\"]\n", "line 2: unknown kind \"jump\""},
        Malformed{"TapWithoutPoint", kHeader + "[1,\"down\",5]\n", "line 2: \"down\" needs x and y"},
        Malformed{"FarPoint", kHeader + "[1,\"move\",1e30,5]\n", "\"move\" needs x and y"},
        Malformed{"BadButton", kHeader + "[1,\"up\",1,2,7]\n", "the button is 0, 1 or 2"},
        Malformed{"UnknownKey", kHeader + "[1,\"keydown\",\"NoSuchKey\"]\n", "a known key name"},
        Malformed{"UnknownPhase", kHeader + "[1,\"touch\",1,\"wobbled\",1,2]\n", "unknown touch phase"},
        Malformed{"FractionalFrame", kHeader + "[1.5,\"move\",1,2]\n", "the frame is not a whole number"},
        Malformed{"EndlessFrame", kHeader + "[99999999999,\"move\",1,2]\n", "the frame is not a whole number"},
        Malformed{"FramesGoBack", kHeader + "[5,\"move\",1,2]\n[4,\"move\",1,2]\n", "line 3: the frames go backwards"},
        Malformed{"LongText", kHeader + "[1,\"text\",\"" + std::string(2000, 'a') + "\"]\n", "\"text\" needs a short text"},
        Malformed{"BadSceneLine", kHeader + "[1,\"scene\",\"a/b\"]\n", "\"scene\" needs a scene name"},
        Malformed{"EndBeforeLastEvent", kHeader + "[9,\"move\",1,2]\n{\"end\":{\"frame\":3,\"scene\":\"x\"}}\n",
                  "the end comes before the last event"},
        Malformed{"AfterTheEnd", kHeader + "{\"end\":{\"frame\":3,\"scene\":\"x\"}}\n[4,\"move\",1,2]\n",
                  "line 3: nothing may follow the end line"}),
    [](const ::testing::TestParamInfo<Malformed>& p) { return std::string(p.param.name); });

TEST(SessionFile, AFileTooLargeIsRefusedUnread) {
  Testing::TempFolder dir;
  const auto big = dir.Path() / "big.session";
  // The unnamed stream is closed at the end of this statement, so the header is on disk before the
  // file is resized.
  std::ofstream(big) << kHeader;
  std::filesystem::resize_file(big, SessionFile::kMaxFileBytes + 1);  // sparse: nothing is written
  std::string error;
  EXPECT_FALSE(SessionFile::Read(big, error));
  EXPECT_NE(error.find("is larger than 64 MiB"), std::string::npos) << error;
  // The same error string is passed again, so the call has to replace the old message.
  EXPECT_FALSE(SessionFile::Read(dir.Path() / "missing.session", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The dates a session shows come from its file, whatever the machine's clock and time zone say:
// the recorded start second and offset from UTC, moved on by the game's unscaled time.
TEST(SessionClock, LocalTimeFollowsTheRecordedStartAndOffset) {
  const char* tz = std::getenv("TZ");
  // A copy, because setenv may invalidate the pointer from getenv. Afterwards tz only tells
  // whether the variable was set at all.
  const std::string saved = tz ? tz : "";
  Clock::Reset();
  Clock::SetFixedStep(1.0 / 60.0);
  SessionState::UseClock(1772407800, 3600);  // 23:30 UTC on 1 March 2026, recorded an hour east
  // 125 steps of 1/60 s make about 2.08 s, which counts as 2 whole seconds. The few steps beyond
  // 120 keep rounding in the sum from leaving it just under 2.
  for (int i = 0; i < 125; ++i) Clock::Advance(0);
  const std::time_t now = SessionState::Now();
  EXPECT_EQ(now, 1772407800 + 2);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(local.tm_mday, 2) << "already the next day where it was recorded";
  EXPECT_EQ(local.tm_hour, 0);
  EXPECT_EQ(local.tm_min, 30);
  EXPECT_EQ(SessionState::UtcOffset(now), 3600);
  // Time zone and clock belong to the whole process, so later tests would inherit them. tzset
  // makes the C library take up the restored TZ.
  if (tz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  Clock::SetFixedStep(0);
  Clock::Reset();
}

}  // namespace
}  // namespace Engine
