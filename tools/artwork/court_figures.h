#pragma once
// Pixel art of the court figures and the joker's jester.

#include <cstdint>
#include <string_view>
#include <vector>

namespace dm::tools {

enum class Court : std::uint8_t { Jack, Queen, King, Jester };

inline constexpr int kCourtHalfWidth = 43;
inline constexpr int kCourtHalfHeight = 38;

// Rows of the figure's upper half, kCourtHalfWidth x kCourtHalfHeight, in the
// pixel-art key of palette.h ('.' is the card's white).
const std::vector<std::string_view>& courtHalf(Court court);

}  // namespace dm::tools
