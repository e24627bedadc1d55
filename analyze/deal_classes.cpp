#include "analyze/deal_classes.h"

#include <array>

namespace dm::analyze {

namespace {

constexpr int kRanks = 13;
constexpr int kSuits = 4;
constexpr uint32_t kRankSets = 1u << kRanks;

// A deal is the four sets of ranks it holds in each suit. Renaming suits
// permutes the four sets, so a class is the sets sorted (here descending), and
// it holds as many deals as there are distinct orders of them.
class ClassWalker {
 public:
  ClassWalker() {
    for (uint32_t ranks = kRankSets; ranks-- > 0;) {
      const int count = __builtin_popcount(ranks);
      if (count <= kHandSize) {
        byCount_[count].push_back(ranks);
      }
    }
  }

  std::vector<DealClass> run() {
    walk(0, kHandSize, kRankSets - 1);
    return classes_;
  }

 private:
  // Chooses the set of `suit` among those not above `ceiling`, with `left`
  // cards still to place.
  void walk(int suit, int left, uint32_t ceiling) {
    const int first = suit == kSuits - 1 ? left : 0;
    for (int count = first; count <= left; ++count) {
      for (uint32_t ranks : byCount_[count]) {
        if (ranks > ceiling) {
          continue;
        }
        bySuit_[suit] = ranks;
        if (suit == kSuits - 1) {
          record();
        } else if (left - count <= (kSuits - 1 - suit) * bitLength(ranks)) {
          // Later suits take sets not above this one, so none holds more
          // ranks than this set's bit length; the others cannot finish.
          walk(suit + 1, left - count, ranks);
        }
      }
    }
  }

  static int bitLength(uint32_t ranks) { return ranks == 0 ? 0 : 32 - __builtin_clz(ranks); }

  void record() {
    DealClass found{};
    int card = 0;
    for (int suit = 0; suit < kSuits; ++suit) {
      for (int rank = 0; rank < kRanks; ++rank) {
        if (bySuit_[suit] >> rank & 1) {
          found.deal[card++] = static_cast<TCardValue>(suit * kRanks + rank + 1);
        }
      }
    }
    // 24 orders of four suits, divided by the orders of each run of equal sets.
    uint32_t orders = 24;
    for (int first = 0; first < kSuits;) {
      int last = first;
      while (last + 1 < kSuits && bySuit_[last + 1] == bySuit_[first]) {
        ++last;
      }
      for (int n = 2; n <= last - first + 1; ++n) {
        orders /= static_cast<uint32_t>(n);
      }
      first = last + 1;
    }
    found.deals = orders;
    classes_.push_back(found);
  }

  std::array<std::vector<uint32_t>, kHandSize + 1> byCount_;  // rank sets by size, descending
  std::array<uint32_t, kSuits> bySuit_{};
  std::vector<DealClass> classes_;
};

}  // namespace

std::vector<DealClass> dealClasses() { return ClassWalker().run(); }

}  // namespace dm::analyze
