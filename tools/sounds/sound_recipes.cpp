#include "tools/sounds/sound_recipes.h"

#include "tools/sounds/synth.h"

namespace dm::tools {
namespace {

// Equal-tempered pitches, in Hz.
constexpr double G4 = 392.00, C5 = 523.25, E5 = 659.25, G5 = 783.99, A5 = 880.00;
constexpr double C6 = 1046.50, D6 = 1174.66, E6 = 1318.51;

// Peak level of every sound: loud enough, with room below full scale.
constexpr double kPeak = 0.70;

// A card flicked onto felt: a bright snap of noise over a short low thump.
std::vector<std::int16_t> cardDeal() {
  Mix m(0.100);
  m.noise(0.000, 0.100, 1.0, 90.0, 900.0, 6500.0);
  m.tone(0.000, 0.060, 150.0, 0.35, {1.0, 0.3}, 60.0);
  return m.render(kPeak);
}

// A rising arpeggio of bells that rings into a major chord.
std::vector<std::int16_t> winJingle() {
  Mix m(0.900);
  const double notes[] = {C5, E5, G5, C6};
  for (int i = 0; i < 4; ++i) {
    m.tone(0.09 * i, 0.90 - 0.09 * i, notes[i], 0.5, {1.0, 0.45, 0.2, 0.1}, 4.5);
  }
  m.bell(0.36, 0.54, E6, 0.25, {1.0, 2.76, 5.40}, 6.0);
  return m.render(kPeak);
}

// Hold on rises, hold off falls: the same two soft notes in opposite order.
std::vector<std::int16_t> twoNoteBlip(double firstHz, double secondHz) {
  Mix m(0.110);
  m.tone(0.000, 0.055, firstHz, 0.6, {1.0, 0.0, 0.18}, 18.0);
  m.tone(0.050, 0.060, secondHz, 0.6, {1.0, 0.0, 0.18}, 18.0);
  return m.render(kPeak);
}

// Two bell strokes: the pay-out is complete.
std::vector<std::int16_t> countEnd() {
  Mix m(0.450);
  m.bell(0.000, 0.450, G5, 0.6, {1.0, 2.0, 3.01, 4.17}, 7.0);
  m.bell(0.080, 0.370, C6, 0.6, {1.0, 2.0, 3.01, 4.17}, 7.0);
  return m.render(kPeak);
}

// A short brass-like fanfare that lands on a sustained C major chord.
std::vector<std::int16_t> opening() {
  Mix m(1.300);
  const Partials brass = {1.0, 0.6, 0.45, 0.3, 0.18, 0.1};
  m.tone(0.00, 0.14, G4, 0.45, brass, 3.0);
  m.tone(0.14, 0.14, C5, 0.45, brass, 3.0);
  m.tone(0.28, 0.14, E5, 0.45, brass, 3.0);
  m.tone(0.42, 0.22, G5, 0.45, brass, 3.0);
  const double chord[] = {C5, E5, G5, C6};
  for (double hz : chord) m.tone(0.66, 0.64, hz, 0.3, brass, 3.5);
  m.glide(0.66, 0.64, A5, C6, 0.05, 3.5);
  return m.render(kPeak);
}

// A coin dropping on a coin: a high metallic ping with a tiny click.
std::vector<std::int16_t> coinTick() {
  Mix m(0.070);
  m.bell(0.000, 0.070, 2637.0, 0.7, {1.0, 1.51, 2.23}, 45.0);
  m.noise(0.000, 0.008, 0.3, 300.0, 3000.0, 9000.0);
  return m.render(kPeak);
}

}  // namespace

std::string soundFileName(int number) { return "cpvp" + std::to_string(number) + ".wav"; }

std::vector<std::int16_t> renderSound(int number) {
  switch (number) {
    case 1: return cardDeal();
    case 2: return winJingle();
    case 3: return twoNoteBlip(G5, D6);
    case 4: return twoNoteBlip(D6, G5);
    case 5: return countEnd();
    case 6: return opening();
    case 7: return coinTick();
    default: return {};
  }
}

}  // namespace dm::tools
