/*
 * Exercises the HTTP layer against a local server: blocking requests with Http::Perform, requests
 * sent through WebRequest, certificate checks and the rule for plain http. HttpTest registers one
 * path for each behaviour, such as a redirect loop, a body that breaks off or an answer that
 * trickles, and get() builds a request for a path. A test then changes only the fields it is about
 * and compares result kind, status, body and error text. TlsTest starts a new server for each
 * certificate, because the certificate is fixed when the server is made.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "LoopbackServer.h"
#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/events/MainThreadQueue.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/net/WebRequest.h"

using namespace Engine;
using Engine::Testing::LoopbackServer;
using Engine::Testing::TestCertificates;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Http();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    // Joins content type, X-Test header and body with '|', so that one string comparison shows
    // what the request carried. The path is registered for POST only, so a request reaches it only
    // when its form or body has made it a POST.
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string out = req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Test") + "|" + req.body;
      res.set_content(out, "text/plain");
    });
    // Redirects to itself without end, so the client has to stop at a limit of its own.
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64 * 1024, 'x'), "text/plain");
    });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // half the promised body, then the connection drops
        sink.write(std::string(500, 'a').data(), 500);
        return true;
      });
    });
    // Sends one byte after about 50 x 20 ms = 1 second and repeats this until stop_ is set, so the
    // answer never completes by itself while the connection still shows some life.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 50 && !stop_; ++i) sleepMs(20);
        sink.write("x", 1);
        return !stop_.load();
      });
    });
    // The first and second request get 503 and the third succeeds.
    s.Get("/flaky", [this](const httplib::Request&, httplib::Response& res) {
      if (++flaky_ < 3) {
        res.status = 503;
        return;
      }
      res.set_content("finally", "text/plain");
    });
    s.Get("/file", [this](const httplib::Request&, httplib::Response& res) { res.set_content(file_, "application/octet-stream"); });
    server_.Start();
    // 5000 bytes that repeat every 26, which makes a wrong offset visible: position 1200 has to
    // hold 'E' (1200 % 26 = 4), not the 'A' with which a restarted download would begin.
    for (int i = 0; i < 5000; ++i) file_ += static_cast<char>('A' + i % 26);
  }
  void TearDown() override {
    // The /slow handler goes on until it sees this, so it has to be set before Stop() joins the
    // server thread.
    stop_ = true;
    server_.Stop();
  }

  // Sets only the URL; all other fields keep the defaults of WebRequestDef.
  WebRequestDef get(const std::string& path) {
    WebRequestDef d;
    d.url = server_.Url(path);
    return d;
  }

  // The handlers use the fields declared below, which are destroyed before server_, so the server
  // has to be stopped in TearDown() already.
  LoopbackServer server_;
  std::atomic<int> flaky_{0};
  std::atomic<bool> stop_{false};
  std::string file_;
};

TEST_F(HttpTest, GetAndPostCarryBodiesFieldsAndHeaders) {
  auto r = Http::Perform(get("/hello"));
  EXPECT_EQ(r.result, WebResult::Success);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hi there");
  EXPECT_EQ(r.bytesReceived, 8u);
  EXPECT_TRUE(r.error.empty());

  auto form = get("/echo");
  form.form = WebFields{{"name", "Ana & Ion"}, {"n", "1=2"}};
  r = Http::Perform(form);
  // The middle part is empty because this request sends no X-Test header. Inside the values '&'
  // becomes %26 and '=' becomes %3D, so they can't be taken for the separators between fields.
  EXPECT_EQ(r.body, "application/x-www-form-urlencoded||name=Ana%20%26%20Ion&n=1%3D2");

  auto raw = get("/echo");
  raw.body = "abc;def";
  // The given Content-Type has to be the one that is sent, and the raw body has to arrive without
  // escaping, with its ';' unchanged.
  raw.headers = {{"Content-Type", "text/plain"}, {"X-Test", "yes"}};
  r = Http::Perform(raw);
  EXPECT_EQ(r.body, "text/plain|yes|abc;def");

  r = Http::Perform(get("/moved"));
  EXPECT_EQ(r.body, "hi there");
  // effectiveUrl names the address that finally answered, not the one that was asked for.
  EXPECT_EQ(r.effectiveUrl, server_.Url("/hello"));
}

TEST_F(HttpTest, FailuresEndInTheirKindWithAReason) {
  struct Case {
    const char* name;
    WebRequestDef def;
    WebResult result;
    const char* errorPart;
  };
  WebRequestDef closed;
  closed.url = "http://127.0.0.1:" + std::to_string(Engine::Testing::ClosedLoopbackPort()) + "/";
  WebRequestDef huge = get("/huge");
  // The server offers 64 x 1024 = 65536 bytes against this limit.
  huge.maxBodyBytes = 1000;
  WebRequestDef slow = get("/slow");
  // One byte per second is below 100, so the stall rule has to end this request. slowTotal leaves
  // the stall fields at their defaults and has to end by its overall timeout of 1.5 seconds
  // instead.
  slow.stallBytesPerSecond = 100;
  slow.stallSeconds = 1;
  WebRequestDef slowTotal = get("/slow");
  slowTotal.timeout = 1.5;
  auto fileDir = std::filesystem::temp_directory_path() / ("kiv-net-cap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(fileDir);
  WebRequestDef bigFile = get("/file");
  bigFile.outputFile = fileDir / "big.bin";
  // A download into a file has a limit separate from maxBodyBytes; the 5000 bytes of file_ exceed
  // it.
  bigFile.maxFileBytes = 1000;
  const Case cases[] = {
      {"status 404", get("/missing"), WebResult::ProtocolError, "404"},
      {"nobody listening", closed, WebResult::ConnectionError, "connect"},
      {"redirect loop", get("/loop"), WebResult::ProtocolError, "redirect"},
      {"body over the limit", huge, WebResult::DataProcessingError, "larger than 1000"},
      {"cut in the middle", get("/cut"), WebResult::ConnectionError, ""},
      {"one byte per second, stall limit", slow, WebResult::ConnectionError, ""},
      {"one byte per second, overall limit", slowTotal, WebResult::ConnectionError, "Timeout"},
      {"file over the limit", bigFile, WebResult::DataProcessingError, "larger than 1000"},
  };
  EXPECT_GT(WebRequestDef{}.timeout, 0) << "a request without a timeout of its own must still end";
  EXPECT_GT(WebRequestDef{}.maxFileBytes, 0u);
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    auto r = Http::Perform(c.def);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.result, c.result) << c.name << ": " << r.error;
    // The expected part is only a fragment, so the rest of the message can change without breaking
    // the test.
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.name << ": " << r.error;
    EXPECT_FALSE(r.error.empty()) << c.name;
    EXPECT_LT(secs, 5.0) << c.name;
  }
  std::error_code ec;
  // For a missing file this overload returns the largest possible value instead of throwing, so
  // the check also requires that the cut-off file is still there.
  EXPECT_LE(std::filesystem::file_size(bigFile.outputFile, ec), 1000u) << "the file grew past its limit";
  std::filesystem::remove_all(fileDir);
  auto notFound = Http::Perform(get("/missing"));
  EXPECT_EQ(notFound.body, "nothing here");  // the body of an error status stays readable
  EXPECT_EQ(notFound.code, 22);
}

TEST_F(HttpTest, RetriesTransientFailures) {
  auto d = get("/flaky");
  // The two 503 answers use up two of the three retries; a counter of exactly 3 shows that nothing
  // more is sent after the success.
  d.retries = 3;
  auto r = Http::Perform(d);
  EXPECT_EQ(r.result, WebResult::Success);
  EXPECT_EQ(r.body, "finally");
  EXPECT_EQ(flaky_.load(), 3);
}

TEST_F(HttpTest, DownloadResumesAPartialFile) {
  auto dir = std::filesystem::temp_directory_path() / ("kiv-net-download-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto target = dir / "part.bin";
  { std::ofstream(target, std::ios::binary) << file_.substr(0, 1200); }
  auto d = get("/file");
  d.outputFile = target;
  d.resume = true;
  std::uint64_t lastSeen = 0, total = 0;
  auto r = Http::Perform(d, [&](const WebProgress& p) {
    lastSeen = p.received;
    // A total of zero is skipped, so a report without a total can't overwrite one already seen.
    if (p.total) total = p.total;
  });
  ASSERT_EQ(r.result, WebResult::Success) << r.error;
  // 206 shows that only the missing range was sent. bytesReceived counts this transfer alone, 5000
  // - 1200 = 3800, while the progress values count the whole file including the part already on
  // disk.
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.bytesReceived, file_.size() - 1200);
  EXPECT_EQ(lastSeen, file_.size());
  EXPECT_EQ(total, file_.size());
  std::ifstream in(target, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, file_);

  // Asking again for a complete file is not an error.
  r = Http::Perform(d);
  EXPECT_EQ(r.result, WebResult::Success) << r.error;
  std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, AsyncRequestCompletesOnTheMainThread) {
  // Makes the test's own thread the main thread, so that IsMainThread() in the callback tells
  // whether it ran here.
  Log::MarkMainThread();
  bool calledOnMain = false;
  std::string body;
  auto req = WebRequest::Send(get("/hello"), [&](const WebResponse& r) {
    calledOnMain = Log::IsMainThread();
    body = r.body;
  });
  ASSERT_TRUE(Engine::Testing::WaitUntil([&] {
    // No harness runs frames in this test, so it empties the queue itself; this is what brings the
    // callback onto this thread.
    MainThreadQueue::RunPending();
    return req.IsDone();
  }, "the request for /hello"));
  EXPECT_TRUE(calledOnMain);
  EXPECT_EQ(body, "hi there");
  EXPECT_EQ(req.Response().status, 200);
}

TEST_F(HttpTest, RoutineAwaitsARequestAndCancelEndsIt) {
  Engine::Testing::PlayHarness h;
  auto* obj = World::Create("host");
  struct Host : Component {};
  auto* host = obj->Add<Host>();
  WebResponse seen;
  bool finished = false;
  WebRequest slow = WebRequest::Send(get("/slow"));
  // The request and the two pointers are parameters because a coroutine copies its parameters into
  // its frame. Captures would live in the lambda object, a temporary that is gone after this
  // statement, while the routine goes on over several frames.
  host->StartRoutine([](WebRequest r, WebResponse* out, bool* fin) -> Routine {
    co_await r;
    *out = r.Response();
    *fin = true;
  }(slow, &seen, &finished));
  h.RunFrames(3);
  EXPECT_FALSE(finished);
  // /slow would not finish by itself, so the cancel has to wake the waiting routine, which then
  // reads an ordinary failed response.
  slow.Cancel();
  ASSERT_TRUE(h.AwaitWork([&] { return finished; }, "the cancelled request to end"));
  EXPECT_EQ(seen.result, WebResult::ConnectionError);
  EXPECT_EQ(seen.error, "Cancelled");
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestCertificates::Get().ok) << "the openssl tool could not make the test certificates";
  }
  // Makes one request to a server that presents the given certificate. Http::Perform returns only
  // when the request has ended, so the server lives for all of it and is stopped when s goes out
  // of scope.
  static WebResponse fetch(const std::filesystem::path& cert, const std::filesystem::path& key,
                           std::optional<CertificatePolicy> policy) {
    LoopbackServer s(cert, key);
    s.Http().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    s.Start();
    WebRequestDef d;
    d.url = s.Url("/");
    d.certificate = std::move(policy);
    // The handshake is work on the server's thread: on a loaded machine under the sanitizers it
    // can take longer than the app's ten seconds, and a timeout would hide the verdict.
    d.connectTimeout = 60;
    return Http::Perform(d);
  }
};

TEST_F(TlsTest, OnlyAValidChainForTheRightHostIsAccepted) {
  const auto& c = TestCertificates::Get();
  auto ok = fetch(c.serverCert, c.serverKey, CertificatePolicy{c.caCert});
  EXPECT_EQ(ok.result, WebResult::Success) << ok.error;
  EXPECT_EQ(ok.body, "secure");

  auto untrusted = fetch(c.selfSignedCert, c.selfSignedKey, std::nullopt);  // the system's roots
  EXPECT_EQ(untrusted.result, WebResult::ConnectionError);
  EXPECT_EQ(untrusted.code, 60) << untrusted.error;

  // The same certificate as in the first case but without the CA in the policy, so the name still
  // fits and only the chain can fail.
  auto notOurRoot = fetch(c.serverCert, c.serverKey, std::nullopt);
  EXPECT_EQ(notOurRoot.result, WebResult::ConnectionError) << notOurRoot.error;

  // The reverse case: the chain leads to the accepted CA, but the certificate is for
  // other-host.invalid, so only the comparison of names can refuse it.
  auto otherHost = fetch(c.otherHostCert, c.otherHostKey, CertificatePolicy{c.caCert});
  EXPECT_EQ(otherHost.result, WebResult::ConnectionError);
  EXPECT_NE(otherHost.error.find("127.0.0.1"), std::string::npos) << otherHost.error;
}

// Outside this machine only https is spoken: a plain-http address elsewhere is refused before any
// connection is made.
TEST(HttpScheme, PlainHttpOnlyWithThisMachine) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/x", true},      {"http://localhost/", true},        {"HTTP://LOCALHOST:1", true},
      {"http://[::1]:99/", true},             {"http://127.1.2.3", true},         {"http://example.invalid/", false},
      {"http://127.0.0.1.example.invalid/", false}, {"http://user@10.0.0.1/", false}, {"http://localhost.example.invalid/", false},
      {"http://127.0.0.1@example.invalid/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Http::IsLoopbackUrl(c.url), c.loopback) << c.url;
    // For loopback addresses only the classification is tested, as nothing has to be listening
    // there.
    if (c.loopback) continue;
    WebRequestDef d;
    d.url = c.url;
    const auto start = std::chrono::steady_clock::now();
    const WebResponse r = Http::Perform(d);
    EXPECT_EQ(r.result, WebResult::ProtocolError) << c.url;
    EXPECT_NE(r.error.find("Plain http is only used with this machine"), std::string::npos) << r.error;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << c.url;
  }
}

TEST(HttpText, EscapeAndDuration) {
  // Letters, digits and - . _ ~ stay as they are. A space becomes %20 rather than '+', and a real
  // plus sign becomes %2B.
  EXPECT_EQ(Http::EscapeData("aZ09-._~ +/=;%"), "aZ09-._~%20%2B%2F%3D%3B%25");
  // 65 seconds are 0 hours, 1 minute and 5 seconds. Minutes and seconds have two digits, hours are
  // not padded, and a negative duration is shown as zero.
  EXPECT_EQ(Http::FormatDuration(65), "0:01:05");
  EXPECT_EQ(Http::FormatDuration(36000), "10:00:00");
  EXPECT_EQ(Http::FormatDuration(-3), "0:00:00");
}

}  // namespace
