// Many callers in one process, each on its own TCP link and speaking the real
// protocol: Hello, a password login (retried while the host says it is busy),
// the start of the game with a cache report that needs no delivery, and the
// game's opening message. Then each caller sends the game a message that it
// answers (a resync) at a set rate, and the round trip is timed. Against the
// echo server a caller skips the start and its frames simply come back.
//
// Callers are spread over a few shards, each with its own thread and Asio loop.
#ifndef DM_BENCH_LOAD_LOAD_CLIENT_H
#define DM_BENCH_LOAD_LOAD_CLIENT_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/messages.h"

namespace dm::bench {

enum class Target { Host, Echo };

struct LoadPlan {
  Target target = Target::Host;
  std::uint16_t port = 0;
  std::vector<std::string> users;  // caller k logs in as users[k % size]
  std::string password;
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
  Percentiles drive(double perSecond, std::chrono::milliseconds duration, std::uint64_t* answered = nullptr);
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
