// drawmaster-analyze's two speeds, each beside the enumeration of every draw:
// the whole game's exact return (on one core and on all) and one dealt hand.
// Before anything is timed the fast paths must agree with the enumeration on a
// spread of deals; the program fails without timing if they do not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "analyze/deal_classes.h"
#include "analyze/every_draw.h"
#include "analyze/game_return.h"

namespace {

using namespace dm::analyze;

const std::vector<DealClass>& classes() {
  static const std::vector<DealClass> all = dealClasses();
  return all;
}

// Deals spread over all classes, for the single-hand timings and the estimate
// of the whole game by every draw.
std::vector<dm::THand> sampleDeals() {
  std::vector<dm::THand> deals;
  for (size_t i = 7; i < classes().size(); i += classes().size() / 48) {
    deals.push_back(classes()[i].deal);
  }
  return deals;
}

const std::vector<dm::THand>& samples() {
  static const std::vector<dm::THand> deals = sampleDeals();
  return deals;
}

int allCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

bool fastPathsAgree() {
  const SubsetTables tables(allCores());
  for (const dm::THand& deal : samples()) {
    const HoldTable plain = valueHoldsByEveryDraw(deal);
    const HoldTable counted = valueHolds(deal);
    const HoldTable fromTables = tables.valueHolds(deal);
    for (int mask = 0; mask < kHolds; ++mask) {
      if (plain[mask].counts != counted[mask].counts || plain[mask].counts != fromTables[mask].counts) {
        std::fprintf(stderr, "bench_analyze: the counts differ from every draw on deal %d %d %d %d %d, hold %d\n",
                     deal[0], deal[1], deal[2], deal[3], deal[4], mask);
        return false;
      }
    }
  }
  return true;
}

void wholeGame(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? allCores() : static_cast<int>(state.range(0));
  for (auto _ : state) {
    const SubsetTables tables(threads);
    const GameReturn result = computeReturn(tables, classes(), threads);
    benchmark::DoNotOptimize(result.perCredit.numerator);
  }
  state.SetLabel(std::to_string(threads) + " threads");
}

template <HoldTable (*Value)(const dm::THand&)>
void oneHand(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    const HoldTable holds = Value(samples()[next]);
    benchmark::DoNotOptimize(holds[0].credits);
    next = (next + 1) % samples().size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(wholeGame)->Name("WholeGame/1core")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(wholeGame)->Name("WholeGame/allcores")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oneHand<valueHolds>)->Name("OneHand/counted")->Unit(benchmark::kMillisecond);
BENCHMARK(oneHand<valueHoldsByEveryDraw>)->Name("OneHand/everydraw")->Unit(benchmark::kMillisecond);

// The console report, then the figures: both whole-game times, the whole game
// by every draw estimated from the per-deal time of the enumeration over all
// 134,459 classes, one hand both ways, and last the ratios.
class FiguresReporter : public benchmark::ConsoleReporter {
 public:
  FiguresReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") {
        continue;
      }
      const double seconds = run.GetAdjustedRealTime() / 1e3;  // the unit is ms
      millis_[run.run_name.function_name] = seconds * 1e3;
    }
  }

  bool printFigures() const {
    const auto at = [&](const char* name) {
      const auto found = millis_.find(name);
      return found == millis_.end() ? 0.0 : found->second;
    };
    const double oneCore = at("WholeGame/1core"), allCoresMs = at("WholeGame/allcores");
    const double counted = at("OneHand/counted"), everyDraw = at("OneHand/everydraw");
    if (oneCore <= 0 || allCoresMs <= 0 || counted <= 0 || everyDraw <= 0) {
      return false;
    }
    const double everyDrawGame = everyDraw * static_cast<double>(classes().size());
    std::printf("whole game: %.1f ms on 1 core, %.1f ms on %d cores (target < 1000 ms on 1 core)\n", oneCore,
                allCoresMs, allCores());
    std::printf("whole game by every draw, estimated: %.0f ms on 1 core (%.3f ms per deal class x %zu)\n",
                everyDrawGame, everyDraw, classes().size());
    std::printf("one hand: %.3f ms counted, %.3f ms by every draw (target < 5 ms)\n", counted, everyDraw);
    std::printf(
        "ratio every draw / counted: whole game %.0fx, one hand %.1fx (target: 1 core < 1000 ms, hand < 5 ms)\n",
        everyDrawGame / oneCore, everyDraw / counted);
    return true;
  }

 private:
  std::map<std::string, double> millis_;
};

}  // namespace

// One hand in a process that has not evaluated a hand yet, as a single
// `drawmaster-analyze hand` runs it: the game's evaluator first builds its
// table of rank patterns.
double coldHandMillis() {
  const auto start = std::chrono::steady_clock::now();
  const HoldTable holds = valueHolds(dm::THand{1, 13, 12, 11, 35});
  benchmark::DoNotOptimize(holds[0].credits);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char** argv) {
  const double cold = coldHandMillis();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  if (!fastPathsAgree()) {
    return 1;
  }
  std::printf("Counted holds agree with every draw on %zu deals spread over all classes.\n", samples().size());
  std::printf("one hand in a fresh process, the evaluator's table built first: %.1f ms\n", cold);
  FiguresReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool printed = reporter.printFigures();
  benchmark::Shutdown();
  return printed ? 0 : 1;
}
