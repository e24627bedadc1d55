// The text and JSON reports of the whole-game commands, on a spread of deals.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "analyze/return_report.h"
#include "analyze/strategy_report.h"

namespace dm::analyze {
namespace {

// Computes a return and a strategy on a sample of deal classes and checks the text and JSON
// written from them. The tables and the sample are built once and shared by the tests, which only
// read them. Expected figures are formatted from the same result that the writers receive, so
// these tests cover presentation and not the arithmetic.
class ReportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tables_ = std::make_unique<SubsetTables>(2);
    const std::vector<DealClass> all = dealClasses();
    // Takes every 211th class from index 5 on, which gives 638 of the 134459.
    for (size_t i = 5; i < all.size(); i += 211) {
      classes_.push_back(all[i]);
    }
  }
  static void TearDownTestSuite() { tables_.reset(); }

  static std::unique_ptr<SubsetTables> tables_;
  static std::vector<DealClass> classes_;
};

std::unique_ptr<SubsetTables> ReportsTest::tables_;
std::vector<DealClass> ReportsTest::classes_;

size_t occurrences(const std::string& text, const std::string& part) {
  size_t found = 0;
  // Moves on by one character, not by the length of `part`, so overlapping matches would count
  // too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// Counts brackets without regard to order or quoting, so it relies on strings in the report
// holding none. The text must not be empty, as back() needs a last character.
void expectBalanced(const std::string& json) {
  EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
  EXPECT_EQ(std::count(json.begin(), json.end(), '['), std::count(json.begin(), json.end(), ']'));
  EXPECT_EQ(json.back(), '\n');
}

TEST_F(ReportsTest, returnReportsCarryTheExactFractionAndEveryLine) {
  const GameReturn result = computeReturn(*tables_, classes_, 2);
  std::ostringstream text, json;
  writeReturnText(result, text);
  writeReturnJson(result, json);
  EXPECT_NE(text.str().find("Return with optimal play: " + decimalText(result.perCredit, 6, 100) + " %\n  exactly " +
                            fractionText(result.perCredit) + " credits returned per credit staked"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("Return when holding nothing: " + decimalText(result.holdingNothingPerCredit, 6, 100)),
            std::string::npos);
  // The class count must be that of the sample passed in, not of the whole game.
  EXPECT_EQ(json.str().rfind("{\"stake\":10,\"deals\":" + std::to_string(result.deals) +
                                 ",\"dealClasses\":" + std::to_string(classes_.size()) +
                                 ",\"returnPerCredit\":{\"numerator\":\"" + wideText(result.perCredit.numerator) +
                                 "\",\"denominator\":\"" + wideText(result.perCredit.denominator) + "\"",
                             0),
            0u)
      << json.str();
  EXPECT_EQ(occurrences(json.str(), "{\"line\":"), static_cast<size_t>(kLines));
  for (int line = 0; line < kLines; ++line) {
    EXPECT_NE(text.str().find(std::string(lineName(line))), std::string::npos) << line;
  }
  expectBalanced(json.str());
}

TEST_F(ReportsTest, strategyReportsListTheChartAndTheMistakes) {
  const Strategy strategy = deriveStrategy(*tables_, classes_, 2);
  // The row count at the end expects three mistakes, so the sample has to produce at least that
  // many.
  ASSERT_GE(strategy.mistakes.size(), 3u);
  std::ostringstream text, json;
  writeStrategyText(strategy, 3, text);
  // The text is limited to three mistakes while the JSON is given the full number, which is why
  // its count below is compared with the whole list.
  writeStrategyJson(strategy, strategy.mistakes.size(), json);
  for (const ChartLine& line : strategy.chart) {
    EXPECT_NE(text.str().find("  " + line.name + " "), std::string::npos) << line.name;
  }
  EXPECT_EQ(occurrences(json.str(), "{\"pattern\":"), strategy.chart.size());
  EXPECT_EQ(occurrences(json.str(), "{\"played\":"), strategy.mistakes.size());
  EXPECT_NE(text.str().find("Playing by this list: the best hold's value in "), std::string::npos);
  // Three mistakes asked for, three rows under the heading.
  const std::string mistakes = text.str().substr(text.str().find("Common mistakes"));
  // Counts rows by the percent sign and two spaces in them, and only from the heading on, so that
  // earlier parts of the report cannot add to the number.
  EXPECT_EQ(occurrences(mistakes, " %  "), 3u) << text.str();
  expectBalanced(json.str());
}

}  // namespace
}  // namespace dm::analyze
