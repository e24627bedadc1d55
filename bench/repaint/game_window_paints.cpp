/*
 * Times a plain pixel copy, a full paint and a count-up step on one shared window, then prints
 * both paints as multiples of the copy. The benchmarks register themselves during static
 * initialisation, but the window is built only when one first asks for it. So runGameWindowPaints
 * selects the sound backend and the card pictures before it runs them. The reporter gathers times
 * as runs come in and works out the ratios once all are done.
 */
#include "bench/repaint/game_window_paints.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/game/cards.h"
#include "dealdesk/window/form1.h"
#include "platform/res/resources.h"
#include "platform/sound/sound.h"
#include "platform/ui/application.h"

namespace dm::bench {
namespace {

TForm1& gameWindow() {
  // Built once and never deleted. The first paints are flushed here so that they don't count
  // towards a timed loop.
  static TForm1* form = [] {
    auto* f = new TForm1(fixedSeed(1));
    f->show();
    ui::app().processPaints();
    return f;
  }();
  return *form;
}

void BM_FrameMemcpy(benchmark::State& state) {
  const TForm1& form = gameWindow();
  std::vector<gfx::Pixel> from(static_cast<std::size_t>(form.width()) * form.height(), gfx::pixelOf(1, 2, 3));
  std::vector<gfx::Pixel> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(gfx::Pixel));
    // These two calls keep the compiler from dropping a copy whose result nobody reads.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy);

void BM_FullRepaint(benchmark::State& state) {
  TForm1& form = gameWindow();
  for (auto _ : state) {
    form.paintNow(form.clientRect());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRepaint);

// What one tick of the count-up asks for: the next credits figure and every
// card of a paying hand turned to its other face, then the paint of what changed.
void BM_CountUpStep(benchmark::State& state) {
  TForm1& form = gameWindow();
  int credits = 100;
  bool back = false;
  for (auto _ : state) {
    // Positions start at 1 and double as card values: the first tick shows values 1, 2, 3 and so
    // on, the next shows backs. Without the flip, later ticks would set the same cards again.
    for (int position = 1; position <= kHandSize; ++position)
      form.ShowCard(position, back ? kCardBack : static_cast<TCardValue>(position));
    form.ShowCredits(std::to_string(++credits));
    back = !back;
    form.paintDirty();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CountUpStep);

std::string targetOf(const std::optional<double>& limit) {
  if (!limit) return "for reading, no limit";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", *limit);
  return text;
}

// Prints the usual table, then each paint as a multiple of the memcpy.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(const char* where, const PaintTargets& targets) : where_(where), targets_(targets) {}

  // Single repetitions are stored too, but the library reports aggregates after them, so the
  // median overwrites them. With one repetition, its own time stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the run.
    for (const Run& r : runs)
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
        timeOf_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A benchmark filtered out on the command line reads as 0 here, so no ratio is printed.
    const double copy = timeOf_["BM_FrameMemcpy"], full = timeOf_["BM_FullRepaint"], step = timeOf_["BM_CountUpStep"];
    if (copy <= 0 || full <= 0 || step <= 0) return;
    // Times are in nanoseconds, the default unit: a 40000 step against a 50000 copy prints 40.0 us
    // and ratio 0.80.
    std::printf("%s count-up step %.1f us: ratio %.2f (target %s)\n", where_, step / 1000.0, step / copy,
                targetOf(targets_.countUpStep).c_str());
    std::printf("%s full repaint %.1f us, memcpy %.1f us: ratio %.2f (target %s)\n", where_, full / 1000.0,
                copy / 1000.0, full / copy, targetOf(targets_.fullRepaint).c_str());
  }

 private:
  const char* where_;
  PaintTargets targets_;
  std::map<std::string, double> timeOf_;
};

}  // namespace

int runGameWindowPaints(int argc, char** argv, const char* where, const PaintTargets& targets) {
  // Repeated and interleaved unless the command line says otherwise, so both
  // sides of each ratio see the same machine.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  // Placed ahead of the caller's own flags, so a later duplicate wins.
  args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  snd::selectBackend(snd::BackendKind::Recording);
  setCardPictureStore(res::fileResources(DM_DEALDESK_DLL));
  RatioReporter reporter(where, targets);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Missing a target doesn't change the exit status.
  return 0;
}

}  // namespace dm::bench
