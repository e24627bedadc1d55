// A host that says what a test tells it to: one terminal connection on
// loopback, answered by a scenario on the host's own thread, so a test can
// send what no real host sends (names with paths, bad bytes, stray frames).
#ifndef DM_TESTS_E2E_FAKE_HOST_H
#define DM_TESTS_E2E_FAKE_HOST_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "net/messages.h"

namespace dm::test {

// The accepted connection, blocking, with a receive timeout.
class FakePeer {
 public:
  explicit FakePeer(int fd) : fd_(fd) {}
  void write(const net::Bytes& bytes);
  void send(const net::Message& message);
  // The next message; nothing at end of stream, on timeout or on bad bytes.
  std::optional<net::Message> receive();
  // Receives until a message of type M comes (others are skipped).
  template <class M>
  std::optional<M> expect() {
    while (auto m = receive()) {
      if (auto* wanted = std::get_if<M>(&*m)) return *wanted;
    }
    return std::nullopt;
  }
  // Answers Hello and waits for the Login.
  std::optional<net::Login> greet();
  // Answers Hello and Login (accepting anyone) and waits for StartGame.
  bool greetAndLogIn();
  // Sends the build's manifest, waits for the cache report, delivers the
  // eight bundle files and starts the game as instance `inst`; `beforeStart`
  // runs between the last file and the start.
  bool deliverAndStart(std::uint32_t inst, const std::function<void()>& beforeStart = {});
  // Waits until the terminal closes the link.
  void waitForClose();

 private:
  int fd_;
  net::Bytes pending_;
};

class FakeHost {
 public:
  using Scenario = std::function<void(FakePeer&)>;
  // Listens on 127.0.0.1 at a free port and runs `scenario` for the first
  // connection, then waits for the terminal to close it.
  explicit FakeHost(Scenario scenario);
  ~FakeHost();
  std::uint16_t port() const { return port_; }

 private:
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// The build's signed client bundle: manifest bytes and signature as the host keeps them.
net::Manifest builtManifest();
net::Bytes builtBundleFile(const std::string& name);
// A whole file's bytes; empty when it cannot be read.
net::Bytes readBytes(const std::string& path);

}  // namespace dm::test

#endif
