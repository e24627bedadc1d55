#pragma once
// A tiny additive synthesiser: voices are mixed into a buffer of doubles,
// which is then scaled to a fixed peak and rounded to 16-bit samples. Every
// voice is a pure function of its arguments, so a render is the same on every
// run.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dm::tools {

// Relative amplitudes of the harmonics 1, 2, 3, ... of a tone.
using Partials = std::initializer_list<double>;

class Mix {
 public:
  // A silent buffer of the given length in seconds at kWaveRate.
  explicit Mix(double seconds);

  // A tone with a 4 ms attack, an exponential decay of `decay` per second and
  // a 6 ms release at its end, so neither edge clicks.
  void tone(double start, double length, double hz, double amp, Partials partials, double decay);
  // A tone whose pitch glides exponentially from `fromHz` to `toHz`.
  void glide(double start, double length, double fromHz, double toHz, double amp, double decay);
  // Inharmonic partials (ratios to `hz`), the ring of struck metal.
  void bell(double start, double length, double hz, double amp, Partials ratios, double decay);
  // Band-limited noise (two one-pole filters), the snap of card stock.
  void noise(double start, double length, double amp, double decay, double lowCutHz, double highCutHz);

  // Scales the mix so its largest magnitude is `peak` of full scale.
  std::vector<std::int16_t> render(double peak) const;

 private:
  std::size_t first(double start) const;
  std::size_t count(double start, double length) const;
  static double envelope(double t, double length, double decay);
  // Adds amp * envelope * voice(t) over the voice's samples, t from 0.
  template <typename Voice>
  void add(double start, double length, double amp, double decay, Voice voice);

  std::vector<double> samples_;
};

}  // namespace dm::tools
