// Splits a range of work items over threads in small chunks taken in turn, so
// uneven items still keep every thread busy.
#ifndef DM_ANALYZE_PARALLEL_H
#define DM_ANALYZE_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace dm::analyze {

// Calls work(item, worker) once for every item of [0, count), worker being the
// index (0 .. threads - 1) of the thread that runs it; returns when all are done.
template <class Work>
void forEachItem(size_t count, int threads, Work work) {
  constexpr size_t kChunk = 256;
  std::atomic<size_t> next{0};
  auto run = [&](int worker) {
    for (size_t begin = next.fetch_add(kChunk); begin < count; begin = next.fetch_add(kChunk)) {
      const size_t end = std::min(count, begin + kChunk);
      for (size_t item = begin; item < end; ++item) {
        work(item, worker);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int worker = 1; worker < threads; ++worker) {
    helpers.emplace_back(run, worker);
  }
  run(0);
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

}  // namespace dm::analyze

#endif
