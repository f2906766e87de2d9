/*
 * Runs the connectivity checker against local servers whose answers each test can set, so that its
 * verdict, log text and timing are checked without a real network. The fixture starts one HTTPS
 * and one HTTP server, points the endpoints at them and resets the checker's state. setProbes()
 * picks the six behaviours, the handlers on the server threads read them under a mutex, and
 * runCheck() drives one check to its end. The first probe is the publisher's and its success
 * decides the result alone; without it, three successes are needed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "PlayHarness.h"
#include "data/ConnectivityChecker.h"
#include "data/Endpoints.h"
#include "data/HTTPConnectivityTester.h"
#include "engine/app/Application.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/net/Http.h"

using namespace KivUtils::Data;
using Engine::Testing::LoopbackServer;
using Engine::Testing::PlayHarness;
using Engine::Testing::TestCertificates;

namespace {

// Silent holds the request open without an answer. Up comes first, so the zero-initialised probes_
// means that all six paths answer well until a test sets something else.
enum class Probe { Up, Down, Silent };

// Probes 1 to 3 on one HTTPS server, 4 to 6 on one HTTP server, as the table of probes has them.
class ConnectivityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& certs = TestCertificates::Get();
    ASSERT_TRUE(certs.ok);
    // The HTTPS server's certificate is signed by the test CA, so the CA has to be in the default
    // policy before the checker sends its requests.
    Engine::Http::SetDefaultCertificatePolicy({certs.caCert});
    tls_ = std::make_unique<LoopbackServer>(certs.serverCert, certs.serverKey);
    plain_ = std::make_unique<LoopbackServer>();
    const char* paths[] = {"/VERSIONS/CHECKER", "/generate_204", "/hotspot-detect.html", "/cdn-cgi/trace", "/ncsi.txt", "/"};
    for (int i = 0; i < 6; ++i) {
      auto& server = i < 3 ? tls_->Http() : plain_->Http();
      server.Get(paths[i], [this, i](const httplib::Request&, httplib::Response& res) {
        ++hits_[i];
        switch (probe(i)) {
          // Index 1 answers 204 with no content; the other paths answer 200 with a short body.
          case Probe::Up: res.set_content(i == 1 ? "" : "ok", "text/plain"); res.status = i == 1 ? 204 : 200; break;
          case Probe::Down: res.status = 503; break;
          case Probe::Silent:
            // 700 steps of 20 ms hold the request for up to 14 seconds; looking at stop_ in each
            // step lets the handler end within about 20 ms of TearDown().
            for (int k = 0; k < 700 && !stop_; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
      });
    }
    tls_->Start();
    plain_->Start();
    // The endpoints can be filled in only after Start(), because Url() contains the port that
    // Start() obtained.
    Endpoints e = Endpoints::BuildDefaults();
    e.publisherSite = tls_->Url("");
    e.probes = {tls_->Url(""), tls_->Url(""), plain_->Url(""), plain_->Url(""), plain_->Url("")};
    Endpoints::Override(e);
    ConnectivityChecker::ResetForTests();
    Engine::Application::SetArguments({"kiv"});
    // The process id keeps test programs that run at the same time out of each other's folder.
    docs_ = std::filesystem::temp_directory_path() / ("kiv-docs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(docs_);
    Engine::Paths::OverrideDocuments(docs_);
  }
  void TearDown() override {
    // Set before the servers stop, so that silent handlers leave their loops instead of holding up
    // the join in Stop().
    stop_ = true;
    tls_->Stop();
    plain_->Stop();
    // Endpoints, certificate policy, checker state and path overrides outlive the fixture object,
    // so they are put back here for the tests that follow.
    Endpoints::Reset();
    Engine::Http::SetDefaultCertificatePolicy({});
    ConnectivityChecker::ResetForTests();
    Engine::Paths::ClearOverrides();
    std::filesystem::remove_all(docs_);
  }

  // Called on the server threads while a test may be in setProbes(), hence the lock and the return
  // by value.
  Probe probe(int i) {
    std::lock_guard lock(m_);
    return probes_[i];
  }
  void setProbes(std::array<Probe, 6> p) {
    std::lock_guard lock(m_);
    probes_ = p;
  }

  // Runs a whole check; returns the final status and the wall time it took.
  std::pair<ConnectivityStatus, double> runCheck(PlayHarness& h) {
    std::vector<ConnectivityStatus> events;
    // The handler refers to the local events, so it has to be unsubscribed before this method
    // returns.
    auto sub = ConnectivityChecker::StateChanged.Subscribe([&](ConnectivityStatus s) { events.push_back(s); });
    auto start = std::chrono::steady_clock::now();
    ConnectivityChecker::CheckInternet();
    EXPECT_EQ(ConnectivityChecker::Status(), ConnectivityStatus::CHECKING);
    h.AwaitWork([&] { return ConnectivityChecker::Status() != ConnectivityStatus::CHECKING; }, "the connectivity check");
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ConnectivityChecker::StateChanged.Unsubscribe(sub);
    // One event for CHECKING and one for the final status; a third would mean that the result was
    // announced twice.
    EXPECT_EQ(events.size(), 2u);
    if (!events.empty()) {
      EXPECT_EQ(events.front(), ConnectivityStatus::CHECKING);
    }
    // The object that carries the checker is expected to be gone two frames after the result.
    h.RunFrames(2);
    EXPECT_EQ(Engine::World::Find("INTERNET_CHECKER"), nullptr);
    return {ConnectivityChecker::Status(), secs};
  }

  std::unique_ptr<LoopbackServer> tls_, plain_;
  std::mutex m_;
  std::array<Probe, 6> probes_{};
  std::array<std::atomic<int>, 6> hits_{};
  std::atomic<bool> stop_{false};
  std::filesystem::path docs_;
};

TEST_F(ConnectivityTest, AuthoritativeRuleAndMajority) {
  using P = Probe;
  struct Case {
    const char* name;
    std::array<Probe, 6> probes;
    ConnectivityStatus expected;
    const char* line;
  };
  // The two middle cases lie on both sides of the threshold: with the publisher down, probes 2, 4
  // and 6 make three successes and CONNECTED, while probes 2 and 5 make two and NOT_CONNECTED. The
  // line texts are searched for letter by letter, so their spelling has to stay the same as in the
  // checker's log.
  const Case cases[] = {
      {"only the publisher", {P::Up, P::Down, P::Down, P::Down, P::Down, P::Down}, ConnectivityStatus::CONNECTED,
       "Conectivity checker found authorititive connection"},
      {"publisher down, three up", {P::Down, P::Up, P::Down, P::Up, P::Down, P::Up}, ConnectivityStatus::CONNECTED,
       "ConnectivityChecker final status: CONNECTED with 3 connected"},
      {"publisher down, two up", {P::Down, P::Up, P::Down, P::Down, P::Up, P::Down}, ConnectivityStatus::NOT_CONNECTED,
       "ConnectivityChecker final status: NOT_CONNECTED with 2 connected"},
      {"all up", {P::Up, P::Up, P::Up, P::Up, P::Up, P::Up}, ConnectivityStatus::CONNECTED,
       "Conectivity checker found authorititive connection"},
  };
  for (const auto& c : cases) {
    PlayHarness h;
    setProbes(c.probes);
    auto [status, secs] = runCheck(h);
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_TRUE(h.Log().Contains(c.line)) << c.name;
    EXPECT_TRUE(h.Log().Contains(std::string("ConnectivityChecker complete, status: ") + ConnectivityStatusName(c.expected)));
    EXPECT_LT(secs, 5.0) << c.name;
  }
}

TEST_F(ConnectivityTest, NoNetworkGivesSixFailuresAndNotConnected) {
  const int closed = Engine::Testing::ClosedLoopbackPort();
  Endpoints e = Endpoints::Get();
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed);
  e.publisherSite = dead;
  // All six addresses are equal, so the log has to name this one six times: once for the publisher
  // and five times for the other probes.
  e.probes = {dead, dead, dead, dead, dead};
  Endpoints::Override(e);
  PlayHarness h;
  auto [status, secs] = runCheck(h);
  EXPECT_EQ(status, ConnectivityStatus::NOT_CONNECTED);
  EXPECT_EQ(h.Log().Count("Test for " + dead), 6u);
  EXPECT_EQ(h.Log().Count("failed!"), 6u);
  EXPECT_TRUE(h.Log().Contains("with 0 connected"));
  EXPECT_LT(secs, 5.0);
}

TEST_F(ConnectivityTest, AProbeThatNeverAnswersIsEndedByTheTimeout) {
  PlayHarness h;
  // Probes 2 to 4 already give the three successes, yet the check has to last for about the whole
  // TIMEOUT (in milliseconds), because the publisher's probe is still open and could decide the
  // result.
  setProbes({Probe::Silent, Probe::Up, Probe::Up, Probe::Up, Probe::Down, Probe::Down});
  auto [status, secs] = runCheck(h);
  EXPECT_EQ(status, ConnectivityStatus::CONNECTED);
  EXPECT_TRUE(h.Log().Contains("with 3 connected"));
  EXPECT_GE(secs, HTTPConnectivityTester::TIMEOUT / 1000.0 - 0.5);
  EXPECT_LT(secs, HTTPConnectivityTester::TIMEOUT / 1000.0 + 2.0);
}

TEST_F(ConnectivityTest, DiagnosticSwitchesGiveSuccess) {
  // With all probes down, CONNECTED can come only from one of the switches.
  setProbes({Probe::Down, Probe::Down, Probe::Down, Probe::Down, Probe::Down, Probe::Down});
  {
    PlayHarness h;
    Engine::Application::SetArguments({"kiv", "disable_connectivity"});
    EXPECT_EQ(runCheck(h).first, ConnectivityStatus::CONNECTED);
    EXPECT_TRUE(h.Log().Contains("Disable connectivitiy verification (Arg)!"));
    EXPECT_TRUE(h.Log().Contains("ConnectivityChecker is disabled, will give success!"));
    // If the argument stayed set, the marker runs below would succeed even when the marker file
    // went unnoticed.
    Engine::Application::SetArguments({"kiv"});
  }
  for (const char* marker : {"kiv_disable_connectivity", "kiv_disable_connectivity.txt"}) {
    PlayHarness h;
    std::ofstream(docs_ / marker) << "";
    EXPECT_EQ(runCheck(h).first, ConnectivityStatus::CONNECTED) << marker;
    EXPECT_TRUE(h.Log().Contains("Disable connectivitiy verification (File)!")) << marker;
    // Removed so that the next name is tested alone.
    std::filesystem::remove(docs_ / marker);
  }
}

TEST_F(ConnectivityTest, SecondCheckDuringACheckMakesNoSecondChecker) {
  PlayHarness h;
  setProbes({Probe::Up, Probe::Up, Probe::Up, Probe::Up, Probe::Up, Probe::Up});
  ConnectivityChecker::CheckInternet();
  ConnectivityChecker::CheckInternet();
  h.RunFrames(1);
  EXPECT_EQ(Engine::World::FindComponents<ConnectivityChecker>().size(), 1u);
  ASSERT_TRUE(h.AwaitWork([&] { return ConnectivityChecker::Status() == ConnectivityStatus::CONNECTED; }, "the check"));
  // A finished check can run again.
  ConnectivityChecker::CheckInternet();
  EXPECT_EQ(ConnectivityChecker::Status(), ConnectivityStatus::CHECKING);
  h.AwaitWork([&] { return ConnectivityChecker::Status() == ConnectivityStatus::CONNECTED; }, "the second check");
  // One request from the first pair of calls and one from the later run; a second checker made by
  // the repeated call would have raised this to three.
  EXPECT_EQ(hits_[0].load(), 2);
}

TEST_F(ConnectivityTest, CheckerDestroyedWhileProbesRunIsLeftAloneByThem) {
  setProbes({Probe::Silent, Probe::Silent, Probe::Silent, Probe::Up, Probe::Up, Probe::Up});
  {
    PlayHarness h;
    ConnectivityChecker::CheckInternet();
    h.RunFrames(3);
    // Destroys the checker in the middle of its work, with three probes still held open; the
    // status has to return to NOT_CHECKED rather than stay at CHECKING.
    Engine::Destroy(Engine::World::Find("INTERNET_CHECKER"));
    h.RunFrames(1);
    EXPECT_EQ(ConnectivityChecker::Status(), ConnectivityStatus::NOT_CHECKED);
  }
  // Let the answering probes report into nothing, then release the silent ones.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Lets the silent handlers return, after which the number of running probes has to fall to zero
  // although their checker no longer exists.
  stop_ = true;
  EXPECT_TRUE(Engine::Testing::WaitUntil([] { return HTTPConnectivityTester::RunningProbes() == 0; },
                                         "the released probes to end"));
}

}  // namespace
