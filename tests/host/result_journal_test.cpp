// The results journal on its own: records round-trip, a torn or damaged tail is
// never read and is cut off before the next append, and the writer commits what
// gathers during one commit as one batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/result_journal.h"
#include "host/result_writer.h"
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

std::vector<ResultRecord> readBack(ResultJournal& journal) {
  std::vector<ResultRecord> out;
  std::string error;
  EXPECT_TRUE(journal.read([&](const ResultRecord& r) { out.push_back(r); }, error)) << error;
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

}  // namespace
}  // namespace dm::host
