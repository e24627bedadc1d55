// The derived strategy on a spread of deals: a chart that plays close to the
// best hold, never better, and mistakes that cost something.
#include <gtest/gtest.h>

#include "analyze/game_return.h"
#include "analyze/strategy.h"

namespace dm::analyze {
namespace {

std::vector<DealClass> spread(size_t step) {
  const std::vector<DealClass> all = dealClasses();
  std::vector<DealClass> some;
  for (size_t i = 0; i < all.size(); i += step) {
    some.push_back(all[i]);
  }
  return some;
}

TEST(StrategyTest, theChartPlaysCloseToTheBestHoldAndNeverBetter) {
  const SubsetTables tables(2);
  const std::vector<DealClass> classes = spread(29);
  const Strategy strategy = deriveStrategy(tables, classes, 2);
  const GameReturn optimal = computeReturn(tables, classes, 2);
  EXPECT_EQ(strategy.optimalPerCredit, optimal.perCredit);
  EXPECT_EQ(strategy.deals, optimal.deals);
  // chart <= optimal, compared without division.
  EXPECT_LE(strategy.chartPerCredit.numerator * strategy.optimalPerCredit.denominator,
            strategy.optimalPerCredit.numerator * strategy.chartPerCredit.denominator);
  EXPECT_GT(strategy.chartPlaysBest * 100, strategy.deals * 95);
  ASSERT_FALSE(strategy.chart.empty());
  uint64_t bestIn = 0;
  for (const ChartLine& line : strategy.chart) {
    EXPECT_GT(line.bestIn, 0u) << line.name;
    bestIn += line.bestIn;
  }
  EXPECT_EQ(bestIn, strategy.deals);
  EXPECT_EQ(strategy.chart.back().name, "Discard everything");
  for (const Mistake& mistake : strategy.mistakes) {
    EXPECT_NE(mistake.best, mistake.played);
    EXPECT_GT(mistake.averageCost.numerator, 0u) << patternName(mistake.played);
  }
}

TEST(StrategyTest, theChartIsTheSameOnAnyNumberOfThreads) {
  const SubsetTables tables(2);
  const std::vector<DealClass> classes = spread(61);
  const Strategy one = deriveStrategy(tables, classes, 1);
  const Strategy three = deriveStrategy(tables, classes, 3);
  ASSERT_EQ(one.chart.size(), three.chart.size());
  for (size_t i = 0; i < one.chart.size(); ++i) {
    EXPECT_EQ(one.chart[i].name, three.chart[i].name) << i;
    EXPECT_EQ(one.chart[i].bestIn, three.chart[i].bestIn) << i;
  }
  EXPECT_EQ(one.chartPerCredit, three.chartPerCredit);
  ASSERT_EQ(one.mistakes.size(), three.mistakes.size());
  for (size_t i = 0; i < one.mistakes.size(); ++i) {
    EXPECT_EQ(one.mistakes[i].deals, three.mistakes[i].deals) << i;
    EXPECT_EQ(one.mistakes[i].averageCost, three.mistakes[i].averageCost) << i;
  }
}

// Made hands that pay more than any draw can promise come first, in the order
// of the pay table: on every deal dealt a straight or better, and a spread.
TEST(StrategyTest, madeHandsLeadTheChartInPayTableOrder) {
  const SubsetTables tables(2);
  std::vector<DealClass> classes;
  const std::vector<DealClass> all = dealClasses();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i % 97 == 0 || lineOfHand(all[i].deal) <= lineOfWin(kPayTable[5].amount)) {
      classes.push_back(all[i]);
    }
  }
  const Strategy strategy = deriveStrategy(tables, classes, 2);
  const char* const top[] = {"Royal flush", "Straight flush", "Four of a kind", "Full house", "Flush", "Straight"};
  ASSERT_GE(strategy.chart.size(), std::size(top));
  for (size_t i = 0; i < std::size(top); ++i) {
    EXPECT_EQ(strategy.chart[i].name, top[i]) << i;
  }
}

}  // namespace
}  // namespace dm::analyze
