/*
 * Checks what ends up in the log files: the form of an entry, how many files stay, the size limit,
 * which tags go to which file, failing writes and writing from several threads. Messages enter
 * through KIVLogger or the platform log and reach the file logger, which passes them to the
 * general writer and to the registered tag writers; the tests then read the files back from the
 * fixture's folder. A tag writer's tags are static, so the tests fill them before they register
 * the writer type.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <set>
#include <thread>

#include "LoggingFixture.h"
#include "engine/log/Log.h"
#include "logging/DefaultFileWriter.h"
#include "logging/FileLogger.h"

using namespace KivUtils::Common::Logging;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// A writer for chosen tags, in the same folder as the general file.
template <int N>
class TagWriter : public LogFileWriter {
 public:
  // RegisterWriter takes only a type, so a test cannot hand tags to the instance and sets them
  // here. Each N has its own set, which keeps differently numbered writers apart, while a class
  // derived from TagWriter<N> shares the set of its base.
  static inline std::set<std::string> tags;
  // While this constructor runs, virtual calls do not reach a class derived from TagWriter. An
  // override there, such as Capped's limit, takes effect only after CreateFile has returned.
  TagWriter() : LogFileWriter("TAGS" + std::to_string(N)) { CreateFile(); }
  std::optional<std::set<std::string>> HandledTags() const override { return tags; }
  bool GuardFileCount() const override { return false; }
  int MaxFileCount() const override { return 3; }
  std::string FolderPath() const override { return GetDefaultLogFolder(); }
};

class NoTagsWriter : public TagWriter<9> {
 public:
  // No value at all is different from an empty set, and RegisterWriter refuses a writer that
  // returns it.
  std::optional<std::set<std::string>> HandledTags() const override { return std::nullopt; }
};

// Its file sits on a full disk: every write fails.
class FullDiskWriter : public TagWriter<8> {
 public:
  // The base constructor has already opened a real file, so its descriptor is closed before it is
  // replaced. Opening /dev/full succeeds and only writing to it fails, so the error shows at the
  // first entry.
  FullDiskWriter() {
    ::close(Writer);
    Writer = ::open("/dev/full", O_WRONLY);
  }
};

void touch(const fs::path& p, int ageSeconds) {
  // The temporary stream is closed at the end of this statement. The time must be set after that,
  // or flushing the text would overwrite it.
  std::ofstream(p) << "old";
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search moves on by one character after a hit, so overlapping hits count too.
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(LoggingTest, EntryHasTimeTagsMessageAndCallerStack) {
  KIVLogger::LogError("broken", "save_file");
  std::string file = GeneralText();
  std::smatch m;
  // The tag is passed as "save_file" and stands in upper case in the file.
  ASSERT_TRUE(std::regex_search(file, m, std::regex(R"(^\[\d\d-\d\d-\d\d\]\[ERROR\]\[SAVE_FILE\] broken\n)"))) << file;
  // The stack names this test but none of the logging subsystem's own frames.
  EXPECT_NE(file.find("EntryHasTimeTagsMessageAndCallerStack"), std::string::npos) << file;
  EXPECT_EQ(file.find("\nat KivUtils::Common::Logging"), std::string::npos) << file;
  EXPECT_EQ(file.find("CallStack"), std::string::npos) << file;
  // An empty line ends each entry; the thread test below splits the file by it.
  EXPECT_TRUE(file.ends_with("\n\n"));
  // Through the logger front and through the platform log alike, the stack starts at the caller:
  // no logging frame, and no callable wrapper of the logging path, comes before it.
  Engine::Log::Warning("from the platform log");
  file = GeneralText();
  for (const char* message : {"broken\n", "from the platform log\n"}) {
    const auto at = file.find(message);
    ASSERT_NE(at, std::string::npos) << message;
    // Cuts out the one line that follows the message, from the end of the message up to the next
    // line break, which is the top of the stack.
    const auto first = file.substr(at + std::string(message).size(), file.find('\n', at + std::string(message).size()) - at - std::string(message).size());
    EXPECT_NE(first.find("EntryHasTimeTagsMessageAndCallerStack"), std::string::npos) << message << " begins its stack at: " << first;
  }
  EXPECT_EQ(fs::path(KIVLogger::GetFileLogger()->GetDefaultFileWriter()->FullFilePath()).parent_path(), folders.Data());
}

// "GENERAL_dd-MM-yyyy-HH-mm-ss[_n].log"
std::string general(int year, int second, int n = 0) {
  // Only year, second and number vary: general(2026, 3, 2) gives
  // "GENERAL_01-06-2026-10-00-03_2.log", and n = 0 leaves out the suffix.
  char buf[64];
  std::snprintf(buf, sizeof buf, "GENERAL_01-06-%04d-10-00-%02d", year, second);
  return std::string(buf) + (n ? "_" + std::to_string(n) : "") + ".log";
}

// The count guard orders the general files by the date and number in their names and counts only
// names of its own pattern; file times (copies, restores, a clock set back) do not decide.
TEST_F(LoggingTest, FileCountGuardKeepsTenByTheNamesOwnDates) {
  struct File {
    std::string name;
    int ageSeconds;  // negative: a file time ahead of now
  };
  struct Case {
    const char* what;
    std::vector<File> existing;
    // Names from existing that must be gone after the start; the others in existing must still be
    // there.
    std::set<std::string> removed;
  };
  std::vector<Case> cases;
  {
    // The file of the new run counts as well, so ten existing ones make eleven and one has to go.
    // Ages rise with i, so name 0 has the oldest date but the newest file time.
    Case c{"ten: the oldest name goes, though its file time is the newest", {}, {general(2026, 0)}};
    for (int i = 0; i < 10; ++i) c.existing.push_back({general(2026, i), i});
    cases.push_back(c);
  }
  {
    // Twelve and the new file make thirteen, three over the limit of ten.
    Case c{"twelve: the three oldest go", {}, {general(2026, 0), general(2026, 1), general(2026, 2)}};
    for (int i = 0; i < 12; ++i) c.existing.push_back({general(2026, i), i});
    cases.push_back(c);
  }
  {
    // Nine runs before the clock was set back, then one after: that last run's file stays.
    Case c{"clock set back", {{general(2020, 0), 60}}, {general(2099, 0)}};
    // With the 2020 file and the new one this makes eleven. The names of 2099 lie ahead of the
    // clock, and the first of them goes, not the 2020 file. The negative ages put the file times
    // ahead of now too.
    for (int i = 0; i < 9; ++i) c.existing.push_back({general(2099, i), -1000 + i});
    cases.push_back(c);
  }
  {
    // Same second: the plain name first, then the numbers as numbers (2 before 10).
    Case c{"numbered names", {{general(2026, 0), 0}, {general(2026, 0, 1), 0}, {general(2026, 0, 2), 0},
                              {general(2026, 0, 10), 0}},
           {general(2026, 0), general(2026, 0, 1), general(2026, 0, 2)}};
    // Four names in second 0 and eight later ones make twelve, thirteen with the new file, so
    // three go. Compared as text, "_10" would come before "_2" and be removed in its place.
    for (int i = 1; i <= 8; ++i) c.existing.push_back({general(2026, i), 0});
    cases.push_back(c);
  }
  {
    Case c{"other names are not counted and not touched", {}, {}};
    // Nine files and the new one just meet the limit of ten, so counting even one of the foreign
    // names would cause a removal.
    for (int i = 0; i < 9; ++i) c.existing.push_back({general(2026, i), 100});
    // Near misses of the pattern: text before or after it, another case, a day of 32, a one-digit
    // day, the number 0. They are older than the nine real files, so a guard going by file time
    // would pick them first.
    for (const char* foreign :
         {"xGENERALy.log", "OLDGENERALX.log", "GENERAL_old.log", "GENERAL.txt", "GENERALS_01-06-2020-10-00-00.log",
          "GENERAL_01-06-2020-10-00-00.log.bak", "GENERAL_01-06-2020-10-00-00_x.log", "GENERAL_01-06-2020-10-00-00_0.log",
          "GENERAL_32-06-2020-10-00-00.log", "general_01-06-2020-10-00-00.log", "GENERAL_1-06-2020-10-00-00.log"})
      c.existing.push_back({foreign, 5000});
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the front is shut down before its folder is emptied, and the old files
    // are laid out before Init, because starting the front is what runs the guard.
    KIVLogger::Shutdown();
    for (auto& e : fs::directory_iterator(folders.Data())) fs::remove(e.path());
    for (const File& f : c.existing) touch(folders.Data() / f.name, f.ageSeconds);
    KIVLogger::Init();
    for (const File& f : c.existing)
      EXPECT_EQ(fs::exists(folders.Data() / f.name), c.removed.count(f.name) == 0) << f.name;
    const std::string mine = fs::path(KIVLogger::GetFileLogger()->GetDefaultFileWriter()->FullFilePath()).filename().string();
    EXPECT_TRUE(std::regex_match(mine, std::regex(R"(GENERAL_\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d(_\d+)?\.log)"))) << mine;
  }
}

// A file that reaches its size limit ends with one line saying so and takes nothing more; the
// next run starts a new file.
TEST_F(LoggingTest, ALogFileStopsAtItsSizeLimitWithOneClosingLine) {
  class Capped : public TagWriter<6> {
   public:
    std::uintmax_t MaxFileBytes() const override { return 4096; }
  };
  TagWriter<6>::tags = {"BIG"};
  auto fl = KIVLogger::GetFileLogger();
  ASSERT_TRUE(fl->RegisterWriter<Capped>());
  const std::string payload(300, 'y');
  // A hundred entries with 300 characters of payload come to more than 30000 bytes, far past the
  // limit of 4096.
  for (int i = 0; i < 100; ++i) KIVLogger::Log("entry " + std::to_string(i) + " " + payload, "BIG");
  const auto files = LogFiles("TAGS6");
  ASSERT_EQ(files.size(), 1u);
  const std::string text = Read(files[0]);
  const std::string closing = "[WARNING] Log file size limit of 4096 bytes reached, later entries of this run are not written (TAGS6)\n\n";
  EXPECT_TRUE(text.ends_with(closing)) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  EXPECT_EQ(count(text, "size limit"), 1u);
  // The slack of 16 bytes is smaller than one payload, so no entry may run past the limit by its
  // full text.
  EXPECT_LE(text.size(), 4096 + closing.size() + 16);
  EXPECT_NE(text.find("] entry 0 "), std::string::npos);
  EXPECT_EQ(text.find("] entry 99 "), std::string::npos);
  EXPECT_EQ(log.Count("Log file size limit reached"), 1u);
  // The general file has its own limit and keeps taking everything.
  EXPECT_NE(GeneralText().find("] entry 99 "), std::string::npos);
}

TEST_F(LoggingTest, TwoStartsInOneSecondGetNumberedNames) {
  // Names are only exact to the second, so the two writers collide only if both start within the
  // same one; five tries make a miss unlikely.
  for (int attempt = 0; attempt < 5; ++attempt) {
    DefaultFileWriter a, b;
    auto pa = fs::path(a.FullFilePath()).filename().string(), pb = fs::path(b.FullFilePath()).filename().string();
    // Both names are compared without ".log", and pb is cut to the length of pa so that its "_1"
    // does not count as a difference.
    if (pa.substr(0, pa.size() - 4) != pb.substr(0, pa.size() - 4)) {
      // A second boundary fell between them: clear both names, or the next try meets them.
      fs::remove(a.FullFilePath());
      fs::remove(b.FullFilePath());
      continue;
    }
    EXPECT_EQ(pb, pa.substr(0, pa.size() - 4) + "_1.log");
    return;
  }
  FAIL() << "never two writers within one second";
}

TEST_F(LoggingTest, TagWritersReceiveTheirTagsOnce) {
  // Writers 1 and 3 differ only in the case of their tag, which shows that tags are matched by
  // exact spelling.
  TagWriter<1>::tags = {"SAVE_FILE"};
  TagWriter<2>::tags = {"ERROR", "SAVE_FILE"};
  TagWriter<3>::tags = {"save_file"};
  auto fl = KIVLogger::GetFileLogger();
  EXPECT_TRUE(fl->RegisterWriter<TagWriter<1>>());
  EXPECT_TRUE(fl->RegisterWriter<TagWriter<2>>());
  EXPECT_TRUE(fl->RegisterWriter<TagWriter<3>>());
  EXPECT_FALSE(fl->RegisterWriter<TagWriter<1>>());
  // Has to come before the attempt with DefaultFileWriter, whose error text contains "registered"
  // itself.
  EXPECT_FALSE(log.Contains("registered")) << "a second writer of a type is refused silently";
  EXPECT_FALSE(fl->RegisterWriter<DefaultFileWriter>());
  EXPECT_TRUE(log.Has(LogLevel::Error, "DefaultFileWriter cannot be registered"));
  EXPECT_FALSE(fl->RegisterWriter<NoTagsWriter>());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Custom file writers must have non null HandledTags"));

  // The level counts as a tag for the file writers, so this entry matches writer 2 through both
  // ERROR and SAVE_FILE.
  KIVLogger::LogError("upper", "SAVE_FILE");
  KIVLogger::LogWarning("lower", "save_file");
  std::string general = GeneralText(), t1 = Read(LogFiles("TAGS1").at(0)), t2 = Read(LogFiles("TAGS2").at(0)),
              t3 = Read(LogFiles("TAGS3").at(0));
  EXPECT_EQ(count(general, "][ERROR][SAVE_FILE] upper\n"), 1u);
  EXPECT_EQ(count(general, "][WARNING][SAVE_FILE] lower\n"), 1u);
  EXPECT_EQ(count(t1, "] upper\n"), 1u);
  EXPECT_EQ(count(t1, "] lower\n"), 0u);
  EXPECT_EQ(count(t2, "] upper\n"), 1u) << "matched by two tags, written once";
  EXPECT_EQ(count(t3, "] upper\n"), 0u);
  // Matching uses the tag as it was sent, "save_file", although the file shows it in upper case.
  EXPECT_EQ(count(t3, "][WARNING][SAVE_FILE] lower\n"), 1u);

  EXPECT_TRUE(KIVLogger::RemoveFileWriter<TagWriter<2>>());
  EXPECT_FALSE(KIVLogger::RemoveFileWriter<TagWriter<2>>());
  EXPECT_TRUE(log.Has(LogLevel::Error, "File writer not registered"));
  EXPECT_FALSE(fl->RemoveWriter<DefaultFileWriter>());
}

TEST_F(LoggingTest, WriteErrorTurnsTheWriterOffWithOneWarning) {
  TagWriter<8>::tags = {"DISK"};
  auto fl = KIVLogger::GetFileLogger();
  ASSERT_TRUE(fl->RegisterWriter<FullDiskWriter>());
  KIVLogger::Log("first", "DISK");
  // This entry must not raise a second warning: the failure on "first" has already turned the
  // writer off.
  KIVLogger::Log("second", "DISK");
  auto warnings = log.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Error during file writing (TAGS8) - ", 0), 0u) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with(" - [DISK] first")) << warnings[0];
  // The general file still takes everything, the warning included.
  std::string general = GeneralText();
  EXPECT_NE(general.find("[DISK] second"), std::string::npos);
  EXPECT_NE(general.find("[WARNING] Error during file writing (TAGS8)"), std::string::npos);
}

TEST_F(LoggingTest, WriteBeforeCreateAndBlankNames) {
  class Lazy : public TagWriter<7> {
   public:
    Lazy() : TagWriter<7>() {}
  };
  class Unready : public LogFileWriter {
   public:
    // The name is a single blank, which the messages below repeat in their brackets. CreateFile is
    // left out here so that Write can be called too early.
    Unready() : LogFileWriter(" ") {}
    std::optional<std::set<std::string>> HandledTags() const override { return std::set<std::string>{}; }
    bool GuardFileCount() const override { return true; }
    int MaxFileCount() const override { return 1; }
    std::string FolderPath() const override { return "/tmp"; }
  } w;
  w.Write("too early");
  EXPECT_TRUE(log.Has(LogLevel::Error, "CreateFile should be called before Write ( )"));
  // A blank base name counts as empty, so no file is created and the writer becomes unusable.
  w.CreateFile();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "BaseFileName or FolderPath is null or empty ( )"));
  EXPECT_FALSE(w.IsUsable);
  // Cleared so that the count below covers only the last Write, which an unusable writer drops
  // without a message.
  log.Clear();
  w.Write("dropped");
  EXPECT_EQ(log.Messages().size(), 0u);
}

TEST_F(LoggingTest, EntriesOfEightThreadsNeverInterleave) {
  KIVLogger::Init();
  constexpr int threads = 8, perThread = 200;
  const std::string payload(300, 'x');
  std::vector<std::thread> pool;
  // t is captured by value because the loop changes it while the threads run. The rest is captured
  // by reference and outlives them, since the pool is joined in this scope.
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) KIVLogger::Log("T" + std::to_string(t) + "-" + std::to_string(i) + " " + payload, "LOAD");
    });
  for (auto& th : pool) th.join();

  std::string file = GeneralText();
  // The next number expected from each thread; it starts at 0 and rises by one with each entry
  // found.
  std::vector<int> seen(threads, 0);
  std::size_t entries = 0, pos = 0;
  const std::regex first(R"(\[\d\d-\d\d-\d\d\]\[LOAD\] T(\d)-(\d+) x{300})");
  while (pos < file.size()) {
    auto end = file.find("\n\n", pos);
    ASSERT_NE(end, std::string::npos) << "unterminated entry at " << pos;
    std::string entry = file.substr(pos, end - pos);
    std::string head = entry.substr(0, entry.find('\n'));
    std::smatch m;
    // The whole first line must match, with exactly 300 x, so a piece of another entry inside it
    // fails here. T(\d) takes one digit, which is enough for threads 0 to 7.
    ASSERT_TRUE(std::regex_match(head, m, first)) << head;
    int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), seen[t]++) << "a thread's entries stay in its order";
    // The rest of the entry is stack lines only.
    std::istringstream rest(entry.substr(head.size()));
    std::string line;
    // The rest starts with the line break that ended the head, so the first line read is empty and
    // is skipped.
    std::getline(rest, line);
    while (std::getline(rest, line)) EXPECT_EQ(line.rfind("at ", 0), 0u) << line;
    ++entries;
    // Steps over both line breaks to the start of the next entry.
    pos = end + 2;
  }
  // 8 times 200 gives 1600, so no entry was lost either.
  EXPECT_EQ(entries, static_cast<std::size_t>(threads * perThread));
}
