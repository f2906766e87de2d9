#pragma once
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace Engine::Testing {

// An HTTP or HTTPS server on 127.0.0.1 with a port picked by the system, run on its own thread.
// Add handlers through Http() before Start().
class LoopbackServer {
 public:
  LoopbackServer();  // plain HTTP
  LoopbackServer(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);  // HTTPS
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& Http() { return *server_; }
  void Start();
  void Stop();
  int Port() const { return port_; }
  // "http://127.0.0.1:port" (or https) followed by path.
  std::string Url(const std::string& path = "/") const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
};

// A port on 127.0.0.1 on which nothing listens (bound once, then released).
int ClosedLoopbackPort();

// A test certificate authority made with the openssl tool in a fresh temporary folder.
struct TestCertificates {
  std::filesystem::path dir;
  std::filesystem::path caCert;       // trust this to accept the servers below
  std::filesystem::path serverCert;   // for 127.0.0.1 and localhost, signed by the CA
  std::filesystem::path serverKey;
  std::filesystem::path otherHostCert;  // signed by the CA, but for another host name
  std::filesystem::path otherHostKey;
  std::filesystem::path selfSignedCert;  // for 127.0.0.1, signed by nobody we trust
  std::filesystem::path selfSignedKey;
  bool ok = false;

  // Made once per test program.
  static const TestCertificates& Get();
};

// Runs a program with an argument vector (no shell); its exit code, -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace Engine::Testing
