/*
 * Plays the host's side of one connection for a test. The constructor opens the listening socket
 * and starts a thread that accepts one peer, runs the scenario on it, then drains the socket until
 * the link ends. Inside a scenario, greetAndLogIn builds on greet, and both, like deliverAndStart,
 * wait through receive, whose unread bytes stay with the peer between calls.
 */
#include "tests/e2e/fake_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "net/frame_parser.h"
#include "net/manifest.h"
#include "net/sha256.h"

namespace dm::test {

net::Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return net::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

net::Manifest builtManifest() {
  return {readBytes(std::string(DM_BUNDLE_DIR) + "/dealdesk.manifest"),
          readBytes(std::string(DM_BUNDLE_DIR) + "/dealdesk.manifest.sig")};
}

net::Bytes builtBundleFile(const std::string& name) { return readBytes(std::string(DM_BUNDLE_DIR) + "/" + name); }

void FakePeer::write(const net::Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed link
    // into an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void FakePeer::send(const net::Message& message) { write(net::serializeFrame(net::encode(message))); }

std::optional<net::Message> FakePeer::receive() {
  net::FrameParser parser;
  for (;;) {
    // Parses before reading: an earlier recv may have brought several frames, and waiting for more
    // bytes could then block until the timeout.
    net::ParseResult r = parser.parse(pending_);
    if (r.status == net::ParseStatus::Bad) return std::nullopt;
    if (r.status == net::ParseStatus::Frame) {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(r.used));
      return net::decode(r.frame).message;
    }
    std::uint8_t buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    pending_.insert(pending_.end(), buf, buf + n);
  }
}

std::optional<net::Login> FakePeer::greet() {
  if (!expect<net::Hello>()) return std::nullopt;
  // A host from before key logins: the terminal offers it no key.
  send(net::Hello{net::kResultNoticeVersion, "fake-host"});
  return expect<net::Login>();
}

bool FakePeer::greetAndLogIn() {
  auto login = greet();
  if (!login) return false;
  send(net::LoginResult{net::LoginStatus::Accepted, login->user});
  return expect<net::StartGame>().has_value();
}

bool FakePeer::deliverAndStart(std::uint32_t inst, const std::function<void()>& beforeStart) {
  send(builtManifest());
  if (!expect<net::CacheReport>()) return false;
  std::vector<std::pair<std::string, net::Bytes>> files;
  std::uint32_t total = 0;
  for (auto name : net::kBundleFiles) {
    files.emplace_back(std::string(name), builtBundleFile(std::string(name)));
    total += static_cast<std::uint32_t>(files.back().second.size());
  }
  send(net::DeliveryBegin{total, static_cast<std::uint16_t>(files.size())});
  for (const auto& [name, bytes] : files) {
    send(net::FileBegin{name, static_cast<std::uint32_t>(bytes.size())});
    // With a chunk size of 4, a file of 10 bytes goes out as 4, 4 and 2; an empty file sends no
    // chunk.
    for (std::size_t at = 0; at < bytes.size(); at += net::kFileChunkSize) {
      auto end = std::min(bytes.size(), at + net::kFileChunkSize);
      send(net::FileChunk{net::Bytes(bytes.begin() + at, bytes.begin() + end)});
    }
    send(net::FileEnd{net::sha256Of(bytes)});
  }
  if (beforeStart) beforeStart();
  send(net::GameStart{inst, "Video Poker Game", "dealdesk.dll", net::Delivery::Delivered});
  return true;
}

void FakePeer::waitForClose() {
  std::uint8_t buf[4096];
  while (::recv(fd_, buf, sizeof buf, 0) > 0) {
  }
}

FakeHost::FakeHost(Scenario scenario) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listenFd_, 4);
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  // The port was left at zero for the system to choose, and getsockname has filled in the real
  // one.
  port_ = ntohs(a.sin_port);
  // The socket already listens, so a terminal can connect before this thread runs. The lambda owns
  // its copies and touches no member.
  thread_ = std::thread([fd = listenFd_, scenario = std::move(scenario)] {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) return;
    int peerFd = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peerFd < 0) return;
    timeval tv{20, 0};
    ::setsockopt(peerFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    FakePeer peer(peerFd);
    scenario(peer);
    peer.waitForClose();
    ::close(peerFd);
  });
}

// Shutting the listener down wakes a thread still in poll, so the join needn't sit out the minute.
// Closing waits for the join, as the descriptor number could otherwise be reused under the thread.
// A running scenario is waited for, so whatever it refers to must outlive this object.
FakeHost::~FakeHost() {
  ::shutdown(listenFd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
}

}  // namespace dm::test
