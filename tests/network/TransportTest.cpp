/*
 * Runs the HTTP loader and the download helper against a loopback server whose routes answer at
 * once, with an error status, with bytes that are not UTF-8, slowly or without end. The fixture
 * fills the payload, registers the routes and names a temporary folder; a harness made in the test
 * body then steps frames until a condition on the loader or helper holds. Results come back
 * through events, so a test subscribes before it starts a transfer. The handlers share the payload
 * and a stop flag with the fixture, and teardown raises that flag before it stops the server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "LoopbackServer.h"
#include "PlayHarness.h"
#include "data/CertHandlerManager.h"
#include "data/CurlHelper.h"
#include "data/HTTPLoader.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "engine/time/Clock.h"

using namespace KivUtils::Data;
using Engine::Testing::LoopbackServer;
using Engine::Testing::PlayHarness;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Adds nothing of its own: it gives a scene object a component on which a test can call
// StartRoutine.
struct Host : Engine::Component {};

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The alphabet repeats every 26 bytes and the slow route sends 2000 at a time, which is not a
    // multiple of 26, so a lost or doubled step breaks the pattern as well as the length.
    for (int i = 0; i < 40000; ++i) file_ += static_cast<char>('a' + i % 26);
    auto& s = server_.Http();
    s.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("page body", "text/plain"); });
    // Neither byte is valid UTF-8 here: E9 opens a three-byte sequence that FF cannot continue,
    // and FF never occurs in UTF-8.
    s.Get("/latin1", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok \xE9\xFF!", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("user") + "/" + req.get_param_value("score"), "text/plain");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        sink.write("x", 1);
        // The pause is cut into 20 ms slices so that the stop flag ends it soon; all 100 make
        // about 2 s, twice the stall limit the test sets.
        for (int i = 0; i < 100 && !stop_; ++i) sleepMs(20);
        // True asks to be called again, so one more byte follows after each pause and the body
        // never reaches an end by itself.
        return !stop_.load();
      });
    });
    s.Get("/file", [this](const httplib::Request&, httplib::Response& res) { res.set_content(file_, "application/octet-stream"); });
    // 40 kB in 2 kB steps, 30 ms apart: long enough to see progress, time left and a cancel.
    s.Get("/slowfile", [this](const httplib::Request&, httplib::Response& res) {
      // The total size is announced up front, which a client needs to work out percent and time
      // left. The 40000 bytes take 20 calls, so at least 600 ms.
      res.set_content_provider(file_.size(), "application/octet-stream", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (stop_) return false;
        sleepMs(30);
        // The last step is cut to what remains: at offset 39000 only 1000 bytes would be sent.
        size_t n = std::min<size_t>(2000, file_.size() - offset);
        sink.write(file_.data() + offset, n);
        return true;
      });
    });
    // The server starts only after the payload and routes are complete, because its handlers read
    // them from other threads without a lock.
    server_.Start();
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kiv-transport-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    // Raised first, so that a handler still in its loop returns at its next check instead of
    // holding a server thread.
    stop_ = true;
    server_.Stop();
    std::filesystem::remove_all(dir_);
    // The flag is static and would change the addresses of later tests; resetting it here also
    // covers a test that an ASSERT ended early.
    HTTPLoader::forceNoCache = false;
  }

  bool runUntil(PlayHarness& h, const std::function<bool()>& pred, const char* what) { return h.AwaitWork(pred, what); }

  LoopbackServer server_;
  // Atomic because the test thread writes it while handler threads read it.
  std::atomic<bool> stop_{false};
  std::string file_;
  std::filesystem::path dir_;
};

TEST_F(TransportTest, CertificatePolicyIsTheStandardValidation) {
  Engine::WebRequestDef def;
  // A policy is set beforehand, so the check fails if ApplyCertHandler merely leaves the
  // definition as it was.
  def.certificate = Engine::CertificatePolicy{"/somewhere/else.pem"};
  CertHandlerManager::ApplyCertHandler(def);
  EXPECT_FALSE(def.certificate.has_value());
  EXPECT_FALSE(CertHandlerManager::Instance().GetCertificateHandler().has_value());
}

TEST_F(TransportTest, NoCacheParameterJoinsTheAddress) {
  HTTPLoader::forceNoCache = true;
  // The parameter is joined with a question mark, or with an ampersand when the address already
  // has a query. The whole address must match, so nothing may follow the digits.
  const std::regex plain(R"(http://h/a\?r=([0-9]+))"), query(R"(http://h/a\?x=1&r=([0-9]+))");
  for (int i = 0; i < 50; ++i) {
    HTTPLoader a("http://h/a"), b("http://h/a?x=1");
    std::smatch m;
    // The match keeps iterators into the string it searched, so the number is read before the same
    // match object is used on the second address.
    ASSERT_TRUE(std::regex_match(a.address(), m, plain)) << a.address();
    int n = std::stoi(m[1]);
    EXPECT_TRUE(n >= 1 && n <= 9999) << n;
    ASSERT_TRUE(std::regex_match(b.address(), m, query)) << b.address();
  }
  HTTPLoader::forceNoCache = false;
  EXPECT_EQ(HTTPLoader("http://h/a").address(), "http://h/a");
}

TEST_F(TransportTest, LoaderReportsBodyOrErrorHalfASecondAfterTheAnswer) {
  struct Case {
    const char* path;
    bool form;
    std::string content;
    bool failed;
  };
  // In the third row each bad byte turns into U+FFFD, written EF BF BD in UTF-8, while the good
  // text around it stays.
  const Case cases[] = {
      {"/page", false, "page body", false},
      {"/form", true, "ana/7", false},
      {"/latin1", false, "ok \xEF\xBF\xBD\xEF\xBF\xBD!", false},
      {"/missing", false, "", true},
  };
  for (const auto& c : cases) {
    PlayHarness h;
    auto* host = Engine::World::Create("host")->Add<Host>();
    // The form route is registered for POST only, so the answer ana/7 also shows that a loader
    // built with fields posts them.
    std::unique_ptr<HTTPLoader> loader = c.form ? std::make_unique<HTTPLoader>(server_.Url(c.path), Engine::WebFields{{"user", "ana"}, {"score", "7"}})
                                                : std::make_unique<HTTPLoader>(server_.Url(c.path));
    std::optional<HTTPLoader::HTTPResult> got;
    loader->LoadComplete.Subscribe([&](HTTPLoader&, const HTTPLoader::HTTPResult& r) { got = r; });
    host->StartRoutine(loader->load());
    ASSERT_TRUE(runUntil(h, [&] { return loader->loader.IsDone(); }, "the answer"));
    // Taken once the answer is in, so the half second measured below leaves out the transfer
    // itself.
    const double answered = Engine::Clock::Time();
    ASSERT_TRUE(runUntil(h, [&] { return got.has_value(); }, "the report"));
    EXPECT_GE(Engine::Clock::Time() - answered, 0.5 - 1e-6) << c.path;
    EXPECT_EQ(got->content, c.content) << c.path;
    EXPECT_EQ(!got->error.empty(), c.failed) << c.path << " " << got->error;
    if (c.failed) {
      EXPECT_NE(got->error.find("404"), std::string::npos) << got->error;
    } else {
      EXPECT_GT(loader->loadedBytes(), 0u);
    }
  }
}

TEST_F(TransportTest, LoaderWithoutListenersWarnsAndAStalledServerEndsInAnError) {
  PlayHarness h;
  auto* host = Engine::World::Create("host")->Add<Host>();
  HTTPLoader quiet(server_.Url("/page"));
  host->StartRoutine(quiet.load());
  ASSERT_TRUE(runUntil(h, [&] { return h.Log().Contains("HTTPLoeader will not dispatch event, no listeners!"); }, "the warning"));

  HTTPLoader stalled(server_.Url("/stall"));
  // The server pauses for about 2 s between bytes, so a limit of 1 s runs out although the
  // response has already begun.
  stalled.stallSeconds = 1;
  std::optional<HTTPLoader::HTTPResult> got;
  stalled.LoadComplete.Subscribe([&](HTTPLoader&, const HTTPLoader::HTTPResult& r) { got = r; });
  host->StartRoutine(stalled.load());
  ASSERT_TRUE(runUntil(h, [&] { return got.has_value(); }, "the stalled load to fail"));
  // The byte that did arrive before the stall is not handed over as content.
  EXPECT_TRUE(got->content.empty());
  EXPECT_FALSE(got->error.empty());
}

TEST_F(TransportTest, ExitCodesMapToStates) {
  const std::pair<int, CurlState> cases[] = {
      {0, CurlState::COMPLETED}, {6, CurlState::NETWORK_ERROR}, {7, CurlState::CURL_ERROR},
      {22, CurlState::CURL_ERROR}, {28, CurlState::CURL_ERROR}, {42, CurlState::CURL_ERROR}};
  for (auto [code, state] : cases) EXPECT_EQ(CurlHelper::StateForExitCode(code), state) << code;
}

TEST_F(TransportTest, DownloadReportsProgressAndCompletes) {
  PlayHarness h;
  CurlHelper curl;
  std::vector<int> percents;
  std::vector<std::string> etas;
  std::vector<CurlState> states;
  curl.Progress.Subscribe([&](CurlHelper&, int p) { percents.push_back(p); });
  curl.ETAChanged.Subscribe([&](CurlHelper&, const std::string& e) { etas.push_back(e); });
  // The state is read inside the handler, so the list shows what a listener sees at each event; a
  // repeated notification would fail the comparison below.
  curl.StateChanged.Subscribe([&](CurlHelper& c) { states.push_back(c.State()); });
  auto target = dir_ / "sub" / "video.bin";
  std::filesystem::create_directories(target.parent_path());
  // The target already exists. The final comparison shows that these bytes are replaced, and that
  // the transfer does not carry on after them.
  std::ofstream(target) << "old content";
  curl.Download(server_.Url("/slowfile"), target, true);
  EXPECT_TRUE(curl.IsBusy());
  EXPECT_TRUE(h.Log().Contains("[UPDATE]Running curl with arguments: -C - -L --retry 3 --retry-delay 0 --fail"));
  ASSERT_TRUE(runUntil(h, [&] { return !curl.IsBusy(); }, "the download"));
  EXPECT_EQ(curl.State(), CurlState::COMPLETED);
  EXPECT_TRUE(curl.IsNormalState());
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  // Equal neighbours pass, so a percentage may be reported twice but may never fall.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  ASSERT_FALSE(etas.empty());
  EXPECT_TRUE(std::regex_match(etas.front(), std::regex(R"(\d{1,2}:\d\d:\d\d)"))) << etas.front();
  EXPECT_EQ(states, (std::vector<CurlState>{CurlState::WORKING, CurlState::COMPLETED}));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), file_);
  h.RunFrames(2);
  EXPECT_EQ(Engine::World::Find("CURL_MONITOR"), nullptr);
}

TEST_F(TransportTest, FailedPreparationAndHttpErrorsEndInTheirStates) {
  PlayHarness h;
  CurlHelper noFile;
  noFile.Download(server_.Url("/file"), "");
  EXPECT_EQ(noFile.State(), CurlState::LOCAL_ERROR);
  // No frame has run since the call, so the failed state is set within Download.
  EXPECT_FALSE(noFile.CurlProcess.Valid());  // nothing is started for a target that could not be prepared

  CurlHelper missing;
  missing.Download(server_.Url("/missing"), dir_ / "missing.bin");
  ASSERT_TRUE(runUntil(h, [&] { return !missing.IsBusy(); }, "the failed download"));
  EXPECT_EQ(missing.State(), CurlState::CURL_ERROR);
  EXPECT_FALSE(missing.IsNormalState());
}

TEST_F(TransportTest, CancelStopsTheTransferAndCleansUp) {
  PlayHarness h;
  CurlHelper idle;
  idle.Cancel();
  EXPECT_TRUE(h.Log().Contains("[UPDATE]Curl process is null or has already exited, no need to clean up file: "));
  EXPECT_EQ(idle.State(), CurlState::NOT_STARTED);

  CurlHelper curl;
  auto target = dir_ / "cancel.bin";
  curl.Download(server_.Url("/slowfile"), target);
  // Cancelling only after the first bytes makes sure that a running transfer is hit, with most of
  // its 600 ms still ahead.
  ASSERT_TRUE(runUntil(h, [&] { return curl.CurlProcess.BytesReceived() > 0; }, "the first bytes"));
  curl.Cancel();
  EXPECT_TRUE(h.Log().Contains("[UPDATE]Killing curl process"));
  EXPECT_TRUE(h.Log().Contains("[UPDATE]Cleaning up file after canceling download: " + std::filesystem::absolute(target).string()));
  // The file is gone when Cancel returns, though the state changes only once the monitor has run.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(curl.State(), CurlState::WORKING);  // the monitor sets the end state
  ASSERT_TRUE(runUntil(h, [&] { return !curl.IsBusy(); }, "the monitor to see the end"));
  // A cancelled download ends in the same state as a failed one; listeners cannot tell them apart
  // by it.
  EXPECT_EQ(curl.State(), CurlState::CURL_ERROR);
}

TEST_F(TransportTest, HelperDestroyedMidDownloadLeavesNothingRunning) {
  PlayHarness h;
  {
    CurlHelper curl;
    curl.Download(server_.Url("/slowfile"), dir_ / "gone.bin");
    h.RunFrames(3);
  }
  // The monitor goes with its helper; the cancelled transfer ends on its worker after, and only
  // then is its file closed (until then the folder cannot be cleared).
  EXPECT_TRUE(h.AwaitWork([] { return Engine::World::Find("CURL_MONITOR") == nullptr; },
                          "the download monitor to go after its helper"));
  EXPECT_TRUE(h.AwaitWork([] { return Engine::PendingWebRequests() == 0; },
                          "the cancelled transfer to end on its worker"));
}

}  // namespace
