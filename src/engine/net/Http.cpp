/*
 * Runs blocking HTTP transfers through libcurl and reports how they ended. Perform checks the
 * offline flag, sets curl up and calls performOnce again while transient and the retry count allow
 * it. performOnce fills a new handle from the request and gives a Transfer record to onWrite,
 * onHeader and onProgress, which curl calls on the same thread; classify then turns the outcome
 * into a WebResult. Threads share the offline flag and cancel counter as atomics and the default
 * certificate policy behind a mutex.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/events/Jobs.h"

namespace Engine {
namespace {

// Raised to abort transfers. Perform remembers the value it starts with and onProgress stops once
// the two differ, so a request begun after the raise runs normally and nothing has to be reset.
std::atomic<std::uint64_t> g_cancelGeneration{0};
std::atomic<bool> g_offline{false};

// A transfer running as a background job ends early when the jobs are reset or shut down.
[[maybe_unused]] const bool g_cancelHook = (Jobs::AddCancelHook([] { g_cancelGeneration.fetch_add(1); }), true);

std::mutex& policyMutex() {
  static std::mutex m;
  return m;
}
CertificatePolicy& defaultPolicy() {
  static CertificatePolicy p;
  return p;
}

// curl_global_init must finish before other curl calls; call_once makes threads that arrive
// together wait for the first.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const WebRequestDef* def = nullptr;
  const Http::ProgressFn* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::uint64_t generation = 0;
  std::string body;
  std::FILE* file = nullptr;
  std::uint64_t resumedFrom = 0;
  std::uint64_t received = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  long lastStatus = 0;
  std::string statusLine;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Returning fewer bytes than given makes curl end the transfer. The limit is tested before
// storing, so a chunk that would cross it is dropped whole: with maxBodyBytes 100 and 90 bytes
// held, a chunk of 20 makes 110 and body stays at 90.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->file) {
    if (t->resumedFrom + t->received + n > t->def->maxFileBytes) {
      t->tooLarge = true;
      return 0;
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->writeFailed = true;
      return 0;
    }
  } else {
    if (t->body.size() + n > t->def->maxBodyBytes) {
      t->tooLarge = true;
      return 0;
    }
    t->body.append(data, n);
  }
  t->received += n;
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Redirects bring several status lines; each overwrites the last, so the final answer's text
    // remains.
    t->statusLine = std::string(line);
  }
  return n;
}

// A non-zero return aborts with CURLE_ABORTED_BY_CALLBACK. curl also calls this while no data
// flows, so a cancel is noticed on a silent connection too.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel && t->cancel->load()) return 1;
  if (g_cancelGeneration.load() != t->generation) return 1;
  if (t->progress && *t->progress) {
    WebProgress p;
    // curl counts new bytes only: a file resumed at 1000 with 200 of 500 bytes fetched reports
    // 1200 of 1500. An unknown length stays 0 and does not become the old size.
    p.received = t->resumedFrom + static_cast<std::uint64_t>(dlNow);
    p.total = dlTotal > 0 ? t->resumedFrom + static_cast<std::uint64_t>(dlTotal) : 0;
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t->started).count();
    p.bytesPerSecond = secs > 0 ? static_cast<double>(dlNow) / secs : 0;
    (*t->progress)(p);
  }
  return 0;
}

// The status is checked besides the code, because HTTP errors share CURLE_HTTP_RETURNED_ERROR: 503
// is worth another attempt, 404 is not.
bool transient(const WebResponse& r) {
  switch (r.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return true;
    default:
      break;
  }
  return r.status == 408 || r.status == 429 || r.status == 500 || r.status == 502 || r.status == 503 ||
         r.status == 504;
}

// The flags go first, as they record why onWrite refused data. Codes without a case, such as
// timeouts, failed certificate checks and a cancel, end as ConnectionError.
WebResult classify(CURLcode code, const Transfer& t) {
  if (t.tooLarge || t.writeFailed) return WebResult::DataProcessingError;
  switch (code) {
    case CURLE_OK:
      return WebResult::Success;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
      return WebResult::ProtocolError;
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_FILE_COULDNT_READ_FILE:
      return WebResult::DataProcessingError;
    default:
      return WebResult::ConnectionError;
  }
}

// Escapes keys and values separately, so their own & and = cannot split a field: "a b" with "1&2"
// becomes a%20b=1%262.
std::string formBody(CURL* curl, const WebFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    char* ek = curl_easy_escape(curl, k.data(), static_cast<int>(k.size()));
    char* ev = curl_easy_escape(curl, v.data(), static_cast<int>(v.size()));
    out += ek ? ek : "";
    out += '=';
    out += ev ? ev : "";
    curl_free(ek);
    curl_free(ev);
  }
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool Http::IsLoopbackUrl(std::string_view url) {
  const std::string u = lowerAscii(url);
  const auto scheme = u.find("://");
  if (scheme == std::string::npos) return false;
  std::string_view rest = std::string_view(u).substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);  // user:pass@
  std::string_view host;
  if (rest.starts_with("[")) {
    host = rest.substr(0, rest.find(']') == std::string_view::npos ? rest.size() : rest.find(']') + 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 2, digits = 0;  // "127" is the first part
  for (char c : host.substr(4)) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4 && digits > 0;
}

namespace {

// Rounds up, because curl reads 0 as its own default or as no limit: 0.0002 s becomes 1 ms, not 0.
long toMs(double seconds) { return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000.0)) : 0; }

WebResponse performOnce(const WebRequestDef& def, const Http::ProgressFn& progress, const std::atomic<bool>* cancel,
                        std::uint64_t generation) {
  WebResponse r;
  // Plain http is spoken only with this machine (tests, local tools); everything else is https.
  if (lowerAscii(def.url.substr(0, 7)) == "http://" && !Http::IsLoopbackUrl(def.url)) {
    r.result = WebResult::ProtocolError;
    r.code = CURLE_UNSUPPORTED_PROTOCOL;
    r.error = "Plain http is only used with this machine; refusing " + def.url;
    return r;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.result = WebResult::ConnectionError;
    r.code = CURLE_FAILED_INIT;
    r.error = "The transfer could not be set up";
    return r;
  }
  Transfer t;
  t.def = &def;
  t.progress = &progress;
  t.cancel = cancel;
  t.generation = generation;

  if (!def.outputFile.empty()) {
    std::error_code ec;
    std::uint64_t have = 0;
    // Read anew for each attempt, so a retry with resume continues after the bytes already
    // written; without resume, wb empties the file. A size that cannot be read counts as 0 and
    // starts over.
    if (def.resume && std::filesystem::exists(def.outputFile, ec)) have = std::filesystem::file_size(def.outputFile, ec);
    if (ec) have = 0;
    t.file = std::fopen(def.outputFile.c_str(), have > 0 ? "ab" : "wb");
    if (!t.file) {
      curl_easy_cleanup(curl);
      r.result = WebResult::DataProcessingError;
      r.code = CURLE_WRITE_ERROR;
      r.error = "Cannot open " + def.outputFile.string() + " for writing";
      return r;
    }
    t.resumedFrom = have;
    if (have > 0) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(have));
    // Lets curl refuse an announced length early. Only the missing part counts: a limit of 100
    // with 30 on disk leaves 70. The min keeps the unsigned subtraction from wrapping when the
    // file already exceeds the limit.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(def.maxFileBytes - std::min(have, def.maxFileBytes)));
  }

  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_URL, def.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https; from this machine it may go on in plain http.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, Http::IsLoopbackUrl(def.url) ? "http,https" : "https");
  // Otherwise curl may use signals for timeouts, which can crash a program with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, def.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, def.maxRedirects);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMs(def.connectTimeout));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMs(def.timeout));
  // Both values are at least 1, since 0 turns curl's check off: stallSeconds of 0.4 would round to
  // 0 and becomes 1.
  if (def.stallSeconds > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, def.stallBytesPerSecond));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(def.stallSeconds)));
  }
  if (!def.keepAlive) curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  // Certificate checks stay on whatever the policy says.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const CertificatePolicy policy = def.certificate ? *def.certificate : Http::DefaultCertificatePolicy();
  const std::string caFile = policy.caFile.string();
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());

  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // curl keeps only a pointer to these bytes, so the string must stay unchanged until
  // curl_easy_perform returns.
  std::string postBody;
  // A form or body makes a POST even when method is still GET. A PUT body takes the same path, and
  // CURLOPT_CUSTOMREQUEST below replaces the verb.
  const bool post = def.form.has_value() || def.body.has_value() || def.method == "POST";
  if (def.form) {
    postBody = formBody(curl, *def.form);
  } else if (def.body) {
    postBody = *def.body;
  }
  if (post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.data());
  }
  if (def.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (def.method != "GET" && def.method != "POST") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, def.method.c_str());
  }

  curl_slist* headers = nullptr;
  bool hasContentType = false;
  for (const auto& [k, v] : def.headers) {
    std::string line = k + ": " + v;
    headers = curl_slist_append(headers, line.c_str());
    // Header names ignore case, and the size test rejects longer names with the same first 12
    // characters. A type given by the caller replaces the form default.
    if (curl_strnequal(k.c_str(), "Content-Type", 12) && k.size() == 12) hasContentType = true;
  }
  if (def.form && !hasContentType)
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  if (!def.keepAlive) headers = curl_slist_append(headers, "Connection: close");
  // Answers arrive whole; no 100-continue round trip.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  if (effective) r.effectiveUrl = effective;
  r.status = status;

  // A complete file asked to resume answers 416: nothing is missing.
  if (code == CURLE_OK && status == 416 && t.resumedFrom > 0) status = r.status = 206;
  // Must run before classify: a 404 takes CURLE_HTTP_RETURNED_ERROR and becomes ProtocolError,
  // with its body kept. With failOnHttpError off the same answer is a Success, and the caller has
  // to look at status.
  if (code == CURLE_OK && def.failOnHttpError && status >= 400) {
    code = CURLE_HTTP_RETURNED_ERROR;
    r.error = t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine;
  }
  if (code == CURLE_FILESIZE_EXCEEDED) t.tooLarge = true;  // told by the announced length, before any byte
  r.code = static_cast<int>(code);
  r.result = classify(code, t);
  if (r.result != WebResult::Success && r.error.empty()) {
    if (t.tooLarge) {
      r.error = "The answer is larger than " +
                std::to_string(def.outputFile.empty() ? def.maxBodyBytes : def.maxFileBytes) + " bytes";
    } else if (t.writeFailed) {
      r.error = "Writing " + def.outputFile.string() + " failed";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      r.error = "Cancelled";
    } else {
      r.error = curl_easy_strerror(code);
      if (errbuf[0]) r.error += std::string(": ") + errbuf;
    }
  }
  r.body = std::move(t.body);
  r.bytesReceived = t.received;

  // The handle refers to this list without copying it, so it is freed only after the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (t.file) std::fclose(t.file);
  return r;
}

}  // namespace

const char* WebResultName(WebResult result) {
  switch (result) {
    case WebResult::InProgress: return "InProgress";
    case WebResult::Success: return "Success";
    case WebResult::ConnectionError: return "ConnectionError";
    case WebResult::ProtocolError: return "ProtocolError";
    case WebResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

// Perform reads this when it starts; a transfer already running goes on.
void Http::SetOffline(bool offline) { g_offline = offline; }
bool Http::IsOffline() { return g_offline.load(); }

WebResponse Http::Perform(const WebRequestDef& def, const ProgressFn& progress, const std::atomic<bool>* cancel) {
  if (g_offline.load()) {
    WebResponse off;
    off.result = WebResult::ConnectionError;
    off.code = 7;  // could not connect
    off.error = "the network is off for this run";
    off.effectiveUrl = def.url;
    return off;
  }
  globalInit();
  // Taken once, outside the loop, so a CancelAll during one attempt or the pause also ends the
  // attempts after it.
  const std::uint64_t generation = g_cancelGeneration.load();
  WebResponse r;
  for (int attempt = 0;; ++attempt) {
    r = performOnce(def, progress, cancel, generation);
    // With retries 2 the loop runs attempts 0, 1 and 2 at most, and the last response is returned
    // whether it worked or not.
    if (r.Ok() || attempt >= def.retries || !transient(r)) break;
    if ((cancel && cancel->load()) || g_cancelGeneration.load() != generation) break;
    if (def.retryDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(def.retryDelay));
  }
  return r;
}

void Http::SetDefaultCertificatePolicy(CertificatePolicy policy) {
  std::lock_guard lock(policyMutex());
  defaultPolicy() = std::move(policy);
}

// The copy is made under the lock, so a caller never reads a policy while another thread replaces
// it.
CertificatePolicy Http::DefaultCertificatePolicy() {
  std::lock_guard lock(policyMutex());
  return defaultPolicy();
}

std::string Http::EscapeData(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Works byte by byte, so a UTF-8 character gives one escape per byte: C3 A9 becomes %C3%A9. The
  // type must be unsigned, as a negative char would index outside hex.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Http::FormatDuration(double seconds) {
  // Rounds before splitting, so 59.6 shows as 0:01:00; 3725 gives 1:02:05. Negative input and NaN
  // show as 0:00:00.
  long s = seconds > 0 ? std::lround(seconds) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

// Returns at once; a running transfer stops when its next onProgress call sees the new value.
void Http::CancelAll() { g_cancelGeneration.fetch_add(1); }

}  // namespace Engine
