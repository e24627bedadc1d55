// The whole-game pass on a spread of deal classes: the same exact totals on
// any number of threads, and the same as adding up every draw deal by deal.
#include <gtest/gtest.h>

#include <memory>

#include "analyze/every_draw.h"
#include "analyze/game_return.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {
namespace {

class GameReturnTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tables_ = std::make_unique<SubsetTables>(2); }
  static void TearDownTestSuite() { tables_.reset(); }

  // Every `step`-th class, starting at `first`.
  static std::vector<DealClass> spread(size_t first, size_t step) {
    const std::vector<DealClass> all = dealClasses();
    std::vector<DealClass> some;
    for (size_t i = first; i < all.size(); i += step) {
      some.push_back(all[i]);
    }
    return some;
  }

  static std::unique_ptr<SubsetTables> tables_;
};

std::unique_ptr<SubsetTables> GameReturnTest::tables_;

// a/b + c/d in lowest terms.
ExactFraction plus(const ExactFraction& left, Wide numerator, Wide denominator) {
  return reduced(left.numerator * denominator + numerator * left.denominator, left.denominator * denominator);
}

TEST_F(GameReturnTest, totalsAreTheSameOnAnyNumberOfThreadsAndRuns) {
  const std::vector<DealClass> classes = spread(3, 37);
  const GameReturn once = computeReturn(*tables_, classes, 1);
  for (int threads : {1, 2, 3, 7}) {
    const GameReturn again = computeReturn(*tables_, classes, threads);
    EXPECT_EQ(again.perCredit, once.perCredit) << threads << " threads";
    EXPECT_EQ(again.holdingNothingPerCredit, once.holdingNothingPerCredit) << threads << " threads";
    EXPECT_EQ(again.lineChance, once.lineChance) << threads << " threads";
    EXPECT_EQ(again.deals, once.deals);
  }
  EXPECT_GT(once.perCredit.numerator, 0u);
}

TEST_F(GameReturnTest, totalsAreWhatEveryDrawOfEveryDealAddsUpTo) {
  const std::vector<DealClass> classes = spread(11, 26891);  // five classes of very different deals
  ExactFraction credits{0, 1}, nothing{0, 1};
  std::array<ExactFraction, kLines> lines;
  lines.fill({0, 1});
  Wide deals = 0;
  for (const DealClass& dealClass : classes) {
    const HoldTable holds = valueHoldsByEveryDraw(dealClass.deal);
    const HoldValue& best = holds[rankHolds(holds)[0]];
    credits = plus(credits, static_cast<Wide>(best.credits) * dealClass.deals, static_cast<Wide>(best.draws));
    nothing = plus(nothing, static_cast<Wide>(holds[0].credits) * dealClass.deals, static_cast<Wide>(holds[0].draws));
    for (int line = 0; line < kLines; ++line) {
      lines[line] =
          plus(lines[line], static_cast<Wide>(best.counts[line]) * dealClass.deals, static_cast<Wide>(best.draws));
    }
    deals += dealClass.deals;
  }
  const GameReturn result = computeReturn(*tables_, classes, 2);
  EXPECT_EQ(result.deals, static_cast<uint64_t>(deals));
  EXPECT_EQ(result.perCredit, reduced(credits.numerator, credits.denominator * deals * kStake));
  EXPECT_EQ(result.holdingNothingPerCredit, reduced(nothing.numerator, nothing.denominator * deals * kStake));
  for (int line = 0; line < kLines; ++line) {
    EXPECT_EQ(result.lineChance[line], reduced(lines[line].numerator, lines[line].denominator * deals))
        << lineName(line);
  }
}

// The whole game, as `drawmaster-analyze return` reports it. The figure was
// first computed here and is held so that a change to the counting, the
// evaluator or the pay table shows; the same code gives the published 99.5439 %
// for the common 9/6 table.
TEST_F(GameReturnTest, theWholeGameReturnsTheSameExactFractionOnTwoAndThreeThreads) {
  const std::vector<DealClass> all = dealClasses();
  const GameReturn two = computeReturn(*tables_, all, 2);
  const GameReturn three = computeReturn(*tables_, all, 3);
  EXPECT_EQ(two.deals, 2598960u);
  EXPECT_EQ(fractionText(two.perCredit), "839449126203/276850423850");
  EXPECT_EQ(decimalText(two.perCredit, 6, 100), "303.213957");
  EXPECT_EQ(fractionText(two.holdingNothingPerCredit), "60212/54145");
  EXPECT_EQ(three.perCredit, two.perCredit);
  EXPECT_EQ(three.lineChance, two.lineChance);
  EXPECT_EQ(three.holdingNothingPerCredit, two.holdingNothingPerCredit);
}

TEST_F(GameReturnTest, lineChancesOfOptimalPlayAddUpToOne) {
  const GameReturn result = computeReturn(*tables_, spread(0, 53), 2);
  ExactFraction sum{0, 1};
  for (const ExactFraction& chance : result.lineChance) {
    sum = plus(sum, chance.numerator, chance.denominator);
  }
  EXPECT_EQ(sum, (ExactFraction{1, 1}));
}

}  // namespace
}  // namespace dm::analyze
