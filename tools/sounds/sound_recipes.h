#pragma once
// The seven sound effects of the game, cpvp1.wav to cpvp7.wav.

#include <cstdint>
#include <string>
#include <vector>

namespace dm::tools {

inline constexpr int kSoundCount = 7;

// "cpvp<number>.wav".
std::string soundFileName(int number);

// The 16-bit mono samples at kWaveRate of sound `number` (1 to 7):
//   1 card dealt (about 100 ms)      2 winning draw (under a second)
//   3 hold on    4 hold off (short)   5 end of a count-up
//   6 the game opens                  7 coin tick of a count-up step (under 200 ms)
// An out-of-range number gives no samples.
std::vector<std::int16_t> renderSound(int number);

}  // namespace dm::tools
