/*
 * Checks how the logging front hands messages to its loggers: which loggers get an entry, with
 * which level and tags, and what happens when one of them fails. Entries come from KIVLogger calls
 * or are captured from the platform log, and go to the registered loggers. The recording loggers
 * replace only the final Write and keep one text line per entry, so a test can compare the exact
 * sequence. Recorders are registered before the message is sent, since they hold only what arrives
 * afterwards.
 */
#include <stdexcept>

#include "LoggingFixture.h"
#include "engine/log/Log.h"
#include "logging/CommonTags.h"
#include "logging/DefaultLogger.h"
#include "logging/FilteredLogger.h"
#include "logging/UnfilteredLogger.h"

using namespace KivUtils::Common::Logging;
using Engine::LogLevel;

namespace {

// Records what reaches it.
struct Recording {
  std::vector<std::string> lines;
  void Add(const char* level, const Tags& tags, const std::string& text) {
    std::string l = level;
    for (auto& t : tags) l += "[" + t + "]";
    lines.push_back(l + " " + text);
  }
};

// Only Write is replaced, so the tag rules of Base still decide whether an entry gets here.
template <typename Base>
class RecordingLogger : public Base {
 public:
  // Passes the arguments on to Base, so one wrapper fits both a base that takes tags and one that
  // takes none.
  template <typename... A>
  explicit RecordingLogger(A&&... a) : Base(std::forward<A>(a)...) {}
  Recording seen;

 protected:
  void Write(const LogEntry& e) override {
    // Indexed by the numeric value of LogKind, so the letters must keep the order of that enum:
    // error, exception, warning, info.
    static constexpr const char* kLetters[] = {"E", "X", "W", "I"};
    const char* letter = kLetters[static_cast<int>(e.kind)];
    // The kind decides which pointer is read: exception for exceptions, message for the others.
    seen.Add(letter, e.tags, e.kind == LogKind::Exception ? e.exception->FullText() : e.message->Text());
  }
};

class Unfiltered : public RecordingLogger<UnfilteredLogger> {};
class Filtered : public RecordingLogger<FilteredLogger> {
 public:
  explicit Filtered(Tags t) : RecordingLogger<FilteredLogger>(std::move(t)) {}
};

class Throwing : public Unfiltered {
 public:

 protected:
  void Write(const LogEntry& e) override {
    // Thrown before anything is recorded, and only for warnings; other kinds are recorded as
    // usual.
    if (e.kind == LogKind::Warning) throw std::runtime_error("disk on fire");
    Unfiltered::Write(e);
  }
};

}  // namespace

TEST_F(LoggingTest, TaggedWarningReachesPlatformLogOnceAndFileWithLevelTag) {
  KIVLogger::LogWarning("m", CommonTags::FILE_TAG);
  EXPECT_EQ(log.Count("[SAVE_FILE] m"), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "[SAVE_FILE] m"));
  std::string file = GeneralText();
  EXPECT_NE(file.find("][WARNING][SAVE_FILE] m\n"), std::string::npos) << file;
  // Not captured back from the platform log: one entry only.
  EXPECT_EQ(file.find("SAVE_FILE] m", file.find("SAVE_FILE] m") + 1), std::string::npos) << file;
}

TEST_F(LoggingTest, PlatformLogIsCapturedWithItsTypeAsTag) {
  KIVLogger::Init();
  Engine::Log::Error("direct error");
  Engine::Log::Warning("direct warning");
  Engine::Log::Info("direct info");
  Engine::Log::Exception("direct exception");
  std::string file = GeneralText();
  EXPECT_NE(file.find("][ERROR] direct error\n"), std::string::npos) << file;
  EXPECT_NE(file.find("][WARNING] direct warning\n"), std::string::npos);
  // Plain information carries no tag, so the text follows the time bracket without a blank,
  // whereas an exception carries two tags, ERROR and EXCEPTION.
  EXPECT_NE(file.find("]direct info\n"), std::string::npos);
  EXPECT_NE(file.find("][ERROR][EXCEPTION] direct exception\n"), std::string::npos);
  // Captured messages are not echoed to the platform log again.
  EXPECT_EQ(log.Count("direct error"), 1u);
}

TEST_F(LoggingTest, CapturedFromOtherThreadsToo) {
  KIVLogger::Init();
  // Joined before the file is read, so the entry has been logged by then.
  std::thread([] { Engine::Log::Warning("from a worker"); }).join();
  EXPECT_NE(GeneralText().find("][WARNING] from a worker\n"), std::string::npos);
}

TEST_F(LoggingTest, FilteredLoggersMatchTagsExactly) {
  // One common tag is enough, case matters, and a message without tags reaches no filtered logger.
  struct Case {
    Tags handled;
    TagList sent;
    bool reached;
  } cases[] = {
      {{"B"}, {"A", "B"}, true},
      {{"b"}, {"A", "B"}, false},
      {{"B"}, {}, false},
      {{"X", "A"}, {"A"}, true},
  };
  for (auto& c : cases) {
    auto f = std::make_shared<Filtered>(c.handled);
    KIVLogger::RegisterLogger(f);
    KIVLogger::Log("hello", c.sent);
    EXPECT_EQ(!f->seen.lines.empty(), c.reached) << c.handled.front();
    KIVLogger::RemoveLogger(f);
  }
  // Captured and direct messages are treated alike.
  auto f = std::make_shared<Filtered>(Tags{"WARNING"});
  KIVLogger::RegisterLogger(f);
  Engine::Log::Warning("captured");
  ASSERT_EQ(f->seen.lines.size(), 1u);
  // A captured message has its platform level as its tag, which is what the filter on "WARNING"
  // matches.
  EXPECT_EQ(f->seen.lines[0], "W[WARNING] captured");

  // A filter without tags is reported when it is constructed, but it does not throw.
  Filtered empty({});
  EXPECT_TRUE(log.Has(LogLevel::Error, "You created a FilteredLogger that can handle no tags!"));
}

TEST_F(LoggingTest, RegistrationRules) {
  KIVLogger::Init();
  // The second Init must add nothing: the default logger and the file logger stay the only two, in
  // this order.
  KIVLogger::Init();
  auto loggers = KIVLogger::RegisteredLoggers();
  ASSERT_EQ(loggers.size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<DefaultLogger>(loggers[0]));
  EXPECT_EQ(loggers[1], KIVLogger::GetFileLogger());

  auto u = std::make_shared<Unfiltered>();
  KIVLogger::RegisterLogger(u);
  KIVLogger::RegisterLogger(u);
  EXPECT_EQ(KIVLogger::RegisteredLoggers().size(), 3u);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Logger already registered"));

  KIVLogger::RemoveLogger(u);
  KIVLogger::RemoveLogger(u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Logger not registered"));
  // Null is a caller's error and throws, while an unknown logger only gives a warning.
  EXPECT_THROW(KIVLogger::RemoveLogger(nullptr), std::invalid_argument);

  KIVLogger::RemoveLogger<DefaultLogger>();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Removing default logger"));
  // The recorder is already gone, so only the file logger is left.
  EXPECT_EQ(KIVLogger::RegisteredLoggers().size(), 1u);
}

TEST_F(LoggingTest, UnfilteredLoggerSeesEveryLevelInOrder) {
  auto u = std::make_shared<Unfiltered>();
  KIVLogger::RegisterLogger(u);
  KIVLogger::LogError("e", {"A", "B"});
  KIVLogger::LogException(std::runtime_error("boom"), "T");
  KIVLogger::Log(nullptr);
  Engine::Log::Error("captured");
  // A direct LogError shows only the caller's tags here, while the captured error shows ERROR as
  // its tag. A null message becomes the text "null".
  EXPECT_EQ(u->seen.lines, (std::vector<std::string>{"E[A][B] e", "X[T] std::runtime_error: boom", "I null", "E[ERROR] captured"}));
}

TEST_F(LoggingTest, FailingLoggerDoesNotFailTheCallNorStopTheOthers) {
  auto bad = std::make_shared<Throwing>();
  auto good = std::make_shared<Unfiltered>();
  // Registered ahead of the good logger, so the good one gets its entries only if the exception is
  // caught for each logger separately.
  KIVLogger::RegisterLogger(bad);
  KIVLogger::RegisterLogger(good);
  // The front reports a failing logger on the error stream, so the capture spans both calls to
  // show that the second failure adds no report.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(KIVLogger::LogWarning("one"));
  EXPECT_NO_THROW(KIVLogger::LogWarning("two"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(good->seen.lines.size(), 2u);
  // Reported once, however often it fails.
  EXPECT_NE(err.find("disk on fire"), std::string::npos);
  EXPECT_EQ(err.find("disk on fire", err.find("disk on fire") + 1), std::string::npos);
}

TEST(AbstractLogger, WriteTagJoinsTagsInBrackets) {
  Unfiltered u;
  EXPECT_EQ(u.WriteTag({"SAVE_FILE", "CRITICAL"}, "m"), "[SAVE_FILE][CRITICAL] m");
  EXPECT_EQ(u.WriteTag({"lower"}, "m"), "[lower] m");
  EXPECT_EQ(u.WriteTag({}, "m"), "m");
  EXPECT_EQ(u.WriteTag({}, nullptr), "null");
  EXPECT_EQ(u.WriteTag({}, 0.5), "0.5");
}

// Found by fuzzing: the front used to be destroyed at exit after the platform log it listens to.
TEST_F(LoggingTest, ProcessExitsCleanlyWithTheFrontRunning) {
  // The statement runs in a child process. std::exit destroys static objects there, so a crash in
  // their teardown would show as a signal or another exit code instead of 0.
  EXPECT_EXIT(
      {
        KIVLogger::LogWarning("still running at exit");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
