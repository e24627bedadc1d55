#include "analyze/subset_tables.h"

#include <algorithm>

#include "analyze/draw_counts.h"
#include "analyze/parallel.h"

namespace dm::analyze {

namespace {

constexpr int kDeck = 52;

// Sets of one size are numbered in the combinatorial number system: the
// ascending indices c1 < c2 < ... < ck get C(c1, 1) + C(c2, 2) + ... + C(ck, k).
struct Binomials {
  int64_t value[kDeck + 1][kHandSize + 1];
};

constexpr Binomials makeBinomials() {
  Binomials table{};
  for (int n = 0; n <= kDeck; ++n) {
    table.value[n][0] = 1;
    for (int k = 1; k <= kHandSize; ++k) {
      table.value[n][k] = n == 0 ? 0 : table.value[n - 1][k - 1] + table.value[n - 1][k];
    }
  }
  return table;
}

constexpr Binomials kBinomial = makeBinomials();

size_t setNumber(const int* cards, int size) {
  int64_t number = 0;
  for (int i = 0; i < size; ++i) {
    number += kBinomial.value[cards[i]][i + 1];
  }
  return static_cast<size_t>(number);
}

// The ascending deck indices of set `number` among the sets of `size` cards.
void setCards(size_t number, int size, int* cards) {
  auto rest = static_cast<int64_t>(number);
  int top = kDeck - 1;
  for (int i = size - 1; i >= 0; --i) {
    while (kBinomial.value[top][i + 1] > rest) {
      --top;
    }
    cards[i] = top;
    rest -= kBinomial.value[top][i + 1];
    --top;
  }
}

}  // namespace

SubsetTables::SubsetTables(int threads) {
  for (int size = 0; size < kHandSize; ++size) {
    bySize_[size].resize(static_cast<size_t>(kBinomial.value[kDeck][size]));
  }
  // One work item per set, the few slow small sets first, so that no thread
  // is left with one of them at the end.
  size_t total = 0;
  for (const auto& sets : bySize_) {
    total += sets.size();
  }
  forEachItem(total, threads, [&](size_t item, int) {
    int size = 0;
    size_t number = item;
    for (; number >= bySize_[size].size(); ++size) {
      number -= bySize_[size].size();
    }
    int cards[kHandSize];
    setCards(number, size, cards);
    TCardValue held[kHandSize];
    for (int i = 0; i < size; ++i) {
      held[i] = static_cast<TCardValue>(cards[i] + 1);
    }
    const LineCounts counts = countHands({held, static_cast<size_t>(size)}, 0);
    Counts& entry = bySize_[size][number];
    std::copy(counts.begin(), counts.end(), entry.begin());
  });
}

const SubsetTables::Counts& SubsetTables::containing(const int* cards, int size) const {
  return bySize_[size][setNumber(cards, size)];
}

HoldTable SubsetTables::valueHolds(const THand& hand) const {
  // Positions sorted by card, so every subset's cards come out ascending.
  std::array<int, kHandSize> order{0, 1, 2, 3, 4};
  std::sort(order.begin(), order.end(), [&](int a, int b) { return hand[a] < hand[b]; });
  std::array<LineCounts, kHolds> within{};
  for (int mask = 0; mask < kHolds; ++mask) {
    int cards[kHandSize];
    int size = 0;
    for (int position : order) {
      if (mask >> position & 1) {
        cards[size++] = hand[position] - 1;
      }
    }
    if (size == kHandSize) {
      within[mask][lineOfHand(hand)] = 1;
      continue;
    }
    const Counts& counts = containing(cards, size);
    std::copy(counts.begin(), counts.end(), within[mask].begin());
  }
  // After this pass within[H] is the sum over the sets X between H and the
  // whole hand of (-1)^|X - H| times the hands containing X: the hands that
  // contain H and no discarded card.
  for (int bit = 1; bit < kHolds; bit <<= 1) {
    for (int mask = 0; mask < kHolds; ++mask) {
      if ((mask & bit) == 0) {
        for (int line = 0; line < kLines; ++line) {
          within[mask][line] -= within[mask | bit][line];
        }
      }
    }
  }
  HoldTable table;
  for (int mask = 0; mask < kHolds; ++mask) {
    table[mask] = makeHold(static_cast<HoldMask>(mask), within[mask]);
  }
  return table;
}

}  // namespace dm::analyze
