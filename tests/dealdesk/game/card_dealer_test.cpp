#include "dealdesk/game/card_dealer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace dm {
namespace {

constexpr int kCardsPerHand = 10;  // five dealt, five drawn
constexpr int kHands = 100000;     // 10^6 cards in all
// Chi-square with 51 (50) degrees of freedom exceeds this with probability 0.001.
constexpr double kChiSquareLimit51 = 88.0;
constexpr double kChiSquareLimit50 = 86.7;

// Chi-square of counts[first..last] against equal frequencies.
double chiSquare(const std::array<int, 53>& counts, int first, int last) {
  int samples = 0;
  for (int i = first; i <= last; ++i) {
    samples += counts[i];
  }
  const double expected = static_cast<double>(samples) / (last - first + 1);
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    const double diff = counts[i] - expected;
    sum += diff * diff / expected;
  }
  return sum;
}

// Each draw of a hand must be uniform over the deck, and so must the step
// from one draw to the next (mod 52, 1 to 51): a dealer that takes the next
// free card after a collision keeps every single draw uniform but deals a
// card's neighbour after it twice as often as any other card.
TEST(CardDealer, EveryDrawAndEveryStepBetweenDrawsIsUniform) {
  CardDealer dealer;
  dealer.seed(fixedSeed(20261222)());
  std::array<int, 53> total{};
  std::array<std::array<int, 53>, kCardsPerHand> bySlot{};
  std::array<int, 53> steps{};
  int repeatedInHand = 0;
  for (int h = 0; h < kHands; ++h) {
    dealer.reset();
    uint64_t seen = 0;
    int previous = 0;
    for (int slot = 0; slot < kCardsPerHand; ++slot) {
      const TCardValue card = dealer.draw();
      ASSERT_GE(card, 1);
      ASSERT_LE(card, 52);
      repeatedInHand += (seen >> card & 1) != 0;
      seen |= uint64_t{1} << card;
      ++total[card];
      ++bySlot[slot][card];
      if (slot > 0) {
        ++steps[(card - previous + 52) % 52];
      }
      previous = card;
    }
  }
  EXPECT_EQ(repeatedInHand, 0);
  EXPECT_EQ(steps[0], 0);
  EXPECT_LT(chiSquare(total, 1, 52), kChiSquareLimit51);
  EXPECT_LT(chiSquare(steps, 1, 51), kChiSquareLimit50);
  for (int slot = 0; slot < kCardsPerHand; ++slot) {
    EXPECT_LT(chiSquare(bySlot[slot], 1, 52), kChiSquareLimit51) << "draw " << slot + 1;
  }
}

TEST(CardDealer, DealsTheWholeDeckOnceThenNoCard) {
  CardDealer dealer;
  dealer.seed(fixedSeed(7)());
  dealer.reset();
  std::set<TCardValue> dealt;
  for (int i = 0; i < 52; ++i) {
    dealt.insert(dealer.draw());
  }
  EXPECT_EQ(dealt.size(), 52u);
  EXPECT_EQ(*dealt.begin(), 1);
  EXPECT_EQ(*dealt.rbegin(), 52);
  EXPECT_EQ(dealer.draw(), 0);
  dealer.reset();
  EXPECT_NE(dealer.draw(), 0);
}

std::vector<TCardValue> firstCards(const SeedWords& words) {
  CardDealer dealer;
  dealer.seed(words);
  std::vector<TCardValue> cards;
  for (int h = 0; h < 4; ++h) {
    dealer.reset();
    for (int i = 0; i < kCardsPerHand; ++i) {
      cards.push_back(dealer.draw());
    }
  }
  return cards;
}

TEST(CardDealer, FixedSeedRepeatsAndOtherSeedsDiffer) {
  EXPECT_EQ(firstCards(fixedSeed(1)()), firstCards(fixedSeed(1)()));
  EXPECT_NE(firstCards(fixedSeed(1)()), firstCards(fixedSeed(2)()));
  EXPECT_NE(firstCards(fixedSeed(1)()), firstCards(fixedSeed(uint64_t{1} << 32 | 1)()));
}

// Two games started in the same clock tick must not deal alike: the seed
// carries operating-system entropy besides the clock.
TEST(CardDealer, ClockSeedsTakenBackToBackDealDifferently) {
  const SeedWords a = clockAndEntropySeed();
  const SeedWords b = clockAndEntropySeed();
  // The first four words are the clock's; the rest must differ on their own.
  ASSERT_GT(a.size(), 4u);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_FALSE(std::equal(a.begin() + 4, a.end(), b.begin() + 4));
  EXPECT_NE(firstCards(a), firstCards(b));
}

}  // namespace
}  // namespace dm
