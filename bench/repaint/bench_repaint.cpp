// The game window's repaint against the cheapest thing a frame can cost: one
// memcpy of the whole 492 x 351 surface. Target: at most 20 times the memcpy.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

namespace {

using namespace dm::gfx;

constexpr int frameWidth = 492;
constexpr int frameHeight = 351;

// A 16-colour card-sized picture, decoded from a BMP as the card pictures are.
Picture cardPicture(int seed) {
  Picture art(71, 96, clWhite);
  Canvas c(art);
  c.drawRect({0, 0, 71, 96}, clBlack, clWhite);
  c.fillRect({6 + seed, 8, 30 + seed, 40}, clRed);
  c.textOut({6, 60}, "Q", Font{"Arial", FontStyle::Bold, 16, clRed});
  Picture decoded;
  decodeBmp(encodeBmp(art, BmpDepth::Bits4), decoded);
  return decoded;
}

struct Scene {
  std::vector<Picture> cards;
  Font pay{"Arial", FontStyle::Bold, 13, clRed};
  const char* captions[9] = {"Royal Flush     2000", "Straight Flush   760", "Four Of A Kind  520",
                             "Full House         260", "Flush                 200", "Straight              120",
                             "Three Of A Kind  80", "Two Pair             60", "Jacks or Better    40"};
  Scene() {
    for (int i = 0; i < 10; ++i) cards.push_back(cardPicture(i));
  }
};

void repaint(Canvas& canvas, const Scene& s) {
  canvas.fillRect({0, 0, frameWidth, frameHeight}, clBtnFace);
  canvas.fillRect({0, 0, frameWidth, 145}, clBlack);
  const int tableX[5] = {24, 116, 208, 300, 392};
  for (int i = 0; i < 5; ++i) canvas.drawPicture({tableX[i], 8}, s.cards[i]);
  for (int i = 0; i < 5; ++i) canvas.drawPicture({328 + 16 * i, 224}, s.cards[5 + i]);
  for (int i = 0; i < 9; ++i) {
    const int x = i < 5 ? 24 : 176, y = i < 5 ? 216 + 24 * i : 224 + 24 * (i - 5);
    canvas.textRect(Rect::sized(x, y, s.pay.textWidth(s.captions[i]), 16), {x, y}, s.captions[i], s.pay,
                    TextBackground::Opaque, clBlack);
  }
  canvas.checkBalanced();
}

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<Pixel> from(frameWidth * frameHeight, pixelOf(1, 2, 3)), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(Pixel));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy);

void BM_Repaint(benchmark::State& state) {
  const Scene scene;
  Canvas canvas(frameWidth, frameHeight);
  repaint(canvas, scene);  // fills the face and glyph caches, as the first paint does
  for (auto _ : state) {
    repaint(canvas, scene);
    benchmark::DoNotOptimize(canvas.pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Repaint);

// Prints the usual table, then the repaint as a multiple of the memcpy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the median stands for the run.
    for (const Run& r : runs)
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
        timeOf_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = timeOf_["BM_FrameMemcpy"], paint = timeOf_["BM_Repaint"];
    if (copy > 0 && paint > 0)
      std::printf("repaint %.1f us, memcpy %.1f us: %.2fx the memcpy (target at most 20x)\n", paint / 1000.0,
                  copy / 1000.0, paint / copy);
  }

private:
  std::map<std::string, double> timeOf_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
