/*
 * Prints a derived Strategy in two forms, aligned text for a reader and JSON for a program. Both
 * walk the same data in the same order: the ranked chart, how well playing by it does, then the
 * mistakes up to the caller's limit. Neither sorts anything, so the order in the Strategy is the
 * order shown. The text form turns deal counts into percentages, while the JSON keeps the raw
 * counts beside the total.
 */
#include "analyze/strategy_report.h"

#include <algorithm>
#include <cstdio>

#include "analyze/report_parts.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {

namespace {

// Keeps the share as an exact fraction, so rounding waits until decimalText; 1 deal of 4 stays 1/4
// until the callers' factor of 100 makes it 25 percent.
ExactFraction shareOf(uint64_t part, uint64_t whole) {
  return reduced(static_cast<Wide>(part), static_cast<Wide>(whole));
}

}  // namespace

void writeStrategyText(const Strategy& strategy, size_t mistakes, std::ostream& out) {
  out << "Strategy: hold the first pattern in this list that the dealt hand holds\n"
         "(derived from every deal: the order in which playing the first pattern present loses least against\n"
         "each deal's best hold; within a pattern, hold the cards worth most)\n";
  char row[200];
  std::snprintf(row, sizeof row, "%3s  %-48s %14s\n", "#", "pattern", "best play in");
  out << row;
  int place = 0;
  for (const ChartLine& line : strategy.chart) {
    // The 12 columns plus the space and percent sign fill the 14 of the heading, so a change to
    // one width needs the other changed too.
    std::snprintf(row, sizeof row, "%3d  %-48s %12s %%\n", ++place, line.name.c_str(),
                  decimalText(shareOf(line.bestIn, strategy.deals), 4, 100).c_str());
    out << row;
  }
  out << "Playing by this list: the best hold's value in "
      << decimalText(shareOf(strategy.chartPlaysBest, strategy.deals), 4, 100) << " % of deals, a return of "
      << decimalText(strategy.chartPerCredit, 6, 100)
      << " % (optimal play: " << decimalText(strategy.optimalPerCredit, 6, 100) << " %)\n";
  out << "Common mistakes: the next best pattern of a deal played instead of the best one\n";
  std::snprintf(row, sizeof row, "  %-40s %-40s %9s  %s\n", "played", "instead of", "arises in",
                "costs (credits per stake of 10)");
  out << row;
  // The smaller of the two bounds applies: a limit of 20 with 6 mistakes lists 6, and a limit of 0
  // leaves just the headings.
  for (size_t i = 0; i < std::min(mistakes, strategy.mistakes.size()); ++i) {
    const Mistake& mistake = strategy.mistakes[i];
    // The temporary strings behind c_str() live until the end of this full expression, long enough
    // for snprintf to copy them into the row.
    std::snprintf(row, sizeof row, "  %-40s %-40s %7s %%  %s\n", patternName(mistake.played).c_str(),
                  patternName(mistake.best).c_str(),
                  decimalText(shareOf(mistake.deals, strategy.deals), 4, 100).c_str(),
                  decimalText(mistake.averageCost, 4).c_str());
    out << row;
  }
}

void writeStrategyJson(const Strategy& strategy, size_t mistakes, std::ostream& out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("stake").integer(kStake);
  json.key("deals").integer(static_cast<int64_t>(strategy.deals));
  // Entries carry no rank of their own; their position in the array is the rank, so a consumer
  // must keep the order.
  json.key("chart").beginArray();
  for (const ChartLine& line : strategy.chart) {
    json.beginObject();
    json.key("pattern").string(line.name);
    json.key("bestIn").integer(static_cast<int64_t>(line.bestIn));
    json.endObject();
  }
  json.endArray();
  json.key("chartPlaysBest").integer(static_cast<int64_t>(strategy.chartPlaysBest));
  json.key("chartReturnPerCredit");
  writeFraction(json, strategy.chartPerCredit, 9);
  json.key("optimalReturnPerCredit");
  writeFraction(json, strategy.optimalPerCredit, 9);
  json.key("mistakes").beginArray();
  for (size_t i = 0; i < std::min(mistakes, strategy.mistakes.size()); ++i) {
    const Mistake& mistake = strategy.mistakes[i];
    json.beginObject();
    json.key("played").string(patternName(mistake.played));
    json.key("insteadOf").string(patternName(mistake.best));
    json.key("deals").integer(static_cast<int64_t>(mistake.deals));
    json.key("averageCost");
    writeFraction(json, mistake.averageCost, 6);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace dm::analyze
