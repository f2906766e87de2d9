#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Which roots a request trusts. The chain and the host name are always checked; a policy only
// chooses the trust anchors, never whether to check.
struct CertificatePolicy {
  std::filesystem::path caFile;  // PEM bundle of trusted roots; empty: the system's store
};

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebResultName(WebResult result);

using WebFields = std::vector<std::pair<std::string, std::string>>;

// One request, with defaults that never leave a caller waiting on a dead server.
struct WebRequestDef {
  std::string method = "GET";  // GET, POST, HEAD, PUT, DELETE
  std::string url;
  WebFields headers;
  std::optional<WebFields> form;  // POST as application/x-www-form-urlencoded
  std::optional<std::string> body;  // raw POST body (form wins when both are set)
  double connectTimeout = 10;     // seconds to set up the connection, TLS included
  // Whole transfer, so a server that drips bytes cannot hold a request for good; 0 (no overall
  // limit) must be asked for.
  double timeout = 120;
  double stallSeconds = 20;       // give up when slower than stallBytesPerSecond this long
  long stallBytesPerSecond = 1;
  bool followRedirects = true;
  long maxRedirects = 10;
  bool keepAlive = true;
  bool failOnHttpError = true;    // a status of 400 or more is a ProtocolError
  std::uint64_t maxBodyBytes = 16u << 20;  // kept in memory; larger answers fail
  std::optional<CertificatePolicy> certificate;  // none: Http::DefaultCertificatePolicy()
  std::filesystem::path outputFile;  // when set the body goes to this file, not to memory
  std::uint64_t maxFileBytes = 4ull << 30;  // outputFile (resumed part included); larger fails
  bool resume = false;               // continue a partial outputFile
  int retries = 0;                   // extra attempts after a transient failure
  double retryDelay = 0;             // seconds between attempts
};

struct WebResponse {
  WebResult result = WebResult::InProgress;
  long status = 0;           // HTTP status of the last answer, 0 when none arrived
  int code = 0;              // transfer code (0 ok, 6 host not resolved, 22 HTTP error, ...)
  std::string error;         // empty on success
  std::string body;          // in-memory body (also kept for error statuses)
  std::uint64_t bytesReceived = 0;  // body bytes of this request (file: excluding resumed part)
  std::string effectiveUrl;
  bool Ok() const { return result == WebResult::Success; }
};

struct WebProgress {
  std::uint64_t received = 0;  // bytes of the target so far (a resumed file counts its old part)
  std::uint64_t total = 0;     // 0 when unknown
  double bytesPerSecond = 0;
};

class Http {
 public:
  using ProgressFn = std::function<void(const WebProgress&)>;
  // Blocking; for background threads. `cancel` may be set from any thread to abort.
  static WebResponse Perform(const WebRequestDef& def, const ProgressFn& progress = {},
                             const std::atomic<bool>* cancel = nullptr);

  // Off: every transfer fails at once with a connection error and no socket is opened (replays
  // and recorded sessions, which must not depend on a network).
  static void SetOffline(bool offline);
  static bool IsOffline();

  static void SetDefaultCertificatePolicy(CertificatePolicy policy);
  static CertificatePolicy DefaultCertificatePolicy();

  // Percent-encoding of a data string: everything but A-Z a-z 0-9 - . _ ~ is escaped.
  static std::string EscapeData(std::string_view text);
  // "h:mm:ss" for up to 9 hours, "hh:mm:ss" above.
  static std::string FormatDuration(double seconds);
  // Aborts every transfer in flight (quitting).
  static void CancelAll();
  // Whether the address names this machine (localhost, 127.x.x.x, [::1]): the only hosts spoken to
  // in plain http.
  static bool IsLoopbackUrl(std::string_view url);
};

}  // namespace Engine
