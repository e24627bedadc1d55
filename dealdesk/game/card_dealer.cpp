#include "dealdesk/game/card_dealer.h"

#include <chrono>

namespace dm {

namespace {

constexpr int kEntropyWords = 6;

void appendWords(SeedWords& words, uint64_t value) {
  words.push_back(static_cast<uint32_t>(value));
  words.push_back(static_cast<uint32_t>(value >> 32));
}

}  // namespace

SeedWords clockAndEntropySeed() {
  SeedWords words;
  appendWords(words, static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  appendWords(words, static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // random_device may be unavailable in a stripped-down sandbox; the clock words
  // then stand alone rather than the game failing to start.
  try {
    std::random_device entropy;
    for (int i = 0; i < kEntropyWords; ++i) {
      words.push_back(entropy());
    }
  } catch (const std::exception&) {
  }
  return words;
}

SeedSource fixedSeed(uint64_t seed) {
  return [seed] {
    SeedWords words;
    appendWords(words, seed);
    return words;
  };
}

void CardDealer::seed(const SeedWords& words) {
  std::seed_seq sequence(words.begin(), words.end());
  engine_.seed(sequence);
}

void CardDealer::reset() {
  used_.fill(false);
  drawn_ = 0;
}

TCardValue CardDealer::draw() {
  if (drawn_ == 52) {
    return 0;
  }
  // Picking again while the card is out keeps the choice uniform among the rest.
  std::uniform_int_distribution<int> anyCard(1, 52);
  int card = anyCard(engine_);
  while (used_[card]) {
    card = anyCard(engine_);
  }
  used_[card] = true;
  ++drawn_;
  return static_cast<TCardValue>(card);
}

}  // namespace dm
