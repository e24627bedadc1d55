// The game window's card band and button row as the three custom controls
// paint them: ten TCardDeck (each paint asks for its picture by name; the
// store decodes it once and keeps it), the black table panel and the two lamp
// buttons, on the headless backend. Target: a full repaint within 20 times
// one memcpy of the 492 x 351 frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dealdesk/controls/card_deck.h"
#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/controls/color_button.h"
#include "dealdesk/controls/graphic_panel.h"
#include "platform/res/resources.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"

namespace {

using namespace dm;

constexpr int kFrameWidth = 492;
constexpr int kFrameHeight = 351;

class GameBand : public ui::Form {
 public:
  GameBand() {
    setClientSize(kFrameWidth, kFrameHeight);
    auto& table = add<TGraphicPanel>();
    table.setAlign(ui::Align::alTop);
    table.setHeight(145);
    table.setColor(gfx::clBlack);
    table.setBevelOuter(TPanelBevel::bvLowered);
    table.setBevelInner(TPanelBevel::bvLowered);
    for (int i = 0; i < 5; ++i) {
      auto& card = add<TCardDeck>();
      card.setBounds(24 + 92 * i, 8, 71, 96);
      card.setValue(static_cast<cdCardDeck>(i == 2 ? 58 : 1 + 11 * i));
    }
    const std::array<int, 5> fan = {23, 24, 25, 26, 14};
    for (int i = 0; i < 5; ++i) {
      auto& card = add<TCardDeck>();
      card.setBounds(328 + 16 * i, 224, 71, 96);
      card.setValue(static_cast<cdCardDeck>(fan[static_cast<std::size_t>(i)]));
    }
    gfx::Font red;
    red.style = gfx::FontStyle::Bold;
    red.color = gfx::clRed;
    for (auto [left, caption] : {std::pair{96, "DEAL"}, std::pair{320, "Top Ten"}}) {
      auto& b = add<TColorButton>();
      b.setBounds(left, 152, 97, 41);
      b.setColor(gfx::clBlack);
      b.setFont(red);
      b.setCaption(caption);
    }
    show();
    ui::app().processPaints();
  }
};

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<gfx::Pixel> from(kFrameWidth * kFrameHeight, gfx::pixelOf(1, 2, 3)), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(gfx::Pixel));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy);

void BM_ControlsRepaint(benchmark::State& state) {
  GameBand form;
  for (auto _ : state) {
    form.paintNow(form.clientRect());
    benchmark::DoNotOptimize(form.surface().pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ControlsRepaint);

// One card's share of a paint: its decoded picture by name, as kept after the first use.
void BM_CardPicture(benchmark::State& state) {
  const std::string name = CardPictureName(58);
  for (auto _ : state) benchmark::DoNotOptimize(cardPicture(name).data());
}
BENCHMARK(BM_CardPicture);

// The first use's lookup alone: the picture's bytes by name, ignoring case.
void BM_FindCardPicture(benchmark::State& state) {
  static const char anchor = 0;
  const res::Resources store = res::moduleResources(&anchor);
  const std::string name = CardPictureName(58);
  for (auto _ : state) benchmark::DoNotOptimize(store.picture(name).data());
}
BENCHMARK(BM_FindCardPicture);

// Prints the usual table, then the repaint as a multiple of the memcpy.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median") {
        timeOf_[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = timeOf_["BM_FrameMemcpy"], paint = timeOf_["BM_ControlsRepaint"];
    if (copy > 0 && paint > 0) {
      std::printf("controls repaint %.1f us, memcpy %.1f us: ratio %.2f (target at most 20x)\n", paint / 1000.0,
                  copy / 1000.0, paint / copy);
    }
  }

 private:
  std::map<std::string, double> timeOf_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!dm::ui::headless::use()) {
    std::fprintf(stderr, "bench_controls: the headless UI backend could not be selected\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
