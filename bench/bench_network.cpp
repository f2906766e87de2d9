// Networking: a whole connectivity check against six loopback probes beside the slowest probe alone.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "Compare.h"
#include "data/ConnectivityChecker.h"
#include "data/Endpoints.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

namespace {

// Must equal the delay of the last handler below: index 5 sleeps 10 * (5 + 1) = 60 ms. It feeds
// the reported counter and the comparison limit, (60 + 20) / 60 or about 1.33, so change it
// together with the delays.
constexpr int kSlowestProbeMs = 60;

// Six probes on one loopback server; probe i answers after 10 * (i + 1) ms.
class ProbeServer {
 public:
  // Binds before the thread starts, so port_ is already set when Base() is called, then waits
  // until the server is running so the first request finds it listening.
  ProbeServer() {
    const char* paths[] = {"/VERSIONS/CHECKER", "/generate_204", "/hotspot-detect.html", "/cdn-cgi/trace", "/ncsi.txt", "/"};
    for (int i = 0; i < 6; ++i) {
      // The index is captured by value because the handlers run on server threads long after this
      // loop has ended.
      server_.Get(paths[i], [i](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * (i + 1)));
        res.set_content("ok", "text/plain");
      });
    }
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopping makes the listen call return, which lets the join finish. The join has to come before
  // the members go, as destroying a joinable std::thread terminates the program.
  ~ProbeServer() {
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

void BM_Net_SlowestProbeAlone(benchmark::State& state) {
  ProbeServer server;
  Engine::WebRequestDef def;
  // "/" is the last path in the server's list, hence the 60 ms one.
  def.url = server.Base() + "/";
  def.keepAlive = false;
  for (auto _ : state) benchmark::DoNotOptimize(Engine::Http::Perform(def));
}
BENCHMARK(BM_Net_SlowestProbeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Net_ConnectivityCheck_SixLoopbackProbes(benchmark::State& state) {
  using KivUtils::Data::ConnectivityChecker;
  using KivUtils::Data::ConnectivityStatus;
  Engine::Log::SetConsoleEcho(false);
  ProbeServer server;
  auto e = KivUtils::Data::Endpoints::BuildDefaults();
  e.publisherSite = server.Base();
  e.probes = {server.Base(), server.Base(), server.Base(), server.Base(), server.Base()};
  // The override outlives this function's locals, so it is taken back at the end; otherwise later
  // code would be pointed at a server that is gone.
  KivUtils::Data::Endpoints::Override(e);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(1.0 / 60.0);
  for (auto _ : state) {
    ConnectivityChecker::CheckInternet();
    // Frames as fast as the loop runs them: the check is decided in the first frame after the last answer.
    while (ConnectivityChecker::Status() == ConnectivityStatus::CHECKING) Engine::Loop::RunFrame(1.0 / 60.0);
    // Leaving CHECKING is not enough: any other outcome marks the run as an error, so a failed
    // check does not pass for a fast one.
    if (ConnectivityChecker::Status() != ConnectivityStatus::CONNECTED) state.SkipWithError("check failed");
  }
  state.counters["slowest_probe_ms"] = kSlowestProbeMs;
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
  KivUtils::Data::Endpoints::Reset();
}
// Real time is used because the wait is mostly sleeping, which CPU time would miss. It and the
// fixed iteration count become part of the benchmark's name, so the comparison below must repeat
// both.
BENCHMARK(BM_Net_ConnectivityCheck_SixLoopbackProbes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// Target: at most the slowest probe + 20 ms.
KIV_BENCH_COMPARE("BM_Net_ConnectivityCheck_SixLoopbackProbes/iterations:10/real_time",
                  "BM_Net_SlowestProbeAlone/iterations:10/real_time", (kSlowestProbeMs + 20.0) / kSlowestProbeMs);

}  // namespace
