/*
 * Averages the game over the given classes of deals. Each thread adds the best hold of its
 * classes, weighted by the deals in the class, to its own tally; the tallies are then summed and
 * reduced to fractions once. Holds differ in their number of draws, so credits and lines are kept
 * over the common denominator kDrawsMultiple until that last step.
 */
#include "analyze/game_return.h"

#include "analyze/deal_walk.h"
#include "analyze/draw_counts.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {

namespace {

struct ReturnTally {
  Wide credits = 0;                  // in units of 1 / kDrawsMultiple
  std::array<Wide, kLines> lines{};  // draws, in units of 1 / kDrawsMultiple of a hand
  Wide creditsHoldingNothing = 0;    // in units of 1 / C(47, 5)
  uint64_t deals = 0;
};

}  // namespace

GameReturn computeReturn(const SubsetTables& tables, std::span<const DealClass> classes, int threads) {
  const Wide multiple = kDrawsMultiple;
  const auto tallies = tallyDeals<ReturnTally>(
      tables, classes, threads, [&](ReturnTally& tally, const DealClass& dealClass, const HoldTable& holds) {
        const HoldValue& best = bestHold(holds);
        // What one draw of the best hold weighs in the common unit, times the deals of the class.
        // The division comes first, so it is exact only while kDrawsMultiple is a multiple of
        // best.draws.
        const Wide share = multiple / static_cast<Wide>(best.draws) * dealClass.deals;
        tally.credits += static_cast<Wide>(scaledCredits(best)) * dealClass.deals;
        for (int line = 0; line < kLines; ++line) {
          tally.lines[line] += static_cast<Wide>(best.counts[line]) * share;
        }
        // Mask 0 holds no card. Its draws number C(47, 5) for every deal, so the raw credits can
        // be added without rescaling.
        tally.creditsHoldingNothing += static_cast<Wide>(holds[0].credits) * dealClass.deals;
        tally.deals += dealClass.deals;
      });
  ReturnTally sum;
  for (const ReturnTally& tally : tallies) {
    sum.credits += tally.credits;
    for (int line = 0; line < kLines; ++line) {
      sum.lines[line] += tally.lines[line];
    }
    sum.creditsHoldingNothing += tally.creditsHoldingNothing;
    sum.deals += tally.deals;
  }
  GameReturn result;
  result.dealClasses = classes.size();
  result.deals = sum.deals;
  // With no classes the fractions stay at their default 0/1; going on would pass reduced a zero
  // denominator.
  if (sum.deals == 0) {
    return result;
  }
  const Wide stake = static_cast<Wide>(kStake);
  result.perCredit = reduced(sum.credits, multiple * sum.deals * stake);
  result.holdingNothingPerCredit =
      reduced(sum.creditsHoldingNothing, static_cast<Wide>(choose(kUndealt, kHandSize)) * sum.deals * stake);
  for (int line = 0; line < kLines; ++line) {
    result.lineChance[line] = reduced(sum.lines[line], multiple * sum.deals);
  }
  return result;
}

}  // namespace dm::analyze
