/*
 * Runs the online logger against a loopback HTTP server that answers the enable check and collects
 * uploads. SetUp makes fresh random keys, points endpoints and folders at the test's own, and
 * resets logger state that outlives a single test; start() then initialises the internal logger
 * and runs frames until the enable check has ended. Records passed to WriteLog arrive as a POST
 * body, which openUpload verifies and decrypts with the same raw keys. The server's handlers and
 * the tests share the answer and the uploads under one mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <thread>

#include "LoopbackServer.h"
#include "PlayHarness.h"
#include "data/Endpoints.h"
#include "engine/core/World.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/BlockCiphers.h"
#include "engine/crypto/Hmac.h"
#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"
#include "logging/KIVLogger.h"
#include "logging/online/InternalOnlineLogger.h"
#include "logging/online/OnlineLogger.h"
#include "logging/online/OnlineLoggerSettings.h"

using namespace KivUtils::Common::Logging;
using namespace KivUtils::Common::Logging::Online;
using Engine::Testing::LoopbackServer;
using Engine::Testing::PlayHarness;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Draws from '!' (33) to '~' (126), so there are no spaces or control characters, and n is also
// the length in bytes.
std::string randomPrintable(std::size_t n, std::mt19937& rng) {
  std::uniform_int_distribution<int> d('!', '~');
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(d(rng));
  return s;
}
// The distribution works on int because the standard does not define it for char types. Zero bytes
// can occur, so the result must be handled by its size and not as a C string.
std::string randomBytes(std::size_t n, std::mt19937& rng) {
  std::uniform_int_distribution<int> d(0, 255);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(d(rng));
  return s;
}

// Undoes %XX escapes and leaves '+' alone, since '+' is a Base64 digit and not a space here: "%2B"
// is read as hex 2B, 43, which gives '+'. A '%' with fewer than two characters after it is copied
// as it stands.
std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The log server's side: checks the signature and decrypts an upload with the shared keys.
struct Received {
  std::string contentType;
  std::string body;
};
// Expects percent-encoded Base64, a ';' and a lower-case hex signature. The signature covers the
// Base64 text without its percent escapes, so unescaping has to come before the HMAC. A missing or
// wrong signature throws before anything is decrypted, which fails the calling test.
nlohmann::json openUpload(const Received& r, const std::string& keyRaw, const std::string& ivRaw, const std::string& secretRaw) {
  // Hex digits contain no ';', so the last one in the body is the separator.
  const auto semi = r.body.rfind(';');
  if (semi == std::string::npos) throw std::runtime_error("no signature");
  const std::string b64 = percentDecode(r.body.substr(0, semi));
  const std::string sig = r.body.substr(semi + 1);
  std::string digest = Engine::HmacSha256::Digest(secretRaw, b64), hex;
  // Writes the high four bits first, so byte 0xA7 becomes "a7". The unsigned type matters: a
  // signed char above 127 would give a negative index.
  for (unsigned char c : digest) {
    const char* h = "0123456789abcdef";
    hex += h[c >> 4];
    hex += h[c & 15];
  }
  if (hex != sig) throw std::runtime_error("bad signature");
  return nlohmann::json::parse(Engine::Aes256Cbc::Decrypt(keyRaw, ivRaw, Engine::Base64::Decode(b64)));
}

class OnlineLoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(std::random_device{}());
    // AES-256 takes a 32-byte key, and CBC an IV of one 16-byte block.
    keyRaw_ = randomPrintable(32, rng);
    ivRaw_ = randomPrintable(16, rng);
    // HMAC first hashes a key longer than SHA-256's 64-byte block, so 66 bytes exercise that path
    // too.
    secretRaw_ = randomBytes(66, rng);
    settings_ = {Engine::Base64::Encode(keyRaw_), Engine::Base64::Encode(ivRaw_), Engine::Base64::Encode(secretRaw_)};
    OnlineLoggerSettings::Override(settings_);

    auto& s = server_.Http();
    s.Get("/uploads/LOGGER", [this](const httplib::Request&, httplib::Response& res) {
      // Counted outside the lock; the counter is atomic because tests read it without taking m_.
      ++enableChecks_;
      std::lock_guard lock(m_);
      if (enableStatus_ != 200) res.status = enableStatus_;
      else res.set_content(enableAnswer_, "text/plain");
    });
    s.Post("/Logging/WriteLog", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m_);
      uploads_.push_back({req.get_header_value("Content-Type"), req.body});
      res.set_content("OK", "text/plain");
    });
    // The routes are registered before the server starts, so no request can arrive ahead of its
    // handler.
    server_.Start();
    auto e = KivUtils::Data::Endpoints::BuildDefaults();
    e.publisherSite = server_.Url("");
    e.publisherApi = server_.Url("");
    KivUtils::Data::Endpoints::Override(e);

    // The process id keeps test processes that run side by side apart. Tests in one process share
    // the name, hence the removal of leftovers first.
    dir_ = std::filesystem::temp_directory_path() / ("kiv-online-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "appdata");
    std::filesystem::create_directories(dir_ / "data");
    Engine::Paths::OverrideAppData(dir_ / "appdata");
    Engine::Paths::OverridePersistentData(dir_ / "data");
    Engine::Preferences::Unload();
    // This flag is static and would otherwise carry over from an earlier test in the same process.
    OnlineLogger::InternalLoggerInitialized = false;
    KIVLogger::Shutdown();  // a fresh front writes its files into this test's folder
  }
  // The order matters: the front is shut down while its folder still exists, the server stops
  // before the members its handlers use are destroyed, and the folder goes last, once the path
  // overrides into it are cleared.
  void TearDown() override {
    KIVLogger::Shutdown();
    InternalOnlineLogger::ResetForTests();
    OnlineLogger::InternalLoggerInitialized = false;
    OnlineLoggerSettings::Override(std::nullopt);
    KivUtils::Data::Endpoints::Reset();
    server_.Stop();
    Engine::Preferences::Unload();
    Engine::Paths::ClearOverrides();
    std::filesystem::remove_all(dir_);
  }

  // The handler reads these values when the request comes in, so call this before start().
  void setEnable(std::string answer, int status = 200) {
    std::lock_guard lock(m_);
    enableAnswer_ = std::move(answer);
    enableStatus_ = status;
  }
  // Returns a copy made under the lock, so a test can examine it while the server may still be
  // adding uploads.
  std::vector<Received> uploads() {
    std::lock_guard lock(m_);
    return uploads_;
  }
  // Starts the internal logger and runs until its enable check has ended.
  InternalOnlineLogger* start(PlayHarness& h) {
    OnlineLogger::InitializeInternalLogger();
    InternalOnlineLogger* logger = InternalOnlineLogger::Instance();
    // CanSend ends the wait when the check succeeds, IsIdle when it is refused or skipped. With
    // CanSend alone, a refusal would never meet the condition.
    h.AwaitWork([&] { return logger->CanSend || logger->IsIdle(); }, "the enable check");
    return logger;
  }
  // Lets time pass where nothing may happen (an upload that must not come).
  void runSeconds(PlayHarness& h, double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      h.RunFrames(1);
      sleepMs(1);
    }
  }

  std::string keyRaw_, ivRaw_, secretRaw_;
  OnlineLoggerSettings settings_;
  LoopbackServer server_;
  // Guards enableAnswer_, enableStatus_ and uploads_, which the server's handlers and the test
  // both touch.
  std::mutex m_;
  std::string enableAnswer_ = "1";
  int enableStatus_ = 200;
  std::atomic<int> enableChecks_{0};
  std::vector<Received> uploads_;
  std::filesystem::path dir_;
};

TEST_F(OnlineLoggingTest, EnableAnswerMustBeExactlyOne) {
  // Surrounding whitespace is ignored, but what remains must equal "1". A numeric comparison would
  // let "1.0" through and a prefix test "11"; both must be refused.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {" 1\r\n", true}, {"\t1 ", true}, {"1.0", false},
                                                {"0", false}, {"", false},     {"11", false}};
  for (auto [answer, enabled] : cases) {
    PlayHarness h;
    setEnable(answer);
    InternalOnlineLogger* logger = start(h);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->CanSend.load(), enabled) << '"' << answer << '"';
    EXPECT_TRUE(h.Log().Contains(enabled ? "Start online logging" : "Online logging is disabled")) << answer;
    // The next round needs an internal logger that makes its own enable check, so the instance and
    // the flag are both reset.
    InternalOnlineLogger::ResetForTests();
    OnlineLogger::InternalLoggerInitialized = false;
  }
  PlayHarness h;
  // For a status other than 200 the handler sends no body, so this covers a failed request and not
  // a refused answer.
  setEnable("1", 404);
  EXPECT_FALSE(start(h)->CanSend.load());
  EXPECT_TRUE(h.Log().Contains("Online logging is disabled"));
}

TEST_F(OnlineLoggingTest, UploadOfQueuedRecordsDecryptsAndVerifiesOnTheServer) {
  PlayHarness h;
  Engine::Preferences::SetString("OnlineLogger", "device,1b4e28ba-2fa1-11d2-883f-0016d3cca427");
  InternalOnlineLogger* logger = start(h);
  ASSERT_TRUE(logger->CanSend);
  EXPECT_EQ(logger->UUID, "1b4e28ba-2fa1-11d2-883f-0016d3cca427");
  logger->WriteLog("first \"quoted\" ă", {"A", "B"}, InternalOnlineLogger::LogLevel::WARNING, "at f()");
  // join() makes sure the second WriteLog has returned before frames run again, so both records
  // are expected in a single upload. It also covers writing from another thread.
  std::thread([logger] { logger->WriteLog("second", {}, InternalOnlineLogger::LogLevel::ERROR, ""); }).join();
  ASSERT_TRUE(h.AwaitWork([&] { return !uploads().empty(); }, "the upload of the queued records"));
  auto got = uploads();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].contentType, "text/plain");
  auto doc = openUpload(got[0], keyRaw_, ivRaw_, secretRaw_);
  ASSERT_EQ(doc["logs"].size(), 2u);
  const auto& r = doc["logs"][0];
  // nlohmann::json keeps object members sorted by key, so the parsed upload cannot show the order
  // in which they were sent. This compares names alone; the raw text from Serialise further down
  // shows the order.
  std::vector<std::string> keys;
  for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"NOnce", "PID", "level", "message", "productID", "stackTrace", "tags", "timestamp", "uuid"}));
  EXPECT_EQ(r["uuid"], "1b4e28ba-2fa1-11d2-883f-0016d3cca427");
  EXPECT_EQ(r["productID"], "");
  EXPECT_EQ(r["message"], "first \"quoted\" ă");
  EXPECT_EQ(r["tags"], nlohmann::json::array({"A", "B"}));
  // Levels travel as numbers: WARNING is 4 here and ERROR is 3 below, so the smaller number is the
  // graver one.
  EXPECT_EQ(r["level"], 4);
  EXPECT_EQ(r["stackTrace"], "at f()");
  EXPECT_EQ(r["PID"], ::getpid());
  // The timestamp is in seconds since the epoch, like std::time; the tolerance covers the time
  // between writing and checking.
  EXPECT_NEAR(r["timestamp"].get<double>(), static_cast<double>(std::time(nullptr)), 5.0);
  // The value travels as a string of decimal digits. Its upper bound, 2147483646, is one below the
  // largest 32-bit signed integer.
  const long long nonce = std::stoll(r["NOnce"].get<std::string>());
  EXPECT_TRUE(nonce >= 0 && nonce <= 2147483646);
  EXPECT_EQ(doc["logs"][1]["message"], "second");
  EXPECT_EQ(doc["logs"][1]["level"], 3);

  // The order of the members is the declaration order.
  const std::string json = InternalOnlineLogger::Serialise({{InternalOnlineLogger::LogData{}}});
  EXPECT_EQ(json, R"({"logs":[{"uuid":"","productID":"","message":"","tags":[],"level":6,"stackTrace":"","PID":0,"timestamp":0,"NOnce":""}]})");

  runSeconds(h, 1.5);
  EXPECT_EQ(uploads().size(), 1u);  // nothing queued, nothing sent
}

TEST_F(OnlineLoggingTest, KillSwitchAndMissingKeysKeepItIdle) {
  {
    PlayHarness h;
    // An empty file is enough, as its presence is what counts. It has to exist before start(), and
    // then not even the enable request is sent.
    std::ofstream(dir_ / "appdata" / "KIV_DISABLE_LOGGING") << "";
    InternalOnlineLogger* logger = start(h);
    EXPECT_TRUE(logger->IsIdle());
    EXPECT_EQ(enableChecks_.load(), 0);
    std::filesystem::remove(dir_ / "appdata" / "KIV_DISABLE_LOGGING");
    InternalOnlineLogger::ResetForTests();
    OnlineLogger::InternalLoggerInitialized = false;
  }
  PlayHarness h;
  // Default settings carry no keys, so the logger stops before contacting the server.
  // enableChecks_ is still 0 from the first block, because both blocks share one fixture.
  OnlineLoggerSettings::Override(OnlineLoggerSettings{});
  InternalOnlineLogger* logger = start(h);
  EXPECT_TRUE(logger->IsIdle());
  EXPECT_EQ(enableChecks_.load(), 0);
  EXPECT_EQ(h.Log().Count("Online logging is not configured in this build"), 1u);
}

TEST_F(OnlineLoggingTest, IdentifierFromPreferences) {
  // The identifier is the second comma-separated field: "a,b,c" gives "b", and the first field may
  // be empty, as in ",x".
  const std::pair<const char*, const char*> cases[] = {{"a,b", "b"}, {"a,b,c", "b"}, {",x", "x"}};
  for (auto [stored, uuid] : cases) {
    PlayHarness h;
    Engine::Preferences::SetString("OnlineLogger", stored);
    EXPECT_EQ(start(h)->UUID, uuid) << stored;
    InternalOnlineLogger::ResetForTests();
    OnlineLogger::InternalLoggerInitialized = false;
  }
  // Matches a random (version 4) GUID: the third group starts with 4 and the fourth with 8, 9, a
  // or b. Such an identifier is generated when the stored text has no second field.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const char* stored : {"no-comma-here", ""}) {
    PlayHarness h;
    Engine::Preferences::SetString("OnlineLogger", stored);
    const std::string id = start(h)->UUID;
    EXPECT_TRUE(std::regex_match(id, guid)) << stored << " -> " << id;
    InternalOnlineLogger::ResetForTests();
    OnlineLogger::InternalLoggerInitialized = false;
  }
}

TEST_F(OnlineLoggingTest, FrontMessagesTaggedSaveFileAreDroppedAndInitIsOnce) {
  PlayHarness h;
  {
    OnlineLogger early;  // before the internal logger: accepts nothing from then on
    EXPECT_TRUE(h.Log().Contains("InternalLogger not initialized, call OnlineLogger.InitializeInternalLogger() first"));
    EXPECT_TRUE(early.HandledTags.empty());
    EXPECT_FALSE(early.CanHandle({"SAVE_FILE"}, false));
  }
  InternalOnlineLogger* logger = start(h);
  ASSERT_TRUE(logger->CanSend);
  // A repeated call logs a message and adds no second component, as the count of 1 below confirms.
  OnlineLogger::InitializeInternalLogger();
  EXPECT_TRUE(h.Log().Contains("Internal logger already initialized"));
  EXPECT_EQ(Engine::World::FindComponents<InternalOnlineLogger>().size(), 1u);

  auto online = std::make_shared<OnlineLogger>();
  EXPECT_TRUE(online->CanHandle({"SAVE_FILE"}, false));
  EXPECT_FALSE(online->CanHandle({"OTHER"}, false));
  KIVLogger::RegisterLogger(online);
  // The online logger claims this tag, yet neither the message nor the exception may end up in its
  // queue or on the server. Both places are checked, since an empty queue alone could also mean
  // that the records had been sent.
  KIVLogger::LogWarning("settings saved", "SAVE_FILE");
  KIVLogger::LogException(ExceptionInfo(std::runtime_error("boom")), "SAVE_FILE");
  runSeconds(h, 1.5);
  {
    std::lock_guard lock(logger->UnsentLock);
    EXPECT_TRUE(logger->Unsent.empty());
  }
  EXPECT_TRUE(uploads().empty());
  KIVLogger::RemoveLogger(online);
}

// The number says how many leading lines to drop: five lines less three leave "d\ne". If that
// would leave nothing, the whole trace comes back instead of an empty one, and so it does for zero
// or a negative number.
TEST_F(OnlineLoggingTest, StackTraceFiltering) {
  const std::string three = "a\nb\nc";
  EXPECT_EQ(InternalOnlineLogger::FilterStackTrace("a\nb\nc\nd\ne", 3), "d\ne");
  EXPECT_EQ(InternalOnlineLogger::FilterStackTrace(three, 3), three);
  EXPECT_EQ(InternalOnlineLogger::FilterStackTrace(three, 0), three);
  EXPECT_EQ(InternalOnlineLogger::FilterStackTrace(three, -2), three);
  EXPECT_EQ(InternalOnlineLogger::FilterStackTrace("single", 1), "single");
  EXPECT_FALSE(InternalOnlineLogger::GetFilteredStackTrace(0).empty());
}

TEST_F(OnlineLoggingTest, EncryptionArgumentsAndKnownSignature) {
  // The constructor takes the Base64 forms and Encrypt returns Base64, so the check below decodes
  // the text and decrypts it with the raw key and IV.
  OnlineLoggerCrypto crypto(settings_.key, settings_.iv);
  EXPECT_THROW(crypto.Encrypt(""), std::invalid_argument);
  const std::string c = crypto.Encrypt("{}");
  EXPECT_EQ(Engine::Aes256Cbc::Decrypt(keyRaw_, ivRaw_, Engine::Base64::Decode(c)), "{}");
  // RFC 4231 test case 2: key "Jefe".
  EXPECT_EQ(OnlineLoggerCrypto::Sign(Engine::Base64::Encode("Jefe"), "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(OnlineLoggingTest, NoSecretReachesAnyLog) {
  PlayHarness h;
  KIVLogger::Init();
  InternalOnlineLogger* logger = start(h);
  ASSERT_TRUE(logger->CanSend);
  for (int i = 0; i < 3; ++i) logger->WriteLog("record " + std::to_string(i), {"X"}, InternalOnlineLogger::LogLevel::INFO, "");
  KIVLogger::Log("a plain line");
  ASSERT_TRUE(h.AwaitWork([&] { return !uploads().empty(); }, "the upload of the records"));
  ASSERT_EQ(uploads().size(), 1u);
  // Shut the front down before its files are read, so that it is not writing while they are
  // scanned.
  KIVLogger::Shutdown();

  // Collects captured messages with their stack traces and every regular file below the test
  // folder, so a secret in any of these would be found.
  std::string everything;
  for (const auto& m : h.Log().Messages()) everything += m.text + "\n" + m.stackTrace + "\n";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    everything += std::string((std::istreambuf_iterator<char>(in)), {});
    ++files;
  }
  EXPECT_GE(files, 1);  // the file logger wrote its log
  // Without a line known to be present, the searches below could pass on text that was never
  // collected.
  EXPECT_NE(everything.find("Start online logging"), std::string::npos);
  // Looks for both the Base64 and the raw forms. std::string::find goes by length, so zero bytes
  // in the raw secret do not cut the search short.
  for (const std::string& secret : {settings_.key, settings_.iv, settings_.signatureSecret, keyRaw_, ivRaw_, secretRaw_})
    EXPECT_EQ(everything.find(secret), std::string::npos);
}

}  // namespace
