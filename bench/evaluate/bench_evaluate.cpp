// EvaluateHand over all 2,598,960 hands, beside the step-by-step baseline and
// an independent fast peer, on one core, repeated and interleaved. Before
// anything is timed all three must agree on Win and Marks for every hand; the
// program fails without timing if they do not. Target: EvaluateHand at least
// as fast as the peer on shuffled hands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/evaluate/baseline_evaluate.h"
#include "bench/evaluate/peer_evaluate.h"
#include "dealdesk/game/cards.h"

namespace {

using dm::THand;
using dm::THandResult;

enum HandOrder { kDeckOrder, kShuffled };

std::vector<THand> allHands(HandOrder order) {
  std::vector<THand> hands;
  hands.reserve(2598960);
  THand h{};
  for (h[0] = 1; h[0] <= 48; ++h[0])
    for (h[1] = h[0] + 1; h[1] <= 49; ++h[1])
      for (h[2] = h[1] + 1; h[2] <= 50; ++h[2])
        for (h[3] = h[2] + 1; h[3] <= 51; ++h[3])
          for (h[4] = h[3] + 1; h[4] <= 52; ++h[4]) hands.push_back(h);
  if (order == kShuffled) {
    // Random order and random positions within each hand, as play deals them,
    // so neither evaluator gains from branches that repeat hand after hand.
    std::mt19937_64 engine(20261222);
    for (THand& hand : hands) {
      std::shuffle(hand.begin(), hand.end(), engine);
    }
    std::shuffle(hands.begin(), hands.end(), engine);
  }
  return hands;
}

const std::vector<THand>& hands(HandOrder order) {
  static const std::vector<THand> inDeckOrder = allHands(kDeckOrder);
  static const std::vector<THand> shuffled = allHands(kShuffled);
  return order == kDeckOrder ? inDeckOrder : shuffled;
}

bool evaluatorsAgree() {
  for (HandOrder order : {kDeckOrder, kShuffled}) {
    for (const THand& hand : hands(order)) {
      const THandResult fast = dm::EvaluateHand(hand);
      for (const THandResult other : {dm::bench::baselineEvaluateHand(hand), dm::bench::peerEvaluateHand(hand)}) {
        if (fast.Win != other.Win || fast.Marks != other.Marks) {
          std::fprintf(stderr, "bench_evaluate: evaluators differ on hand %d %d %d %d %d (Win %d vs %d)\n", hand[0],
                       hand[1], hand[2], hand[3], hand[4], fast.Win, other.Win);
          return false;
        }
      }
    }
  }
  return true;
}

template <THandResult (*Evaluate)(const THand&)>
void evaluateAll(benchmark::State& state) {
  const std::vector<THand>& all = hands(static_cast<HandOrder>(state.range(0)));
  for (auto _ : state) {
    int64_t wins = 0;
    unsigned marks = 0;
    for (const THand& hand : all) {
      const THandResult result = Evaluate(hand);
      wins += result.Win;
      for (bool mark : result.Marks) {
        marks += mark;
      }
    }
    benchmark::DoNotOptimize(wins);
    benchmark::DoNotOptimize(marks);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
  state.SetLabel(state.range(0) == kDeckOrder ? "deck order" : "shuffled");
}

BENCHMARK(evaluateAll<dm::EvaluateHand>)
    ->Name("EvaluateHand")
    ->Arg(kDeckOrder)
    ->Arg(kShuffled)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(evaluateAll<dm::bench::peerEvaluateHand>)
    ->Name("Peer")
    ->Arg(kDeckOrder)
    ->Arg(kShuffled)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(evaluateAll<dm::bench::baselineEvaluateHand>)
    ->Name("Baseline")
    ->Arg(kDeckOrder)
    ->Arg(kShuffled)
    ->Unit(benchmark::kMillisecond);

// The console report, then one line per hand order with the hands per second
// of both evaluators and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  // With repetitions, the mean stands for the runs; the other aggregates are not rates.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") {
        continue;
      }
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) {
        rates_[run.report_label][run.run_name.function_name] = rate->second.value;
      }
    }
  }

  // Last the target's line: against the peer on shuffled hands.
  void printRatios() const {
    for (const char* other : {"Baseline", "Peer"}) {
      for (const auto& [label, byName] : rates_) {
        const auto fast = byName.find("EvaluateHand");
        const auto yardstick = byName.find(other);
        if (fast == byName.end() || yardstick == byName.end() || yardstick->second <= 0) {
          continue;
        }
        std::printf("%s: EvaluateHand %.3g hands/s, %s %.3g hands/s: ratio %.2f%s\n", label.c_str(), fast->second,
                    other, yardstick->second, fast->second / yardstick->second,
                    std::string(other) == "Peer" && label == "shuffled" ? " (target at least 1.0)" : "");
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  if (!evaluatorsAgree()) {
    return 1;
  }
  std::printf("EvaluateHand, the baseline and the peer agree on Win and Marks for all 2598960 hands.\n");
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
