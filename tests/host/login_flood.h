// Wrong-password logins from many loopback addresses at once, for as long as
// a test runs it: every answer is met with the next Login right away (the
// host's "retry in" ignored), and a link the host closes is opened again.
// Bounded by its run time and by a ceiling on connections it opens.
#ifndef DM_TESTS_HOST_LOGIN_FLOOD_H
#define DM_TESTS_HOST_LOGIN_FLOOD_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/frame_parser.h"
#include "net/messages.h"
#include "tests/host/loopback_flood.h"

namespace dm::host::test {

struct LoginFloodCounts {
  int connects = 0;
  int refused = 0;    // LoginResult Refused
  int busy = 0;       // LoginRetry Busy
  int throttled = 0;  // LoginRetry Throttled
  std::uint32_t longestRetryMs = 0;
};

class LoginFlood {
 public:
  // `addresses` sources 127.<second>.x.y, one link each, logging in as
  // "nobody<n>" (or as `account` when given).
  LoginFlood(std::uint16_t port, int second, int addresses, std::string account = {})
      : port_(port), second_(second), account_(std::move(account)), links_(static_cast<std::size_t>(addresses)) {
    raiseOwnDescriptorLimit();
  }
  ~LoginFlood() { stop(); }

  // Runs on a thread of its own until stop() or `limit` has passed.
  void start(std::chrono::milliseconds limit, int maxConnects = 50000) {
    thread_ = std::thread([this, limit, maxConnects] { run(limit, maxConnects); });
  }
  LoginFloodCounts stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return counts_;
  }

 private:
  struct Link {
    int fd = -1;
    net::Bytes pending;
  };

  std::string accountOf(std::size_t n) const { return account_.empty() ? "nobody" + std::to_string(n) : account_; }

  net::Bytes login(std::size_t n) const {
    return net::encodeFrame(net::Login{net::LoginMethod::Password, accountOf(n), "not the password"});
  }

  void open(std::size_t n, int& connects) {
    Link& l = links_[n];
    l.pending.clear();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    ::inet_pton(AF_INET, floodAddress(second_, static_cast<int>(n)).c_str(), &from.sin_addr);
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ++connects;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return;
    }
    net::Bytes first = net::encodeFrame(net::Hello{net::kProtocolVersion, "login flood"});
    net::Bytes again = login(n);
    first.insert(first.end(), again.begin(), again.end());
    ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    l.fd = fd;
    ++counts_.connects;
  }

  // Reads what the host sent; answers each login answer with the next Login.
  bool serve(std::size_t n) {
    Link& l = links_[n];
    std::uint8_t buf[4096];
    ssize_t got = ::recv(l.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (got > 0) l.pending.insert(l.pending.end(), buf, buf + got);
    net::FrameParser parser;
    for (;;) {
      net::ParseResult r = parser.parse(l.pending);
      if (r.status == net::ParseStatus::Bad) return false;
      if (r.status == net::ParseStatus::NeedMore) return true;
      l.pending.erase(l.pending.begin(), l.pending.begin() + static_cast<std::ptrdiff_t>(r.used));
      auto m = net::decode(std::move(r.frame)).message;
      if (!m) return false;
      bool answered = true;
      if (auto* retry = std::get_if<net::LoginRetry>(&*m)) {
        (retry->reason == net::RetryReason::Busy ? counts_.busy : counts_.throttled)++;
        counts_.longestRetryMs = std::max(counts_.longestRetryMs, retry->retryAfterMs);
      } else if (std::holds_alternative<net::LoginResult>(*m)) {
        ++counts_.refused;
      } else {
        answered = false;
      }
      if (answered) {
        net::Bytes again = login(n);
        ::send(l.fd, again.data(), again.size(), MSG_NOSIGNAL);
      }
    }
  }

  void run(std::chrono::milliseconds limit, int maxConnects) {
    auto until = std::chrono::steady_clock::now() + limit;
    int connects = 0;
    for (std::size_t n = 0; n < links_.size(); ++n) open(n, connects);
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::vector<pollfd> fds;
      std::vector<std::size_t> which;
      for (std::size_t n = 0; n < links_.size(); ++n) {
        if (links_[n].fd < 0) {
          if (connects < maxConnects) open(n, connects);
          continue;
        }
        fds.push_back({links_[n].fd, POLLIN, 0});
        which.push_back(n);
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (std::size_t k = 0; k < fds.size(); ++k) {
        if (!fds[k].revents) continue;
        if (!serve(which[k])) {
          ::close(links_[which[k]].fd);
          links_[which[k]].fd = -1;
        }
      }
    }
    for (auto& l : links_) {
      if (l.fd >= 0) ::close(l.fd);
      l.fd = -1;
    }
  }

  std::uint16_t port_;
  int second_;
  std::string account_;
  std::vector<Link> links_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  LoginFloodCounts counts_;
};

}  // namespace dm::host::test

#endif
