// The results journal on its own: records round-trip, a torn or damaged tail is
// never read and is cut off before the next append, a full journal is kept as
// a segment, and the writer commits what gathers during one commit as one batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "host/result_journal.h"
#include "host/result_writer.h"
#include "host/top_ten_fold.h"
#include "tests/common/temp_dir.h"

namespace dm::host {
namespace {

ResultRecord result(const std::string& handle, std::int32_t score) {
  ResultRecord r;
  r.handle = handle;
  r.score = score;
  r.timeMs = 1766620800000;
  r.writer = 4242;
  return r;
}

enum class Reach { Everything, FromTheNewestBase };

std::vector<ResultRecord> readBack(ResultJournal& journal, Reach reach = Reach::Everything) {
  std::vector<ResultRecord> out;
  std::string error;
  auto keep = [&](const ResultRecord& r) { out.push_back(r); };
  EXPECT_TRUE(reach == Reach::Everything ? journal.read(keep, error) : journal.readLatest(keep, error)) << error;
  return out;
}

TEST(ResultRecordCodec, DamagedRecordsReadAsTorn) {
  net::Bytes whole = encodeResultRecord(result("alice", -7));
  ReadRecord ok = decodeResultRecord(whole);
  ASSERT_EQ(ok.status, RecordRead::Whole);
  EXPECT_EQ(ok.used, whole.size());
  EXPECT_EQ(ok.record.handle, "alice");
  EXPECT_EQ(ok.record.score, -7);
  EXPECT_EQ(ok.record.timeMs, 1766620800000u);
  EXPECT_EQ(ok.record.writer, 4242u);
  struct Case {
    const char* what;
    std::function<void(net::Bytes&)> damage;
  } cases[] = {
      {"cut in its header", [](net::Bytes& b) { b.resize(5); }},
      {"cut in its body", [](net::Bytes& b) { b.pop_back(); }},
      {"a flipped body byte", [](net::Bytes& b) { b[b.size() - 2] ^= 0x10; }},
      {"a flipped checksum byte", [](net::Bytes& b) { b[4] ^= 0x01; }},
      {"a huge length", [](net::Bytes& b) { b[3] = 0x7F; }},
  };
  for (const auto& c : cases) {
    net::Bytes b = whole;
    c.damage(b);
    EXPECT_EQ(decodeResultRecord(b).status, RecordRead::Torn) << c.what;
  }
  EXPECT_EQ(decodeResultRecord({}).status, RecordRead::End);
}

TEST(ResultJournalFile, TornTailIsNotReadAndIsCutBeforeTheNextAppend) {
  test::TempDir dir;
  std::string path = dir.file("results.journal");
  std::string error;
  {
    auto journal = ResultJournal::open(path, ResultJournal::Create::IfMissing, error);
    ASSERT_TRUE(journal) << error;
    EXPECT_TRUE(readBack(*journal).empty());
    ASSERT_TRUE(journal->append({result("alice", 1), result("bob", 2)}, error)) << error;
  }
  net::Bytes torn = encodeResultRecord(result("lost", 3));
  torn.resize(torn.size() / 2);
  std::ofstream(path, std::ios::app | std::ios::binary)
      .write(reinterpret_cast<const char*>(torn.data()), static_cast<std::streamsize>(torn.size()));
  auto journal = ResultJournal::open(path, ResultJournal::Create::Never, error);
  ASSERT_TRUE(journal) << error;
  ASSERT_EQ(readBack(*journal).size(), 2u);
  ASSERT_TRUE(journal->append({result("carol", 4)}, error)) << error;
  std::vector<ResultRecord> all = readBack(*journal);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].handle, "carol");
}

TEST(ResultJournalFile, ForeignFileIsRefusedAndAMissingOneIsNotMade) {
  test::TempDir dir;
  std::ofstream(dir.file("other")) << "not a journal at all";
  std::string error;
  EXPECT_FALSE(ResultJournal::open(dir.file("other"), ResultJournal::Create::IfMissing, error));
  EXPECT_NE(error.find("is not a results journal"), std::string::npos) << error;
  EXPECT_FALSE(ResultJournal::open(dir.file("missing"), ResultJournal::Create::Never, error));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

enum class Bases { Shown, Left };

std::vector<std::string> handlesOf(const std::vector<ResultRecord>& records, Bases bases = Bases::Shown) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    if (r.kind == ResultKind::Result) out.push_back(r.handle);
    if (r.kind == ResultKind::Base && bases == Bases::Shown) out.push_back("(base)");
  }
  return out;
}

TTopTenTable foldOf(const std::vector<ResultRecord>& records) {
  TTopTenTable table;
  for (const auto& r : records) applyResult(table, r);
  return table;
}

TEST(ResultJournalSegments, AFullJournalIsKeptAsASegmentAndTheNextStartsFromTheTable) {
  test::TempDir dir;
  std::string path = dir.file("results.journal");
  std::string error;
  auto journal = ResultJournal::open(path, ResultJournal::Create::IfMissing, error);
  ASSERT_TRUE(journal) << error;
  journal->setSegmentBytes(800);  // a few dozen results, then the base and a few
  std::vector<std::string> names;
  for (int k = 0; k < 40; ++k) {
    names.push_back("p" + std::to_string(k));
    ASSERT_TRUE(journal->append({result(names.back(), (k * 37) % 1000)}, error)) << error;
  }
  std::vector<std::string> kept = journal->segments();
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[0], path + ".000001");
  EXPECT_EQ(kept[1], path + ".000002");
  EXPECT_LT(std::filesystem::file_size(path), 800u + 100u) << "the journal did not start again";
  EXPECT_EQ(handlesOf(readBack(*journal), Bases::Left), names);
  std::vector<ResultRecord> latest = readBack(*journal, Reach::FromTheNewestBase);
  ASSERT_FALSE(latest.empty());
  EXPECT_EQ(latest.front().kind, ResultKind::Base);
  TTopTenTable all = foldOf(readBack(*journal)), fromBase = foldOf(latest);
  EXPECT_EQ(std::memcmp(all.entries.data(), fromBase.entries.data(), kTopTenFileSize), 0);
  EXPECT_EQ(fromBase.entries[0].Score(), 999);  // p27
}

// Two host processes on one folder: the one that did not rotate appends to the
// journal that followed, not to the segment it still has open.
TEST(ResultJournalSegments, AnotherWritersRotationIsFollowed) {
  test::TempDir dir;
  std::string path = dir.file("results.journal");
  std::string error;
  auto first = ResultJournal::open(path, ResultJournal::Create::IfMissing, error);
  auto second = ResultJournal::open(path, ResultJournal::Create::IfMissing, error);
  ASSERT_TRUE(first && second) << error;
  first->setSegmentBytes(1);
  ASSERT_TRUE(first->append({result("ann", 10)}, error)) << error;
  ASSERT_EQ(first->segments().size(), 1u);
  ASSERT_TRUE(second->append({result("ben", 20)}, error)) << error;
  EXPECT_EQ(handlesOf(readBack(*first, Reach::FromTheNewestBase)), (std::vector<std::string>{"(base)", "ben"}));
  EXPECT_EQ(handlesOf(readBack(*second)), (std::vector<std::string>{"ann", "(base)", "ben"}));
}

// A host killed between the steps of starting a new journal: whichever step it
// reached, the next open leaves one journal and every record listed once.
TEST(ResultJournalSegments, ARotationCutShortIsFinishedOrUndoneByTheNextOpen) {
  struct Case {
    const char* stoppedAfter;
    std::function<void(const std::string& path)> undo;  // from a finished rotation back to that point
    std::size_t segments;
  } cases[] = {
      {"readying the next journal",
       [](const std::string& path) {
         std::filesystem::rename(path, path + ".next");
         std::filesystem::rename(path + ".000001", path);
       },
       0},
      {"keeping the old journal as a segment",
       [](const std::string& path) { std::filesystem::rename(path, path + ".next"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stoppedAfter);
    test::TempDir dir;
    std::string path = dir.file("results.journal");
    std::string error;
    {
      auto journal = ResultJournal::open(path, ResultJournal::Create::IfMissing, error);
      ASSERT_TRUE(journal) << error;
      ASSERT_TRUE(journal->append({result("ann", 10), result("ben", 20)}, error)) << error;
      journal->setSegmentBytes(1);
      ASSERT_TRUE(journal->append({result("cat", 30)}, error)) << error;
    }
    c.undo(path);
    auto journal = ResultJournal::open(path, ResultJournal::Create::Never, error);
    ASSERT_TRUE(journal) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".next"));
    EXPECT_EQ(journal->segments().size(), c.segments);
    EXPECT_EQ(handlesOf(readBack(*journal), Bases::Left), (std::vector<std::string>{"ann", "ben", "cat"}));
    EXPECT_EQ(foldOf(readBack(*journal, Reach::FromTheNewestBase)).entries[0].Handle(), "cat");
  }
}

// A store whose first append waits until the test lets it go.
class GatedStore : public ResultStore {
 public:
  bool append(const std::vector<ResultRecord>& batch, std::string&) override {
    std::unique_lock lock(mutex);
    batches.push_back(batch.size());
    entered.notify_all();
    open.wait(lock, [&] { return released; });
    return true;
  }
  bool read(const std::function<void(const ResultRecord&)>&, std::string&) override { return true; }

  std::mutex mutex;
  std::condition_variable entered, open;
  std::vector<std::size_t> batches;
  bool released = false;
};

TEST(ResultWriterBatches, ResultsQueuedDuringACommitGoTogetherAndAreDurableInOrder) {
  test::TempDir dir;
  GatedStore store;
  std::vector<std::function<void()>> posted;
  std::mutex postedMutex;
  {
    ResultWriter writer(store, dir.file("TOPBOARD.DAT"), [&](std::function<void()> f) {
      std::lock_guard lock(postedMutex);
      posted.push_back(std::move(f));
    });
    std::vector<int> told;
    writer.whenDurable(writer.record("first", 1), [&] { told.push_back(1); });
    {
      std::unique_lock lock(store.mutex);
      store.entered.wait(lock, [&] { return !store.batches.empty(); });
    }
    for (int n = 2; n <= 6; ++n) writer.whenDurable(writer.record("more", n), [&, n] { told.push_back(n); });
    {
      std::lock_guard lock(store.mutex);
      store.released = true;
    }
    store.open.notify_all();
    writer.drain();
    EXPECT_EQ(store.batches, (std::vector<std::size_t>{1, 5}));
    EXPECT_TRUE(told.empty()) << "told before the loop ran the commit's news";
    std::lock_guard lock(postedMutex);
    for (auto& f : posted) f();
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
}

// A store that cannot write its first appends, as a full disk cannot.
class FullThenFreeStore : public ResultStore {
 public:
  bool append(const std::vector<ResultRecord>& batch, std::string& error) override {
    if (failuresLeft > 0) {
      --failuresLeft;
      error = "No space left on device";
      return false;
    }
    stored += batch.size();
    return true;
  }
  bool read(const std::function<void(const ResultRecord&)>&, std::string&) override { return true; }

  std::atomic<int> failuresLeft{2};
  std::atomic<std::size_t> stored{0};
};

TEST(ResultWriterBatches, AResultThatCannotBeStoredIsTriedAgainAndOnlyThenAcknowledged) {
  test::TempDir dir;
  FullThenFreeStore store;
  std::mutex postedMutex;
  std::vector<std::function<void()>> posted;
  std::optional<std::size_t> storedWhenTold;
  testing::internal::CaptureStderr();
  {
    ResultWriter writer(store, dir.file("TOPBOARD.DAT"), [&](std::function<void()> f) {
      std::lock_guard lock(postedMutex);
      posted.push_back(std::move(f));
    });
    writer.whenDurable(writer.record("alice", 700), [&] { storedWhenTold = store.stored.load(); });
    writer.drain();
    std::lock_guard lock(postedMutex);
    for (auto& f : posted) f();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(storedWhenTold, 1u) << "the game's end was told before its result was stored";
  EXPECT_EQ(store.failuresLeft, 0) << "given up before the store had room";
  EXPECT_NE(log.find("results: 1 results wait to be stored: No space left on device; trying again in 100 ms"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace dm::host
