/*
 * Downloads one file at a time through a WebRequest and reports state, percentage and remaining
 * time as events. Init stores the address and clears the target path, Download sends the request
 * and starts Monitor, and Monitor polls the transfer once a frame until its result code becomes
 * the final state. Init has to come before Download(debug), which does nothing without a target.
 * Cancel stops the transfer and removes its file.
 */
#include "data/CurlHelper.h"

#include <chrono>
#include <thread>

#include "data/CertHandlerManager.h"
#include "engine/log/Log.h"

namespace KivUtils::Data {

using Engine::Log;

CurlHelper::~CurlHelper() {
  // Monitor works on this object's members, so it has to stop before they go away.
  if (RoutineHost* m = monitor_.Get()) m->Abort();
  CurlProcess.Cancel();
}

bool CurlHelper::IsNormalState() const {
  return _State == CurlState::NOT_STARTED || _State == CurlState::WORKING || _State == CurlState::COMPLETED;
}

// Code 0 is success and 6 alone is reported as a network error; any other value, such as 22, gives
// CURL_ERROR.
CurlState CurlHelper::StateForExitCode(int code) {
  if (code == 0) return CurlState::COMPLETED;
  if (code == 6) return CurlState::NETWORK_ERROR;
  return CurlState::CURL_ERROR;
}

void CurlHelper::SetState(CurlState state) {
  // Stored before the event, so that handlers read the new state from the object they are given.
  _State = state;
  StateChanged.Raise(*this);
}

void CurlHelper::Download(const std::string& url, const std::filesystem::path& localFile, bool debug) {
  Init(url, localFile);
  Download(debug);
}

void CurlHelper::Init(const std::string& url, const std::filesystem::path& localFile) {
  Url = url;
  TargetFile = localFile;
  PrepareTargetFile(localFile);
}

void CurlHelper::PrepareTargetFile(const std::filesystem::path& localFile) {
  if (localFile.empty()) {
    SetState(CurlState::LOCAL_ERROR);
    return;
  }
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(localFile, ec);
  if (full.has_parent_path() && !std::filesystem::exists(full.parent_path(), ec))
    std::filesystem::create_directories(full.parent_path(), ec);
  // An old file has to go because the download runs with resume on and would otherwise continue
  // from foreign content.
  if (std::filesystem::exists(full, ec)) {
    std::filesystem::remove(full, ec);
    if (ec || std::filesystem::exists(full)) {
      SetState(CurlState::LOCAL_ERROR);
      Log::Error("[UPDATE]Local file " + full.string() + " already exists and delete failed!");
    }
  }
}

void CurlHelper::Download(bool debug) {
  // A target that could not be prepared is never written to.
  if (TargetFile.empty() || _State == CurlState::LOCAL_ERROR || IsBusy()) return;
  SetState(CurlState::WORKING);
  std::error_code ec;
  CurrentLocalFile = std::filesystem::absolute(TargetFile, ec);
  if (debug)
    Log::Info("[UPDATE]Running curl with arguments: -C - -L --retry 3 --retry-delay 0 --fail " + Url + " -o \"" +
              CurrentLocalFile.string() + "\"");

  Engine::WebRequestDef def;
  def.url = Url;
  def.outputFile = CurrentLocalFile;
  // Init has removed any older file, so this serves a repeated Download(debug) without a new Init,
  // which can go on from a partial file.
  def.resume = true;
  def.followRedirects = true;
  def.retries = 3;
  def.retryDelay = 0;
  def.failOnHttpError = true;
  def.stallSeconds = 60;
  // A film over a slow line takes a while, but not for ever, and not without bound on disk.
  def.timeout = kDownloadTimeoutSeconds;
  def.maxFileBytes = kMaxDownloadBytes;
  CertHandlerManager::ApplyCertHandler(def);
  // Forgets what the previous download reported, so that equal values are raised again for this
  // one.
  lastPercent_ = -1;
  lastEta_.clear();
  CurlProcess = Engine::WebRequest::Send(std::move(def));
  monitor_ = RoutineHost::Start("CURL_MONITOR", Monitor());
  // Without the monitor nothing would turn the end of the transfer into a state, so the request is
  // cancelled too.
  if (!monitor_) {
    Log::Error("[UPDATE]Curl process failed to start");
    CurlProcess.Cancel();
    SetState(CurlState::LOCAL_ERROR);
  }
}

Engine::Routine CurlHelper::Monitor() {
  while (!CurlProcess.IsDone()) {
    ReportProgress();
    co_await Engine::NextFrame{};
  }
  // Progress made between the last poll and the end of the transfer is still reported, before the
  // final state.
  ReportProgress();
  // Reset before SetState: a handler may start the next download, and a later reset would drop
  // that download's monitor.
  monitor_.Reset();
  SetState(StateForExitCode(CurlProcess.Response().code));
}

void CurlHelper::ReportProgress() {
  const std::uint64_t total = CurlProcess.BytesTotal();
  // Without a known total there is no percentage, and the division below would be by zero.
  if (total == 0) return;
  const std::uint64_t got = CurlProcess.BytesReceived();
  // Multiplied before dividing, since got / total alone would be 0 until the end; 199 of 200 bytes
  // give 99, as the division rounds down.
  const int percent = static_cast<int>(got * 100 / total);
  const double rate = CurlProcess.BytesPerSecond();
  // got < total also keeps the unsigned subtraction from wrapping.
  if (rate > 0 && got < total) {
    std::string eta = Engine::Http::FormatDuration(static_cast<double>(total - got) / rate);
    if (eta != lastEta_) {
      lastEta_ = eta;
      ETAChanged.Raise(*this, eta);
    }
  }
  // Raised only when the whole percentage changes, and not for 0.
  if (percent > 0 && percent != lastPercent_) {
    lastPercent_ = percent;
    Progress.Raise(*this, percent);
  }
}

// Blocks the calling thread while the transfer stops, for 400 waits of 5 ms, or about 2 seconds,
// at the longest.
void CurlHelper::Cancel() {
  const std::string path = CurrentLocalFile.string();
  if (CurlProcess.Valid() && !CurlProcess.TransferEnded()) {
    Log::Info("[UPDATE]Killing curl process");
    CurlProcess.Cancel();
    // The transfer stops at its next progress check, well within this wait.
    for (int i = 0; i < 400 && !CurlProcess.TransferEnded(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::error_code ec;
  // The file is deleted only after the transfer has ended, as a running one could still be writing
  // to it.
  if (CurlProcess.Valid() && CurlProcess.TransferEnded() && !CurrentLocalFile.empty() &&
      std::filesystem::exists(CurrentLocalFile, ec)) {
    Log::Info("[UPDATE]Cleaning up file after canceling download: " + path);
    if (!std::filesystem::remove(CurrentLocalFile, ec) || ec)
      Log::Error("[UPDATE]Failed to clean up file after canceling download: " + path);
    return;
  }
  Log::Info("[UPDATE]Curl process is null or has already exited, no need to clean up file: " + path);
}

}  // namespace KivUtils::Data
