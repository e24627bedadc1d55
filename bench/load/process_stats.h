// What a serving process (and the workers it forked) costs, from /proc.
#ifndef DM_BENCH_LOAD_PROCESS_STATS_H
#define DM_BENCH_LOAD_PROCESS_STATS_H

#include <sys/types.h>

#include <cstdint>

namespace dm::bench {

struct ProcessCost {
  std::uint64_t rssKiB = 0;  // resident memory
  double cpuSeconds = 0;     // user + system time so far
};

// `pid` and every child process it has.
ProcessCost costOf(pid_t pid);

}  // namespace dm::bench

#endif
