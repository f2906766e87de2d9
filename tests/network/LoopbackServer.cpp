/*
 * Runs real HTTP and HTTPS servers on the local machine for tests and makes the certificates they
 * present. Start() binds a port and serves on a separate thread until Stop(), which the destructor
 * also calls. The certificates come from the openssl tool, started through RunProgram(): make()
 * creates the authority and makeLeaf() signs server certificates with it. TestCertificates::Get()
 * does this once and keeps the folder until the program ends.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace Engine::Testing {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

// SSLServer derives from Server, so both kinds share one pointer type and take handlers the same
// way; tls_ only selects the scheme in Url().
LoopbackServer::LoopbackServer(const std::filesystem::path& certFile, const std::filesystem::path& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), tls_(true) {}

LoopbackServer::~LoopbackServer() { Stop(); }

// Binds on the calling thread, so port_ is known before the server thread exists, and returns only
// once the server is running, so the caller can connect at once.
void LoopbackServer::Start() {
  server_->set_keep_alive_max_count(100);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::Stop() {
  // A thread that isn't joinable was never started or has already been joined, so a second call,
  // such as the destructor's after TearDown(), does nothing. stop() has to come before join(),
  // because the thread stays in listen_after_bind() until then.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

int ClosedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname() then reads back. If either call
  // fails, the result is 0.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);  // bound but never listening: connecting is refused
  return port;
}

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv and the list has to end with a null pointer. argv needs at least
  // the program name, since args[0] is what posix_spawnp() looks up.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A program ended by a signal has no exit code and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

bool makeLeaf(const std::filesystem::path& dir, const std::string& name, const std::string& subject,
              const std::string& altNames, const TestCertificates& ca) {
  auto key = (dir / (name + ".key")).string();
  auto csr = (dir / (name + ".csr")).string();
  auto crt = (dir / (name + ".crt")).string();
  auto ext = (dir / (name + ".ext")).string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(ext) << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\n";
  return RunProgram({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
                     subject}) == 0 &&
         RunProgram({"openssl", "x509", "-req", "-in", csr, "-CA", ca.caCert.string(), "-CAkey",
                     (dir / "ca.key").string(), "-CAcreateserial", "-out", crt, "-days", "2", "-sha256",
                     "-extfile", ext}) == 0;
}

TestCertificates make() {
  TestCertificates c;
  // A writable array, because mkdtemp() replaces the X's in place.
  char tmpl[] = "/tmp/kiv-test-ca-XXXXXX";
  if (!mkdtemp(tmpl)) return c;
  c.dir = tmpl;
  c.caCert = c.dir / "ca.crt";
  c.serverCert = c.dir / "server.crt";
  c.serverKey = c.dir / "server.key";
  c.otherHostCert = c.dir / "other.crt";
  c.otherHostKey = c.dir / "other.key";
  c.selfSignedCert = c.dir / "self.crt";
  c.selfSignedKey = c.dir / "self.key";
  bool ok = RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        (c.dir / "ca.key").string(), "-out", c.caCert.string(), "-days", "2", "-subj",
                        "/CN=KIV Test Root", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"}) == 0;
  // Both certificates are signed with ca.key, so the authority has to be made first; after one
  // failure the && skips the remaining programs.
  ok = ok && makeLeaf(c.dir, "server", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost", c);
  ok = ok && makeLeaf(c.dir, "other", "/CN=other-host.invalid", "DNS:other-host.invalid", c);
  ok = ok && RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                         c.selfSignedKey.string(), "-out", c.selfSignedCert.string(), "-days", "2", "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) == 0;
  c.ok = ok;
  return c;
}

}  // namespace

const TestCertificates& TestCertificates::Get() {
  // Removed with the test program.
  struct Holder {
    TestCertificates c = make();
    ~Holder() {
      // The error_code form reports failures without throwing, as an exception that leaves a
      // destructor ends the program.
      std::error_code ec;
      if (!c.dir.empty()) std::filesystem::remove_all(c.dir, ec);
    }
  };
  static const Holder h;
  return h.c;
}

}  // namespace Engine::Testing
