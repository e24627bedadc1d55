/*
 * Scores a five-card hand in literal passes and returns its win amount with one mark per position.
 * Grouping works on the cards in dealt order and the sort only on a copy of their ranks, so the
 * marks still line up with the caller's hand. The passes set flags, which the decision reads from
 * the highest win down.
 */
#include "bench/evaluate/baseline_evaluate.h"

namespace dm::bench {

namespace {

// Ace-King-Queen-Jack-10 after the descending sort; the rules' straight test
// alone does not take it, so the ace-high straight is this one extra case.
bool isAceHighStraight(const int (&sorted)[6]) {
  return sorted[1] == 13 && sorted[2] == 12 && sorted[3] == 11 && sorted[4] == 10 && sorted[5] == 1;
}

}  // namespace

THandResult baselineEvaluateHand(const THand& hand) {
  // Positions 1 to 5, as the rules number them.
  int card[6] = {0, hand[0], hand[1], hand[2], hand[3], hand[4]};
  bool mark[6] = {};
  bool pair = false, twoPair = false, three = false, four = false, highPair = false;
  bool flush = true, straight = true;

  for (int i = 1; i <= 5; ++i) {
    if (mark[i]) {
      continue;
    }
    // Counts later cards of the same rank: 7 7 7 K K gives 2 at position 1 and 1 at position 4,
    // setting three and pair.
    int k = 0;
    for (int j = i + 1; j <= 5; ++j) {
      if (CardRank(card[j]) == CardRank(card[i]) && !mark[j]) {
        mark[j] = true;
        mark[i] = true;
        ++k;
        if (IsJackOrBetter(card[i])) {
          highPair = true;
        }
      }
    }
    if (k == 3) {
      four = true;
    } else if (k == 2) {
      three = true;
    } else if (k == 1) {
      if (pair) {
        twoPair = true;
      } else {
        pair = true;
      }
    }
  }

  for (int i = 2; i <= 5; ++i) {
    if (CardSuit(card[i]) != CardSuit(card[1])) {
      flush = false;
    }
  }

  int rank[6] = {0};
  for (int i = 1; i <= 5; ++i) {
    rank[i] = CardRank(card[i]);
  }
  for (int i = 1; i <= 4; ++i) {
    for (int j = i; j <= 5; ++j) {
      if (rank[j] > rank[i]) {
        const int swap = rank[i];
        rank[i] = rank[j];
        rank[j] = swap;
      }
    }
  }
  for (int i = 2; i <= 5; ++i) {
    if (rank[i] != rank[i - 1] - 1) {
      straight = false;
    }
  }
  const bool aceHigh = isAceHighStraight(rank);
  if (aceHigh) {
    straight = true;
  }

  const bool fullHouse = three && pair;
  const bool straightFlush = straight && flush;

  THandResult result;
  if (straightFlush && aceHigh) {
    result.Win = 2000;
  } else if (straightFlush) {
    result.Win = 760;
  } else if (four) {
    result.Win = 520;
  } else if (fullHouse) {
    result.Win = 260;
  } else if (flush) {
    result.Win = 200;
  } else if (straight) {
    result.Win = 120;
  } else if (three) {
    result.Win = 80;
  } else if (twoPair) {
    // Tested before the single pair because pair is set here too: J J 5 5 would otherwise pay 40.
    result.Win = 60;
  } else if (pair && highPair) {
    result.Win = 40;
  } else {
    result.Win = 0;
  }

  for (int i = 1; i <= 5; ++i) {
    // The smallest win is 40, so a win marks all five cards; a pair of 5s pays 0 and keeps its two
    // marks.
    result.Marks[i - 1] = result.Win >= 30 ? true : mark[i];
  }
  return result;
}

}  // namespace dm::bench
