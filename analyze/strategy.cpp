#include "analyze/strategy.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstddef>
#include <mutex>

#include "analyze/deal_walk.h"
#include "analyze/draw_counts.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {

namespace {

constexpr int kMostPatterns = kMostPatternsMet;

// Dense numbers for the patterns met so far, shared by the threads. The
// numbers depend on which thread meets a pattern first; nothing reported does.
class PatternIds {
 public:
  PatternIds() {
    for (auto& id : idOfKey_) {
      id.store(-1, std::memory_order_relaxed);
    }
  }

  int idOf(PatternKey key) {
    const int known = idOfKey_[key].load(std::memory_order_acquire);
    if (known >= 0) {
      return known;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (idOfKey_[key].load(std::memory_order_relaxed) < 0) {
      assert(static_cast<int>(keys_.size()) < kMostPatterns);
      keys_.push_back(key);
      idOfKey_[key].store(static_cast<int>(keys_.size()) - 1, std::memory_order_release);
    }
    return idOfKey_[key].load(std::memory_order_relaxed);
  }

  const std::vector<PatternKey>& keys() const { return keys_; }

 private:
  std::array<std::atomic<int>, kPatternKeys> idOfKey_;
  std::mutex mutex_;
  std::vector<PatternKey> keys_;
};

// The best hold of each pattern present in one deal, best pattern first.
struct Present {
  int id;
  int64_t value;
  HoldMask mask;
};

std::vector<Present> presentPatterns(const THand& deal, const HoldTable& holds, PatternIds& ids) {
  std::vector<Present> present;
  for (HoldMask mask : rankHolds(holds)) {
    const int id = ids.idOf(patternOf(deal, mask));
    const bool seen = std::any_of(present.begin(), present.end(), [&](const Present& p) { return p.id == id; });
    if (!seen) {
      present.push_back({id, scaledCredits(holds[mask]), mask});
    }
  }
  return present;
}

struct PrecedenceTally {
  // [best][other]: what playing the other pattern instead of the best one
  // would cost, over the deals where both are present, in units of
  // 1 / kDrawsMultiple credit.
  std::vector<int64_t> displaced = std::vector<int64_t>(kMostPatterns * kMostPatterns);
  std::vector<uint64_t> bestIn = std::vector<uint64_t>(kMostPatterns);
  std::vector<Wide> valueWhenBest = std::vector<Wide>(kMostPatterns);  // in units of 1 / kDrawsMultiple
  uint64_t deals = 0;
  Wide optimal = 0;
};

size_t cell(int best, int other) { return static_cast<size_t>(best * kMostPatterns + other); }

void tallyPrecedence(PrecedenceTally& tally, const DealClass& dealClass, const std::vector<Present>& present) {
  const int64_t deals = dealClass.deals;
  for (size_t other = 1; other < present.size(); ++other) {
    tally.displaced[cell(present[0].id, present[other].id)] += (present[0].value - present[other].value) * deals;
  }
  tally.bestIn[static_cast<size_t>(present[0].id)] += dealClass.deals;
  tally.valueWhenBest[static_cast<size_t>(present[0].id)] += static_cast<Wide>(present[0].value) * dealClass.deals;
  tally.deals += dealClass.deals;
  tally.optimal += static_cast<Wide>(present[0].value) * dealClass.deals;
}

template <class Tally>
Tally addUp(std::vector<Tally>& tallies, void (*add)(Tally&, const Tally&)) {
  Tally sum = std::move(tallies.front());
  for (size_t i = 1; i < tallies.size(); ++i) {
    add(sum, tallies[i]);
  }
  return sum;
}

void addPrecedence(PrecedenceTally& sum, const PrecedenceTally& more) {
  for (size_t i = 0; i < sum.displaced.size(); ++i) {
    sum.displaced[i] += more.displaced[i];
  }
  for (size_t i = 0; i < sum.bestIn.size(); ++i) {
    sum.bestIn[i] += more.bestIn[i];
    sum.valueWhenBest[i] += more.valueWhenBest[i];
  }
  sum.deals += more.deals;
  sum.optimal += more.optimal;
}

// The order of `ids` that keeps the cost of listing patterns above better
// ones small: the cost of listing b above a is displaced[a][b], what a chart
// player loses in the deals where a is the best play and b is present. The
// exact minimum is a hard problem. A greedy start (next, the pattern whose
// placing costs least against those still left; among equals, the one worth
// most on average where it is the best play), then moving single patterns to
// better places while that helps, get close on these nearly ordered data.
std::vector<int> precedenceOrder(const PrecedenceTally& tally, std::vector<int> ids) {
  const auto cost = [&](int above, int below) { return tally.displaced[cell(below, above)]; };
  const auto worthMore = [&](int a, int b) {
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    return tally.valueWhenBest[ua] * tally.bestIn[ub] > tally.valueWhenBest[ub] * tally.bestIn[ua];
  };
  std::vector<int> order;
  while (!ids.empty()) {
    auto pick = ids.end();
    int64_t pickCost = 0;
    for (auto it = ids.begin(); it != ids.end(); ++it) {
      int64_t placing = 0;
      for (int other : ids) {
        placing += cost(*it, other);
      }
      if (pick == ids.end() || placing < pickCost || (placing == pickCost && worthMore(*it, *pick))) {
        pickCost = placing;
        pick = it;
      }
    }
    order.push_back(*pick);
    ids.erase(pick);
  }
  // Move one pattern to the place where the order costs least, until no
  // single move helps; each move lowers the cost, so this ends.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t from = 0; from < order.size(); ++from) {
      const int id = order[from];
      int64_t change = 0, bestChange = 0;
      size_t bestPlace = from;
      for (size_t to = from; to-- > 0;) {  // moving up past order[to]
        change += cost(id, order[to]) - cost(order[to], id);
        if (change < bestChange) {
          bestChange = change;
          bestPlace = to;
        }
      }
      change = 0;
      for (size_t to = from + 1; to < order.size(); ++to) {  // moving down past order[to]
        change += cost(order[to], id) - cost(id, order[to]);
        if (change < bestChange) {
          bestChange = change;
          bestPlace = to;
        }
      }
      if (bestPlace != from) {
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(bestPlace), id);
        moved = true;
      }
    }
  }
  return order;
}

struct ChartTally {
  uint64_t playsBest = 0;
  Wide credits = 0;  // in units of 1 / kDrawsMultiple
  std::vector<uint64_t> mistakeDeals = std::vector<uint64_t>(kMostPatterns * kMostPatterns);  // [best][played]
  std::vector<int64_t> mistakeCost = std::vector<int64_t>(kMostPatterns * kMostPatterns);     // 1 / kDrawsMultiple
};

void addChart(ChartTally& sum, const ChartTally& more) {
  sum.playsBest += more.playsBest;
  sum.credits += more.credits;
  for (size_t i = 0; i < sum.mistakeDeals.size(); ++i) {
    sum.mistakeDeals[i] += more.mistakeDeals[i];
    sum.mistakeCost[i] += more.mistakeCost[i];
  }
}

// Plays one deal by the chart (the listed pattern placed first, its best
// hold), and notes the common mistake: the best listed pattern other than the
// best play, when it is worth less.
void tallyChart(ChartTally& tally, const DealClass& dealClass, const std::vector<Present>& present,
                const std::vector<int>& placeOf) {
  const int unlisted = static_cast<int>(placeOf.size());
  const Present* chosen = &present[0];
  const Present* mistake = nullptr;
  for (const Present& p : present) {
    const int place = placeOf[static_cast<size_t>(p.id)];
    if (place < placeOf[static_cast<size_t>(chosen->id)]) {
      chosen = &p;
    }
    if (&p != &present[0] && place < unlisted && mistake == nullptr && p.value < present[0].value) {
      mistake = &p;
    }
  }
  tally.playsBest += chosen->value == present[0].value ? dealClass.deals : 0;
  tally.credits += static_cast<Wide>(chosen->value) * dealClass.deals;
  if (mistake != nullptr) {
    tally.mistakeDeals[cell(present[0].id, mistake->id)] += dealClass.deals;
    tally.mistakeCost[cell(present[0].id, mistake->id)] += (present[0].value - mistake->value) * dealClass.deals;
  }
}

}  // namespace

Strategy deriveStrategy(const SubsetTables& tables, std::span<const DealClass> classes, int threads) {
  PatternIds ids;
  auto precedence = tallyDeals<PrecedenceTally>(
      tables, classes, threads, [&](PrecedenceTally& tally, const DealClass& dealClass, const HoldTable& holds) {
        tallyPrecedence(tally, dealClass, presentPatterns(dealClass.deal, holds, ids));
      });
  const PrecedenceTally sum = addUp(precedence, addPrecedence);
  const std::vector<PatternKey>& keys = ids.keys();
  Strategy strategy;
  strategy.deals = sum.deals;
  if (sum.deals == 0) {
    return strategy;
  }
  // Only patterns that are the best play somewhere are listed; in the order
  // they are met by key, so that the search starts the same every run.
  std::vector<int> listed;
  for (size_t id = 0; id < keys.size(); ++id) {
    if (sum.bestIn[id] > 0) {
      listed.push_back(static_cast<int>(id));
    }
  }
  std::sort(listed.begin(), listed.end(),
            [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  std::vector<int> placeOf(keys.size(), static_cast<int>(keys.size()));
  for (int id : precedenceOrder(sum, listed)) {
    placeOf[static_cast<size_t>(id)] = static_cast<int>(strategy.chart.size());
    strategy.chart.push_back({keys[static_cast<size_t>(id)], patternName(keys[static_cast<size_t>(id)]),
                              sum.bestIn[static_cast<size_t>(id)]});
  }

  auto chart = tallyDeals<ChartTally>(
      tables, classes, threads, [&](ChartTally& tally, const DealClass& dealClass, const HoldTable& holds) {
        tallyChart(tally, dealClass, presentPatterns(dealClass.deal, holds, ids), placeOf);
      });
  const ChartTally played = addUp(chart, addChart);
  const Wide stakes = static_cast<Wide>(kDrawsMultiple) * sum.deals * static_cast<Wide>(kStake);
  strategy.chartPlaysBest = played.playsBest;
  strategy.chartPerCredit = reduced(played.credits, stakes);
  strategy.optimalPerCredit = reduced(sum.optimal, stakes);
  for (size_t best = 0; best < keys.size(); ++best) {
    for (size_t next = 0; next < keys.size(); ++next) {
      const size_t pair = cell(static_cast<int>(best), static_cast<int>(next));
      if (played.mistakeDeals[pair] > 0) {
        strategy.mistakes.push_back({keys[best], keys[next], played.mistakeDeals[pair],
                                     reduced(static_cast<Wide>(played.mistakeCost[pair]),
                                             static_cast<Wide>(kDrawsMultiple) * played.mistakeDeals[pair])});
      }
    }
  }
  std::sort(strategy.mistakes.begin(), strategy.mistakes.end(), [](const Mistake& a, const Mistake& b) {
    return a.deals != b.deals ? a.deals > b.deals : a.best != b.best ? a.best < b.best : a.played < b.played;
  });
  return strategy;
}

}  // namespace dm::analyze
