// Online logging: the serialise + encrypt + sign cost of one upload of 1000 queued records.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "engine/crypto/Base64.h"
#include "logging/online/InternalOnlineLogger.h"

namespace {

// Keys and records are made once before the timed loop, so only building the body is measured;
// nothing is sent.
void BM_Net_OnlineLogUpload_1000Records(benchmark::State& state) {
  using KivUtils::Common::Logging::Online::InternalOnlineLogger;
  using KivUtils::Common::Logging::Online::OnlineLoggerCrypto;
  // A fixed seed keeps the generated input the same from run to run, so figures stay comparable.
  std::mt19937 rng(7);
  auto bytes = [&](std::size_t n) {
    std::string s;
    // Gives codes 33 to 122, '!' to 'z', so the string holds printable characters and no zero
    // bytes.
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('!' + rng() % 90);
    return s;
  };
  const OnlineLoggerCrypto crypto(Engine::Base64::Encode(bytes(32)), Engine::Base64::Encode(bytes(16)));
  // 66 bytes encode to 88 Base64 characters with no padding, as 66 divides by 3.
  const std::string secret = Engine::Base64::Encode(bytes(66));
  InternalOnlineLogger::LogDataContainer c;
  for (int i = 0; i < 1000; ++i) {
    InternalOnlineLogger::LogData d;
    d.uuid = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    d.message = "Settings saved to the persistent data folder, entry " + std::to_string(i);
    d.tags = {"SAVE_FILE"};
    d.stackTrace = "at KivUtils::Data::SaveFile::Flush() in SaveFile.cpp:120\nat Engine::Loop::RunFrame(double)";
    d.PID = 4242;
    d.timestamp = 1700000000 + i;
    d.NOnce = std::to_string(rng());
    c.logs.push_back(std::move(d));
  }
  // Lives outside the loop because each body is destroyed with its iteration; the counter reports
  // the last one's size, in units of 1024 bytes.
  std::size_t size = 0;
  for (auto _ : state) {
    std::string body = InternalOnlineLogger::BuildUploadBody(c, crypto, secret);
    size = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["body_kB"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_Net_OnlineLogUpload_1000Records)->Unit(benchmark::kMillisecond);

}  // namespace
