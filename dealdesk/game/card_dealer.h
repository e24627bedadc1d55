// One 52-card deck dealt without replacement from a seeded generator.
#ifndef DM_DEALDESK_GAME_CARD_DEALER_H
#define DM_DEALDESK_GAME_CARD_DEALER_H

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "dealdesk/game/cards.h"

namespace dm {

using SeedWords = std::vector<uint32_t>;
// Called once per game, in StartGame, for the words that seed the generator.
using SeedSource = std::function<SeedWords()>;

// The clock's reading mixed with operating-system entropy, so that two games
// started in the same clock tick still deal different hands.
SeedWords clockAndEntropySeed();

// Always the same words for the same `seed`, so a test's deals repeat.
SeedSource fixedSeed(uint64_t seed);

class CardDealer {
 public:
  // Restarts the generator from `words`; the deck itself is left as it is.
  void seed(const SeedWords& words);
  // Puts every card back in the deck.
  void reset();
  // A card chosen uniformly among those not drawn since the last reset; 0 once
  // all 52 are out (a hand never draws more than ten).
  TCardValue draw();

 private:
  std::mt19937_64 engine_;
  std::array<bool, 53> used_{};  // by card value; [0] unused
  int drawn_ = 0;
};

}  // namespace dm

#endif
