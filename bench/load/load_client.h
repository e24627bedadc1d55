// Many callers in one process, each on its own TCP link and speaking the real
// protocol: Hello, a password or key login (retried while the host says to wait),
// the start of the game with a cache report that needs no delivery, and the
// game's opening message. Then each caller sends the game a message that it
// answers (a resync) at a set rate, and the round trip is timed. Against the
// echo server a caller skips the start and its frames simply come back.
//
// Callers are spread over a few shards, each with its own thread and Asio loop.
#ifndef DM_BENCH_LOAD_LOAD_CLIENT_H
#define DM_BENCH_LOAD_LOAD_CLIENT_H

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/messages.h"

namespace dm::bench {

enum class Target { Host, Echo };

// A login key registered for an account, with its secret half.
struct LoadKey {
  net::LoginPublicKey publicKey{};
  std::array<std::uint8_t, 64> secret{};
};

struct LoadPlan {
  Target target = Target::Host;
  std::uint16_t port = 0;
  std::vector<std::string> users;  // caller k logs in as users[k % size]
  std::string password;
  // Key logins: caller k signs with keys[k % size], registered for users[k % size];
  // empty: passwords.
  std::vector<LoadKey> keys;
  // Loopback addresses the callers connect from, in turn (empty: 127.0.0.1), so
  // that the host's one check at a time per address does not make them one queue.
  std::vector<std::string> sources;
  // A caller is ready once logged in: no game.
  bool loginOnly = false;
  net::CacheReport cacheReport;  // what a terminal with a current cache reports
  std::size_t shards = 2;
  // The first this many callers get the first shard to themselves, so what the
  // other shards do (closing thousands of links at once) does not delay them.
  std::size_t ownShard = 100;
};

struct Percentiles {
  std::size_t samples = 0;
  double p50us = 0, p99us = 0, p999us = 0, maxUs = 0;
};

class LoadClient {
 public:
  explicit LoadClient(LoadPlan plan);
  ~LoadClient();

  // Brings `count` more callers up, at most `inFlight` starting at once; the
  // seconds it took, or a negative number when not all came up within `limit`.
  double addCallers(std::size_t count, std::size_t inFlight, std::chrono::seconds limit);
  std::size_t ready() const;
  std::size_t failed() const;

  // Every caller sends `perSecond` messages a second (spread evenly) for
  // `duration`; the round trips of that time. Zero `perSecond`: each caller
  // sends its next message as soon as the answer is in (the most it can take).
  // Only the first `senders` callers send; the others stay idle.
  Percentiles drive(double perSecond, std::chrono::milliseconds duration, std::uint64_t* answered = nullptr,
                    std::size_t senders = SIZE_MAX);
  // Closes the links of every caller but the first `keep` (at most
  // LoadPlan::ownShard, so those stay on a shard of their own), all at once.
  void dropAllBut(std::size_t keep);

  class Shard;

 private:
  std::size_t shardOf(std::size_t index) const;

  LoadPlan plan_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::size_t total_ = 0;
};

}  // namespace dm::bench

#endif
