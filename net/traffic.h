// What every Session of this process has carried, for the host's metrics.
//
// [any thread] Relaxed atomics: totals for reading now and then, not a clock.
#ifndef DM_NET_TRAFFIC_H
#define DM_NET_TRAFFIC_H

#include <atomic>
#include <cstdint>

namespace dm::net {

struct Traffic {
  std::atomic<std::uint64_t> framesIn{0};   // frames decoded
  std::atomic<std::uint64_t> framesOut{0};  // frames queued to send
  std::atomic<std::uint64_t> bytesIn{0};    // bytes read from links
  std::atomic<std::uint64_t> bytesOut{0};   // bytes of the frames queued to send
};

Traffic& traffic();

}  // namespace dm::net

#endif
