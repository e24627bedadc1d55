/*
 * Mixes synthetic voices into one buffer of doubles and turns it into 16-bit samples. Each voice
 * method supplies a function of time, and add() clips it to the buffer, shapes it with the
 * envelope and sums it in, so voices may overlap freely. render() comes last and sets the level,
 * which makes amplitudes matter only relative to each other within a mix.
 */
#include "tools/sounds/synth.h"

#include "tools/sounds/wave_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dm::tools {
namespace {

constexpr double kRate = kWaveRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAttack = 0.004;
constexpr double kRelease = 0.006;

// xorshift32 with a fixed seed: noise that is the same on every run.
class NoiseSource {
 public:
  // The state must never be zero, since xorshift would then stay there. Dividing by 2^31 and
  // subtracting 1 maps it to between -1 and 1.
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

}  // namespace

Mix::Mix(double seconds) : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0) {}

// A start beyond the end gives the buffer size, which keeps the subtraction in count() from
// wrapping.
std::size_t Mix::first(double start) const {
  return std::min(samples_.size(), static_cast<std::size_t>(std::lround(start * kRate)));
}

// Cuts a voice off at the buffer's end: in a mix of 0.1 s (2205 samples), one starting at 0.08 s
// (sample 1764) gets at most 441.
std::size_t Mix::count(double start, double length) const {
  const std::size_t begin = first(start);
  const auto wanted = static_cast<std::size_t>(std::lround(length * kRate));
  return std::min(wanted, samples_.size() - begin);
}

double Mix::envelope(double t, double length, double decay) {
  const double attack = std::min(1.0, t / kAttack);
  // Counts back from the requested length, so the fade is complete only when the voice fits the
  // buffer.
  const double release = std::clamp((length - t) / kRelease, 0.0, 1.0);
  return attack * release * std::exp(-decay * t);
}

template <typename Voice>
void Mix::add(double start, double length, double amp, double decay, Voice voice) {
  const std::size_t begin = first(start);
  const std::size_t n = count(start, length);
  // Calls the voice once per sample in rising order; glide() and noise() rely on this because they
  // carry state from one sample to the next.
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples_[begin + i] += amp * envelope(t, length, decay) * voice(t);
  }
}

void Mix::tone(double start, double length, double hz, double amp, Partials partials, double decay) {
  add(start, length, amp, decay, [&](double t) {
    double v = 0.0;
    int harmonic = 1;
    for (double p : partials) {
      v += p * std::sin(kTwoPi * hz * harmonic * t);
      ++harmonic;
    }
    return v;
  });
}

void Mix::glide(double start, double length, double fromHz, double toHz, double amp, double decay) {
  // Chosen so that fromHz * exp(ratio * length) equals toHz; from 100 to 400 Hz, the halfway pitch
  // is 200. Both pitches must be positive and the length nonzero.
  const double ratio = std::log(toHz / fromHz) / length;
  double phase = 0.0;
  add(start, length, amp, decay, [&](double t) {
    const double v = std::sin(phase) + 0.25 * std::sin(3.0 * phase);
    // The phase is summed step by step, because multiplying a changing pitch by t would give the
    // wrong frequency.
    phase += kTwoPi * fromHz * std::exp(ratio * t) / kRate;
    return v;
  });
}

void Mix::bell(double start, double length, double hz, double amp, Partials ratios, double decay) {
  add(start, length, amp, decay, [&](double t) {
    double v = 0.0;
    double weight = 1.0;
    double partialDecay = decay;
    for (double r : ratios) {
      // The envelope already applies `decay`, so only the excess is added here: with a decay of 7,
      // the second partial falls at 10.5 and needs a further 3.5.
      v += weight * std::exp(-(partialDecay - decay) * t) * std::sin(kTwoPi * hz * r * t);
      weight *= 0.6;
      partialDecay *= 1.5;  // higher partials die first, as in struck metal
    }
    return v;
  });
}

void Mix::noise(double start, double length, double amp, double decay, double lowCutHz, double highCutHz) {
  const double hp = std::exp(-kTwoPi * lowCutHz / kRate);
  const double lp = 1.0 - std::exp(-kTwoPi * highCutHz / kRate);
  // Each call starts from the same seed, so repeated noise voices draw the same sequence.
  NoiseSource source;
  double lowPassed = 0.0;
  double previousIn = 0.0;
  double highPassed = 0.0;
  add(start, length, amp, decay, [&](double) {
    lowPassed += lp * (source.next() - lowPassed);
    // Only changes in the low-passed signal feed this stage, so slow drift below lowCutHz dies
    // away.
    highPassed = hp * (highPassed + lowPassed - previousIn);
    previousIn = lowPassed;
    return highPassed;
  });
}

std::vector<std::int16_t> Mix::render(double peak) const {
  double largest = 0.0;
  for (double s : samples_) largest = std::max(largest, std::abs(s));
  // A silent mix gets scale 0, not a division by zero. With a peak of at most 1, the loudest
  // sample stays within 32767.
  const double scale = largest > 0.0 ? peak * 32767.0 / largest : 0.0;
  std::vector<std::int16_t> out;
  out.reserve(samples_.size());
  for (double s : samples_) out.push_back(static_cast<std::int16_t>(std::lround(s * scale)));
  return out;
}

}  // namespace dm::tools
