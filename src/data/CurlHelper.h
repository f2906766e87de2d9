#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/RoutineHost.h"
#include "engine/events/Event.h"
#include "engine/net/WebRequest.h"

namespace KivUtils::Data {

enum class CurlState { NOT_STARTED = 0, WORKING = 1, COMPLETED = 2, NETWORK_ERROR = 3, LOCAL_ERROR = 4, CURL_ERROR = 5 };

// Downloads one file in-process: resumes a partial file, follows redirects, retries 3 times
// without delay and fails on HTTP errors. Progress, time left and state changes are raised on the
// main thread by the monitor routine.
class CurlHelper {
 public:
  static constexpr double kDownloadTimeoutSeconds = 3 * 3600;
  static constexpr std::uint64_t kMaxDownloadBytes = 4ull << 30;

  CurlHelper() = default;
  ~CurlHelper();
  CurlHelper(const CurlHelper&) = delete;
  CurlHelper& operator=(const CurlHelper&) = delete;

  Engine::WebRequest CurlProcess;  // the transfer, empty before Download
  std::filesystem::path CurrentLocalFile;
  std::string Url;
  std::filesystem::path TargetFile;

  Engine::Event<CurlHelper&, int> Progress;                   // percent done
  Engine::Event<CurlHelper&, const std::string&> ETAChanged;  // "h:mm:ss" or "hh:mm:ss"
  Engine::Event<CurlHelper&> StateChanged;

  CurlState State() const { return _State; }
  bool IsBusy() const { return _State == CurlState::WORKING; }
  bool IsNormalState() const;

  void Download(const std::string& url, const std::filesystem::path& localFile, bool debug = false);
  void Init(const std::string& url, const std::filesystem::path& localFile);
  void PrepareTargetFile(const std::filesystem::path& localFile);
  void Download(bool debug);
  void Cancel();

  // The transfer code that ends a download, as a state: 0 done, 6 (host not resolved) a
  // network error, anything else a transfer error.
  static CurlState StateForExitCode(int code);

 private:
  void SetState(CurlState state);
  Engine::Routine Monitor();
  void ReportProgress();

  CurlState _State = CurlState::NOT_STARTED;
  Engine::Handle<RoutineHost> monitor_;
  int lastPercent_ = -1;
  std::string lastEta_;
};

}  // namespace KivUtils::Data
