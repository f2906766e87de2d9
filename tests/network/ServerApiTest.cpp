/*
 * Checks version answers at two levels: first the decisions of VersionCheck and the decoding of
 * ServerVersion without a server, then whole requests through APIClient against a local one. In
 * ApiClientTest the package name that is asked for also selects the server's answer, which is
 * either good or broken in one particular way. ask() sends one request, runs frames until the
 * callback arrives and returns everything that was delivered. VersionCheck's state and last
 * response are static, so the tests that read them reset them first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LoopbackServer.h"
#include "PlayHarness.h"
#include "data/API/APIClient.h"
#include "data/API/VersionCheck.h"
#include "data/Endpoints.h"
#include "engine/core/World.h"

using namespace KivUtils::Data;
using namespace KivUtils::Data::API;
using KivUtils::Interface::Standalone::VersionCheck;
using KivUtils::Interface::Standalone::VersionCheckState;
using Engine::Testing::LoopbackServer;
using Engine::Testing::PlayHarness;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Builds an answer that the check accepts, with version, address and size all filled in, so that
// only the version decides the outcome.
VersionCheck::ServerAnswer answerWith(const char* version) {
  VersionCheck::ServerAnswer a;
  ServerVersion v;
  v.Version = VersionNumber::Parse(version);
  v.URL = "https://x/y";
  v.Size = 10;
  a.Data = v;
  return a;
}

TEST(VersionCheckTest, ComparesVersionsPartByPart) {
  struct Case {
    const char* current;
    const char* server;
    VersionCheckState expected;
  };
  // Parts are compared as numbers from left to right: 1.10.0 is newer than 1.2.0 because 10 > 2,
  // although it sorts lower as text. A missing part counts as less than 0, so a server at 1.2.0 is
  // newer than a current 1.2, but not the other way round.
  const Case cases[] = {
      {"1.2.0", "1.10.0", VersionCheckState::NEWER_ON_SERVER}, {"1.2", "1.2.0", VersionCheckState::NEWER_ON_SERVER},
      {"1.2.0", "1.2.0", VersionCheckState::OK},               {"2.0", "1.9.9.9", VersionCheckState::OK},
      {"1.2.0", "1.2", VersionCheckState::OK},
  };
  for (const auto& c : cases) {
    VersionCheck::ResetForTests();
    VersionCheck check(c.current);
    std::vector<VersionCheckState> raised;
    check.VersionCheckComplete.Subscribe([&](VersionCheckState s) { raised.push_back(s); });
    auto answer = answerWith(c.server);
    check.VersionRecived(&answer);
    EXPECT_EQ(VersionCheck::State(), c.expected) << c.current << " vs " << c.server;
    // Comparing the whole list also shows that the event is raised exactly once for an answer.
    EXPECT_EQ(raised, std::vector<VersionCheckState>{c.expected});
    EXPECT_TRUE(check.IsDone());
    ASSERT_TRUE(VersionCheck::LastResponse().has_value());
  }
}

TEST(VersionCheckTest, MissingOrInvalidAnswersAreErrors) {
  Engine::Testing::LogCapture log;
  VersionCheck::ResetForTests();
  VersionCheck check("1.0.0");
  check.VersionRecived(nullptr);
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::ERROR);
  // An error leaves the check unfinished, so the same object can take further answers below.
  EXPECT_FALSE(check.IsDone());
  EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "[UPDATE]Unexpected null response from server!"));
  ASSERT_TRUE(VersionCheck::LastResponse().has_value());
  // Although nothing arrived, a response with the error status and the logged text is stored for
  // later readers.
  EXPECT_EQ(VersionCheck::LastResponse()->Status, APIStatus::ERROR);
  EXPECT_EQ(VersionCheck::LastResponse()->Message, "Unexpected null response from server!");

  // This text decodes without an exception but yields no version, so the answer is refused only
  // when the check looks at it.
  auto unknown = ServerVersion::FromJson(nlohmann::json::parse(R"({"Version":"UNKNOWN","URL":"u","Size":3})"));
  VersionCheck::ServerAnswer a;
  a.Data = unknown;
  check.VersionRecived(&a);
  EXPECT_TRUE(log.Contains("[UPDATE]Invalid response from server!"));
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::ERROR);
  EXPECT_FALSE(check.IsDone());

  VersionCheck::ServerAnswer empty;
  check.VersionRecived(&empty);
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::ERROR);

  // Passing null here has the opposite meaning of a null in VersionRecived(): the check ends with
  // OK and is done.
  check.DoCheckVersion(nullptr);
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::OK);
  EXPECT_TRUE(check.IsDone());
  // The app's own version is held to a stricter rule than the server's: text that isn't a version
  // throws at once.
  EXPECT_THROW(VersionCheck("one.two"), std::invalid_argument);
}

TEST(VersionCheckTest, AvailableOnlyWithAPackageName) {
  // A null source and a source that returns an empty name both count as having no package.
  VersionCheck::PackageNameSource = nullptr;
  EXPECT_FALSE(VersionCheck::AvailableForVersionCheck());
  VersionCheck::PackageNameSource = [] { return std::string(); };
  EXPECT_FALSE(VersionCheck::AvailableForVersionCheck());
  VersionCheck::PackageNameSource = [] { return std::string("ro.kiv.app"); };
  EXPECT_TRUE(VersionCheck::AvailableForVersionCheck());
  // The source is static, so it is cleared again for the tests that follow.
  VersionCheck::PackageNameSource = nullptr;
}

TEST(VersionCheckTest, ErrorRoutineWaitsAFrame) {
  PlayHarness h;
  VersionCheck::ResetForTests();
  VersionCheck check("1.0");
  struct Host : Engine::Component {};
  auto* host = Engine::World::Create("host")->Add<Host>();
  // Starting the routine must not change the state yet; the error becomes visible only after one
  // frame has run.
  host->StartRoutine(check.DoVersionCheckError());
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::NOT_CHECKED);
  h.RunFrames(1);
  EXPECT_EQ(VersionCheck::State(), VersionCheckState::ERROR);
}

TEST(ServerVersionTest, DecodingRules) {
  struct Case {
    const char* json;
    bool version;
    bool url;
    std::int64_t size;
    bool valid;
  };
  // A version needs two to four parts: "7" has one and "2.1.0.4.5" has five, and both leave the
  // field unset without an exception. A size that is left out reads as 0.
  const Case cases[] = {
      {R"({"Version":"2.1.0","URL":"https://x","Size":5})", true, true, 5, true},
      {R"({"Version":"","URL":"https://x","Size":5})", false, true, 5, false},
      {R"({"Version":"2.1.0.4.5","URL":"https://x","Size":5})", false, true, 5, false},
      {R"({"Version":"7","URL":"https://x"})", false, true, 0, false},
      {R"({})", false, false, 0, false},
      {R"({"Version":"1.0","URL":null,"Size":0})", true, false, 0, false},
  };
  for (const auto& c : cases) {
    auto v = ServerVersion::FromJson(nlohmann::json::parse(c.json));
    EXPECT_EQ(v.Version.has_value(), c.version) << c.json;
    EXPECT_EQ(v.URL.has_value(), c.url) << c.json;
    EXPECT_EQ(v.Size, c.size) << c.json;
    EXPECT_EQ(v.IsValid(), c.valid) << c.json;
  }
  // A value of the wrong JSON type throws, while a missing or null one only leaves its field
  // unset. 1.5 is refused as a size rather than rounded.
  for (const char* bad : {R"({"Version":2})", R"({"Size":"big"})", R"({"Size":1.5})", R"({"URL":[]})", R"([1])"})
    EXPECT_THROW(ServerVersion::FromJson(nlohmann::json::parse(bad)), std::invalid_argument) << bad;
}

TEST(ApiClientText, TimeoutRoundsHalvesToEven) {
  // A half goes to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12, where ordinary
  // rounding would give 11 and 12. By the same rule 0.5 becomes 0.
  const std::pair<double, long> cases[] = {{10.5, 10}, {11.5, 12}, {10.4, 10}, {10.6, 11}, {0.5, 0}, {10.0, 10}};
  for (auto [in, out] : cases) EXPECT_EQ(APIClient::RoundTimeout(in), out) << in;
}

class ApiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Http();
    // The part after the last fixed slash is captured and selects the answer. In "notutf8" the
    // byte C3 announces a two-byte character, but 28 is no valid second byte. "deep" nests 100000
    // arrays, and "huge" carries 2 x 1024 x 1024 bytes of message. A name without a branch, such
    // as "missing", ends in the 404.
    s.Get(R"(/Products/Version/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      lastPath_ = req.path;
      const std::string& kind = req.matches[1];
      if (kind == "ok") res.set_content(R"({"Status":0,"Message":"fine","Data":{"Version":"3.2.1","URL":"https://d/x.zip","Size":1234}})", "application/json");
      else if (kind == "nodata") res.set_content(R"({"Status":1,"Message":"no product"})", "application/json");
      else if (kind == "empty") res.set_content("", "application/json");
      else if (kind == "notjson") res.set_content("<html>maintenance</html>", "text/html");
      else if (kind == "badtypes") res.set_content(R"({"Status":"0","Message":"x"})", "application/json");
      else if (kind == "baddata") res.set_content(R"({"Status":0,"Data":{"Version":1.2}})", "application/json");
      else if (kind == "badstatus") res.set_content(R"({"Status":7})", "application/json");
      else if (kind == "notutf8") res.set_content("{\"Status\":0,\"Message\":\"\xC3\x28\"}", "application/json");
      else if (kind == "deep") res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
      else if (kind == "huge") res.set_content("{\"Message\":\"" + std::string(2u << 20, 'a') + "\"}", "application/json");
      else if (kind == "servererror") { res.status = 500; res.set_content("oops", "text/plain"); }
      else if (kind == "loop") res.set_redirect("/Products/Version/loop");
      else if (kind == "cut") {
        // Promises 100 bytes, sends 12 and returns false on the next call, so the connection
        // closes in the middle of the body.
        res.set_content_provider(100, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset > 0) return false;
          sink.write("{\"Status\":0,", 12);
          return true;
        });
      } else if (kind == "slow") {
        // One byte about every second until stop_ is set, so only the client's timeout can end the
        // request within a test.
        res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
          for (int i = 0; i < 50 && !stop_; ++i) sleepMs(20);
          sink.write("{", 1);
          return !stop_.load();
        });
      } else res.status = 404;
    });
    server_.Start();
    Endpoints e = Endpoints::BuildDefaults();
    e.publisherApi = server_.Url("");
    Endpoints::Override(e);
  }
  void TearDown() override {
    // Has to come before Stop(), or the slow handler would hold up the join of the server thread.
    stop_ = true;
    server_.Stop();
    Endpoints::Reset();
  }

  // One GetAppVersion; the responses delivered and the log of the run.
  std::vector<APIResponse<ServerVersion>> ask(PlayHarness& h, const std::string& package, double timeout = 10.0) {
    std::vector<APIResponse<ServerVersion>> got;
    // The callback refers to the local got, so the frames below have to deliver it before this
    // method returns. A vector, rather than a single value, makes a repeated callback visible.
    APIClient::Instance().GetAppVersion(package, [&](APIResponse<ServerVersion> r) { got.push_back(std::move(r)); }, timeout);
    EXPECT_NE(Engine::World::Find("API_VERSION_CHECK"), nullptr);
    h.AwaitWork([&] { return !got.empty(); }, "the API callback");
    // Further frames give an unwanted second callback time to arrive and the request's object time
    // to disappear.
    h.RunFrames(3);
    EXPECT_EQ(Engine::World::Find("API_VERSION_CHECK"), nullptr);
    return got;
  }

  LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::string lastPath_;
};

TEST_F(ApiClientTest, VersionAnswerIsDecoded) {
  PlayHarness h;
  auto got = ask(h, "ok");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(h.Log().Contains("Checking version number for package: ok"));
  EXPECT_EQ(lastPath_, "/Products/Version/ok");
  EXPECT_EQ(got[0].Status, APIStatus::OK);
  EXPECT_EQ(got[0].Message, "fine");
  ASSERT_TRUE(got[0].Data.has_value());
  EXPECT_EQ(got[0].Data->Version->ToString(), "3.2.1");
  EXPECT_EQ(*got[0].Data->URL, "https://d/x.zip");
  EXPECT_EQ(got[0].Data->Size, 1234);

  // Status 1 turns into ERROR, and the server's own message is passed on even though there is no
  // data.
  got = ask(h, "nodata");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Status, APIStatus::ERROR);
  EXPECT_EQ(got[0].Message, "no product");
  EXPECT_FALSE(got[0].Data.has_value());
}

TEST_F(ApiClientTest, BadAnswersGiveOneErrorCallbackWithThreeLoggedErrors) {
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(Engine::Testing::ClosedLoopbackPort());
  struct Case {
    const char* package;
    const char* state;
    double timeout = 10.0;
    bool offline = false;
  };
  // Broken content ends as DataProcessingError, an error status or endless redirect as
  // ProtocolError, and a lost, slow or refused connection as ConnectionError. The offline case has
  // to stay last, because its changed endpoint is put back only in TearDown().
  const Case cases[] = {
      {"empty", "DataProcessingError"},   {"notjson", "DataProcessingError"}, {"badtypes", "DataProcessingError"},
      {"baddata", "DataProcessingError"}, {"badstatus", "DataProcessingError"}, {"notutf8", "DataProcessingError"},
      {"deep", "DataProcessingError"},    {"huge", "DataProcessingError"},    {"servererror", "ProtocolError"},
      {"missing", "ProtocolError"},       {"loop", "ProtocolError"},          {"cut", "ConnectionError"},
      {"slow", "ConnectionError", 2.0},   {"ok", "ConnectionError", 10.0, true},
  };
  for (const auto& c : cases) {
    if (c.offline) {
      Endpoints e = Endpoints::Get();
      e.publisherApi = unreachable;
      Endpoints::Override(e);
    }
    // A new harness for each case, so that the three error lines counted below belong to this
    // request alone.
    PlayHarness h;
    auto start = std::chrono::steady_clock::now();
    auto got = ask(h, c.package, c.timeout);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(got.size(), 1u) << c.package;
    EXPECT_EQ(got[0].Status, APIStatus::ERROR) << c.package;
    EXPECT_FALSE(got[0].Message.empty()) << c.package;
    EXPECT_FALSE(got[0].Data.has_value()) << c.package;
    auto errors = h.Log().Lines(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u) << c.package;
    // rfind() with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("API request failed: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("API response: ", 0), 0u) << errors[1];
    // The logged response has to be shortened: for "huge" the body alone is over two million
    // characters.
    EXPECT_LE(errors[1].size(), 600u) << c.package;
    EXPECT_EQ(errors[2], std::string("State: ") + c.state) << c.package;
    // The limit follows the case's own timeout, so "slow" with 2 seconds has to be over in less
    // than 4.
    EXPECT_LT(secs, c.timeout + 2.0) << c.package;
  }
}

}  // namespace
