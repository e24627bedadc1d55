// From starting drawmaster to its game window on the screen, on loopback with
// the real host: with a cold cache (the eight client files delivered and
// verified) and a warm one (verified only), and `drawmaster play`, which also
// prepares and starts its private host. Each run is a whole terminal process,
// headless, ending as soon as the game window shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/e2e/loopback_world.h"

namespace {

namespace fs = std::filesystem;
using dm::test::LoopbackWorld;

constexpr const char* kUntilGameWindow = "wait game\nquit\n";

LoopbackWorld& world() {
  static std::unique_ptr<LoopbackWorld> w = [] {
    auto made = std::make_unique<LoopbackWorld>();
    made->prepareHost();
    made->startHost();
    return made;
  }();
  return *w;
}

void connectToGameWindow(benchmark::State& state, bool cold) {
  LoopbackWorld& w = world();
  if (w.runTerminal("alice", kUntilGameWindow) != 0) return state.SkipWithError("the warm-up game did not start");
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      fs::remove_all(w.cacheOf("alice"));
      state.ResumeTiming();
    }
    if (w.runTerminal("alice", kUntilGameWindow) != 0) return state.SkipWithError("the game did not start");
  }
}

void BM_ConnectToGameWindow_ColdCache(benchmark::State& state) { connectToGameWindow(state, true); }
void BM_ConnectToGameWindow_WarmCache(benchmark::State& state) { connectToGameWindow(state, false); }

void BM_PlayToGameWindow_WarmCache(benchmark::State& state) {
  LoopbackWorld& w = world();
  const fs::path script = w.root() / "play.script";
  { std::ofstream(script) << kUntilGameWindow; }
  const std::vector<std::string> play = {DM_TERMINAL_PROGRAM, "play",           "--script",
                                         script.string(),     "--host-program", DM_HOST_PROGRAM};
  std::string err;
  if (w.run(play, "player", nullptr, &err) != 0) return state.SkipWithError(("play did not start: " + err).c_str());
  for (auto _ : state) {
    if (w.run(play, "player") != 0) return state.SkipWithError("play did not start");
  }
}

BENCHMARK(BM_ConnectToGameWindow_ColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ConnectToGameWindow_WarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlayToGameWindow_WarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
