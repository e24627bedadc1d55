// The game window's paints against the cheapest thing a frame can cost: one
// memcpy of its whole 492 x 351 surface. The window is the real TForm1 on the
// headless backend with the card pictures of the built dealdesk.dll. Targets:
// a full repaint at most 5 times the memcpy, a count-up step (the credits and
// five flashing cards) at most once.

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
#include "platform/ui/headless/headless.h"

namespace {

constexpr double kFullTarget = 5.0;
constexpr double kStepTarget = 1.0;

dm::TForm1& gameWindow() {
  static dm::TForm1* form = [] {
    auto* f = new dm::TForm1(dm::fixedSeed(1));
    f->show();
    dm::ui::headless::advance(0);
    return f;
  }();
  return *form;
}

void BM_FrameMemcpy(benchmark::State& state) {
  const dm::TForm1& form = gameWindow();
  std::vector<dm::gfx::Pixel> from(static_cast<std::size_t>(form.width()) * form.height(), dm::gfx::pixelOf(1, 2, 3));
  std::vector<dm::gfx::Pixel> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(dm::gfx::Pixel));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy);

void BM_FullRepaint(benchmark::State& state) {
  dm::TForm1& form = gameWindow();
  for (auto _ : state) {
    form.paintNow(form.clientRect());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRepaint);

// What one tick of the count-up asks for: the next credits figure and every
// card of a paying hand turned to its other face, then the paint of what changed.
void BM_CountUpStep(benchmark::State& state) {
  dm::TForm1& form = gameWindow();
  int credits = 100;
  bool back = false;
  for (auto _ : state) {
    for (int position = 1; position <= dm::kHandSize; ++position)
      form.ShowCard(position, back ? dm::kCardBack : static_cast<dm::TCardValue>(position));
    form.ShowCredits(std::to_string(++credits));
    back = !back;
    form.paintDirty();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CountUpStep);

// Prints the usual table, then each paint as a multiple of the memcpy.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the run.
    for (const Run& r : runs)
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
        timeOf_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = timeOf_["BM_FrameMemcpy"], full = timeOf_["BM_FullRepaint"], step = timeOf_["BM_CountUpStep"];
    if (copy <= 0 || full <= 0 || step <= 0) return;
    std::printf("count-up step %.1f us: ratio %.2f (target %.1f)\n", step / 1000.0, step / copy, kStepTarget);
    std::printf("full repaint %.1f us, memcpy %.1f us: ratio %.2f (target %.1f)\n", full / 1000.0, copy / 1000.0,
                full / copy, kFullTarget);
  }

 private:
  std::map<std::string, double> timeOf_;
};

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved unless the command line says otherwise, so both
  // sides of each ratio see the same machine.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!dm::ui::headless::use()) {
    std::fprintf(stderr, "bench_repaint: the headless backend could not be selected\n");
    return 1;
  }
  dm::snd::selectBackend(dm::snd::BackendKind::Recording);
  dm::setCardPictureStore(dm::res::fileResources(DM_DEALDESK_DLL));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
