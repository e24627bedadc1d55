// The classes of deals up to a renaming of suits: each deal of the deck lies
// in exactly one, and each class says how many deals it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "analyze/deal_classes.h"

namespace dm::analyze {
namespace {

// The ranks of each suit, sorted: the same for every renaming of the suits.
uint64_t suitFreeKey(const THand& deal) {
  std::array<uint64_t, 4> ranks{};
  for (TCardValue card : deal) {
    ranks[static_cast<size_t>(CardSuit(card) - 1)] |= uint64_t{1} << (CardRank(card) - 1);
  }
  std::sort(ranks.begin(), ranks.end());
  return ranks[0] | ranks[1] << 13 | ranks[2] << 26 | ranks[3] << 39;
}

TEST(DealClassesTest, everyDealLiesInExactlyOneClassOfTheSizeItClaims) {
  const std::vector<DealClass> classes = dealClasses();
  EXPECT_EQ(classes.size(), 134459u);
  std::unordered_map<uint64_t, int64_t> claimed;
  for (const DealClass& dealClass : classes) {
    ASSERT_TRUE(claimed.emplace(suitFreeKey(dealClass.deal), dealClass.deals).second) << "two classes for one deal";
  }
  THand hand{};
  for (hand[0] = 1; hand[0] <= 48; ++hand[0])
    for (hand[1] = hand[0] + 1; hand[1] <= 49; ++hand[1])
      for (hand[2] = hand[1] + 1; hand[2] <= 50; ++hand[2])
        for (hand[3] = hand[2] + 1; hand[3] <= 51; ++hand[3])
          for (hand[4] = hand[3] + 1; hand[4] <= 52; ++hand[4]) {
            const auto found = claimed.find(suitFreeKey(hand));
            ASSERT_NE(found, claimed.end());
            --found->second;
          }
  for (const auto& [key, unaccounted] : claimed) {
    ASSERT_EQ(unaccounted, 0) << "class " << key;
  }
}

TEST(DealClassesTest, eachClassDealsFiveDistinctCards) {
  for (const DealClass& dealClass : dealClasses()) {
    uint64_t seen = 0;
    for (TCardValue card : dealClass.deal) {
      ASSERT_GE(card, 1);
      ASSERT_LE(card, 52);
      ASSERT_EQ(seen >> card & 1, 0u);
      seen |= uint64_t{1} << card;
    }
  }
}

}  // namespace
}  // namespace dm::analyze
