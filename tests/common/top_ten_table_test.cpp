/*
 * Checks which place a new score earns in a table of ten and what inserting or clearing does to
 * the stored bytes. The fixture builds each table from a short list of results and reads it back
 * padded with free places, so whole tables compare in one step. Bytes outside the handle and score
 * are marked by hand, to show whether they travel with an entry, stay in their slot or survive a
 * clearing.
 */
#include "common/top_ten_table.h"

#include <gtest/gtest.h>

#include "tests/common/top_ten_fixture.h"

namespace dm {
namespace {

using test::padded;
using test::Result;
using test::resultsOf;
using test::tableOf;

struct PlaceCase {
  const char* name;
  std::vector<Result> table;
  int32_t score;
  int place;
};

TEST(TopTenPlace, PlacingRules) {
  const std::vector<Result> full = {{"a", 100}, {"b", 90}, {"c", 80}, {"d", 70}, {"e", 60},
                                    {"f", 50},  {"g", 40}, {"h", 30}, {"i", 20}, {"j", 10}};
  const std::vector<Result> ties = {{"a", 500}, {"b", 400}, {"c", 400}, {"d", 300}};
  // Places count from 1, and 0 means no place. The place is that of the first entry with a
  // strictly lower score, and a free place counts as score 0. So 400 passes both 400s and lands at
  // 4, 0 cannot take a free place, yet 0 beats a stored -1 and gets 2.
  const PlaceCase cases[] = {
      {"empty table, score 1", {}, 1, 1},
      {"empty table, score 0", {}, 0, 0},
      {"ties go below both 400s", ties, 400, 4},
      {"401 goes above the 400s", ties, 401, 2},
      {"0 against positives and free places", ties, 0, 0},
      {"1 takes the first free place", ties, 1, 5},
      {"equal to the tenth", full, 10, 0},
      {"just above the tenth", full, 11, 10},
      {"new best", full, 101, 1},
      {"negative stored score sorts below 0", {{"a", 5}, {"neg", -1}}, 0, 2},
      {"negative new score on a free table", {}, -5, 0},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(tableOf(c.table).TopTenPlace(c.score), c.place) << c.name;
  }
}

TEST(InsertTopTen, FullTableAndNewBestMovesEveryEntryDownAndDropsTheTenth) {
  std::vector<Result> full;
  for (int n = 0; n < 10; ++n) full.emplace_back("p" + std::to_string(n), 100 - n);
  TTopTenTable table = tableOf(full);
  table.entries[3].reserved1[5] = 0xAB;  // moves with its entry
  table.InsertTopTen("best", 1000);
  std::vector<Result> expected = {{"best", 1000}};
  expected.insert(expected.end(), full.begin(), full.end() - 1);
  EXPECT_EQ(resultsOf(table), expected);
  EXPECT_EQ(table.entries[4].reserved1[5], 0xAB);
}

TEST(InsertTopTen, AboveTheTenthReplacesOnlyIt) {
  std::vector<Result> full;
  for (int n = 0; n < 10; ++n) full.emplace_back("p" + std::to_string(n), 100 - n);
  TTopTenTable table = tableOf(full);
  // The ninth entry holds 92 and the tenth 91, so the tie goes below the ninth and only the tenth
  // is replaced.
  table.InsertTopTen("late", 92);
  full[9] = {"late", 92};
  EXPECT_EQ(resultsOf(table), full);
}

TEST(InsertTopTen, NoPlaceChangesNothing) {
  TTopTenTable table = tableOf({{"a", 5}});
  const auto before = test::bytesOf(table);
  table.InsertTopTen("zero", 0);
  EXPECT_EQ(test::bytesOf(table), before);
}

TEST(InsertTopTen, SameHandleMayHoldSeveralPlaces) {
  TTopTenTable table{};
  table.InsertTopTen("amy", 10);
  table.InsertTopTen("amy", 20);
  EXPECT_EQ(resultsOf(table), padded({{"amy", 20}, {"amy", 10}}));
}

TEST(InsertTopTen, NewResultKeepsTheSlotsBytesPastTheHandle) {
  TTopTenTable table{};
  table.entries[0].setHandle("abcdefghij");
  table.entries[0].setScore(0);
  // A length of 0 empties the handle but leaves its ten characters, so "xy" overwrites just the
  // first two.
  table.entries[0].handleLength = 0;
  table.entries[0].reserved2[1] = 0x77;
  table.InsertTopTen("xy", 3);
  EXPECT_EQ(table.entries[0].Handle(), "xy");
  EXPECT_EQ(std::string(table.entries[0].handleChars + 2, 8), "cdefghij");
  EXPECT_EQ(table.entries[0].reserved2[1], 0x77);
}

TEST(ClearTopTen, FreesEveryPlaceAndKeepsOtherBytes) {
  TTopTenTable table = tableOf({{"somebody", 77}, {"else", -4}});
  table.entries[1].reserved1[0] = 0x11;
  table.ClearTopTen();
  EXPECT_EQ(resultsOf(table), padded({}));
  EXPECT_EQ(std::string(table.entries[0].handleChars, 8), "somebody");
  EXPECT_EQ(table.entries[1].reserved1[0], 0x11);
}

}  // namespace
}  // namespace dm
