#pragma once
// The 53 card faces: Ace to King of the four suits and the joker.

#include "tools/artwork/palette.h"
#include "tools/artwork/sprite.h"
#include "tools/artwork/suits.h"

namespace dm::tools {

inline constexpr int kCardWidth = 71;
inline constexpr int kCardHeight = 96;

// Rank 1 (Ace) to 13 (King) of `suit`, 71 x 96. The Ace to 10 of Spades and
// Clubs use black and white only.
Sprite drawCardFace(Suit suit, int rank);
Sprite drawJoker();

// The white card with its black outline and rounded corners, on `outside`.
Sprite blankCard(std::uint8_t face, std::uint8_t outside = kWhite);

}  // namespace dm::tools
