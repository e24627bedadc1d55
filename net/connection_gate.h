// Counts the links a listener holds: in total, per source address and before
// login. A newcomer over the per-address bound is turned away. When the total
// or the pre-login bound is full, the oldest link still waiting to log in is
// closed to make room, so connections that never log in cannot keep an honest
// caller out (links that have sent no login yet go first); only a host full of
// logged-in callers turns everyone away.
//
// [io-thread] Every member, and every Admission, is used on the listener's thread.
#ifndef DM_NET_CONNECTION_GATE_H
#define DM_NET_CONNECTION_GATE_H

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include <asio/io_context.hpp>

namespace dm::net {

struct ConnectionLimits {
  std::size_t total = 10000;
  std::size_t perAddress = 16;
  std::size_t preLogin = 512;
};

class ConnectionGate;

// One admitted link's place in the counts, given back when it is destroyed.
class Admission {
 public:
  ~Admission();
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;

  // The link has logged in: it no longer counts, and can no longer be closed,
  // as one waiting to log in.
  void loggedIn();
  // The link has sent its login: links that have not are closed first to make room.
  void loginUnderway() { underway_ = true; }
  // How to close this link when it must make room (replaces the previous one).
  void onEvict(std::function<void()> close) { close_ = std::move(close); }
  const std::string& address() const { return address_; }

 private:
  friend class ConnectionGate;
  struct Counts;
  Admission(std::shared_ptr<Counts> counts, std::string address);
  void leaveWaiting();

  std::shared_ptr<Counts> counts_;
  std::string address_;
  bool waiting_ = true;
  bool underway_ = false;
  std::list<Admission*>::iterator place_;
  std::function<void()> close_;
};

class ConnectionGate {
 public:
  using Log = std::function<void(const std::string& line)>;
  ConnectionGate(asio::io_context& io, ConnectionLimits limits, Log log);

  // A place for a link from `address` (no port), or null with `why` set.
  std::shared_ptr<Admission> admit(const std::string& address, std::string& why);

 private:
  bool makeRoom(const char* bound, std::size_t limit);

  asio::io_context& io_;
  ConnectionLimits limits_;
  Log log_;
  std::shared_ptr<Admission::Counts> counts_;
};

}  // namespace dm::net

#endif
