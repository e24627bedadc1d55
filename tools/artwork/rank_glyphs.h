#pragma once
// The rank letters of the card corners, drawn as pixel art so that they stay
// crisp in two colours at this small size.

#include <string_view>
#include <vector>

namespace dm::tools {

// Rows of the glyph for rank 1 (A) to 13 (K), 'K' marking ink; 10 rows high,
// 7 columns wide (10 for the "10").
const std::vector<std::string_view>& rankGlyph(int rank);

}  // namespace dm::tools
