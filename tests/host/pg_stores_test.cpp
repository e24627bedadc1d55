// Accounts, the results journal and the top-ten keeper on a real PostgreSQL
// server: what one host stores, another reads; a lost connection is logged
// with the password masked and the work goes on; a batch sent twice is
// entered once; exactly one host keeps the table and another takes over.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

#include "common/top_ten_table.h"
#include "host/pg_accounts.h"
#include "host/pg_result_store.h"
#include "host/result_writer.h"
#include "host/top_ten_keeper.h"
#include "tests/common/temp_dir.h"
#include "tests/host/postgres_fixture.h"

namespace dm::host::test {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// seq also shifts the time, so results with different numbers differ in both. The writer is the
// same for all of them, even when a test appends through different stores.
ResultRecord result(const std::string& handle, std::int32_t score, std::uint64_t seq) {
  ResultRecord r;
  r.handle = handle;
  r.score = score;
  r.seq = seq;
  r.timeMs = 1766620800000 + seq;
  r.writer = 4242;
  return r;
}

// A failed read is reported but does not end the test; the caller then compares whatever arrived
// before the failure.
std::vector<ResultRecord> readAll(ResultStore& store) {
  std::vector<ResultRecord> out;
  std::string error;
  EXPECT_TRUE(store.read([&](const ResultRecord& r) { out.push_back(r); }, error)) << error;
  return out;
}

std::vector<std::string> handlesOf(const std::vector<ResultRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.handle + ":" + std::to_string(r.score));
  return out;
}

// Asks first and sleeps afterwards, so a condition that already holds costs no time. The limit is
// checked only between calls: a done() that blocks can overrun it. Several callers rely on done()
// being called repeatedly, because the call itself moves the work on.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A file that cannot be loaded and a table with no scores both give an empty list. Entries with
// score 0 are left out, so a table with fewer than ten results compares by its real entries only.
std::vector<std::string> tableOf(const std::string& path) {
  TTopTenTable t;
  if (t.LoadTopTen(path) != TopTenLoad::Loaded) return {};
  std::vector<std::string> out;
  for (const auto& e : t.entries) {
    if (e.Score() != 0) out.push_back(std::string(e.Handle()) + ":" + std::to_string(e.Score()));
  }
  return out;
}

class PgStores : public WithPostgres {};

std::string shown(AccountChange c) {
  switch (c) {
    case AccountChange::Done: return "done";
    case AccountChange::NoSuchAccount: return "no such account";
    case AccountChange::AlreadyExists: return "exists";
    case AccountChange::Failed: return "failed";
  }
  return "?";
}

// The steps share one database and build on each other, so their order matters: the second add of
// alice must leave h1 in place, and set then replaces it with h3.
TEST_F(PgStores, AccountChangesAndLookupsInOrder) {
  std::string error;
  auto accounts = PgAccounts::open(url_, error);
  ASSERT_TRUE(accounts) << error;
  // A name with quotes and SQL in it has to be stored and found as plain data. Were it pasted into
  // a statement, the steps after it would fail.
  const std::string sneaky = "o'brien\"; DROP TABLE accounts; --";
  struct Step {
    const char* what;
    std::string name;
    std::string value;
    std::string expected;  // a change's outcome, or the hash found ("-" for none)
  } steps[] = {
      {"add", "alice", "h1", "done"},
      {"add", "alice", "h2", "exists"},
      {"hash", "alice", "", "h1"},
      {"set", "alice", "h3", "done"},
      {"hash", "alice", "", "h3"},
      {"set", "carol", "h4", "no such account"},
      {"del", "carol", "", "no such account"},
      {"add", sneaky, "h5", "done"},
      {"hash", sneaky, "", "h5"},
      {"add", "bob", "h6", "done"},
      {"del", "alice", "", "done"},
      {"hash", "alice", "", "-"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " " + s.name);
    std::string got;
    if (std::string(s.what) == "add") got = shown(accounts->add(s.name, s.value));
    if (std::string(s.what) == "set") got = shown(accounts->setHash(s.name, s.value));
    if (std::string(s.what) == "del") got = shown(accounts->remove(s.name));
    if (std::string(s.what) == "hash") got = accounts->hashOf(s.name).value_or("-");
    EXPECT_EQ(got, s.expected);
  }
  // The names come back sorted, not in the order they were added: bob was added last.
  EXPECT_EQ(accounts->names(), (std::vector<std::string>{"bob", sneaky}));
  auto other = PgAccounts::open(url_, error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->hashOf("bob"), "h6") << "a second host sees the same accounts";
}

std::string shown(KeyChange c) {
  switch (c) {
    case KeyChange::Done: return "done";
    case KeyChange::AlreadyThere: return "already there";
    case KeyChange::NoSuchAccount: return "no such account";
    case KeyChange::NoSuchKey: return "no such key";
    case KeyChange::TooMany: return "too many";
    case KeyChange::Failed: return "failed";
  }
  return "?";
}

// Filling all bytes with one number gives keys that are easy to tell apart and to compare.
LoginPublicKey keyNumbered(std::uint8_t n) {
  LoginPublicKey k{};
  k.fill(n);
  return k;
}

// The bound is 2 keys. Keys 1 and 2 fill it, and adding key 1 again reports "already there" rather
// than "too many". Key 3 is refused until key 1 is removed, then fits.
TEST_F(PgStores, LoginKeysAreBoundedPerAccountAndGoWithIt) {
  std::string error;
  auto accounts = PgAccounts::open(url_, error);
  ASSERT_TRUE(accounts) << error;
  ASSERT_EQ(accounts->add("alice", "h1"), AccountChange::Done);
  struct Step {
    const char* what;
    const char* name;
    std::uint8_t key;
    std::string expected;
  } steps[] = {
      {"add", "alice", 1, "done"},        {"add", "alice", 1, "already there"},   {"add", "alice", 2, "done"},
      {"add", "alice", 3, "too many"},    {"add", "carol", 1, "no such account"}, {"del", "alice", 1, "done"},
      {"del", "alice", 1, "no such key"}, {"del", "carol", 1, "no such account"}, {"add", "alice", 3, "done"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " " + s.name + " key " + std::to_string(s.key));
    // The last argument is the time of adding, here 100 plus the key number, so key 2 reads back
    // as added at 102.
    KeyChange c = std::string(s.what) == "add" ? accounts->addKey(s.name, keyNumbered(s.key), 2, 100 + s.key)
                                               : accounts->removeKey(s.name, keyNumbered(s.key));
    EXPECT_EQ(shown(c), s.expected);
  }
  accounts->keyUsed("alice", keyNumbered(3), 999);
  auto keys = accounts->keysOf("alice");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].publicKey, keyNumbered(2));
  EXPECT_EQ(keys[0].added, 102);
  // 0 stands for a key never used; the keyUsed call above touched key 3 alone.
  EXPECT_EQ(keys[0].lastUsed, 0);
  EXPECT_EQ(keys[1].publicKey, keyNumbered(3));
  EXPECT_EQ(keys[1].lastUsed, 999);
  // Removing the account has to take its keys along, or whoever gets the name next could be logged
  // in to by the old keys.
  ASSERT_EQ(accounts->remove("alice"), AccountChange::Done);
  ASSERT_EQ(accounts->add("alice", "h2"), AccountChange::Done);
  EXPECT_TRUE(accounts->keysOf("alice").empty()) << "an account made again inherits the old one's keys";
}

// Eight hosts, each with its own connection, add eight different keys to one account at the same
// moment. If the count and the insert were separate steps, several hosts could see 2 keys and each
// add a third. Exactly 3 must succeed and 5 be told "too many", in every round.
TEST_F(PgStores, HostsAddingKeysAtOnceCannotPassTheBoundTogether) {
  constexpr int kHosts = 8;
  constexpr std::size_t kBound = 3;
  std::string error;
  std::vector<std::unique_ptr<PgAccounts>> hosts;
  for (int i = 0; i < kHosts; ++i) {
    hosts.push_back(PgAccounts::open(url_, error));
    ASSERT_TRUE(hosts.back()) << error;
  }
  for (int round = 0; round < 5; ++round) {
    const std::string name = "player" + std::to_string(round);
    ASSERT_EQ(hosts[0]->add(name, "h"), AccountChange::Done);
    // The latch holds each thread until all eight have arrived, which makes their requests
    // overlap.
    std::latch start(kHosts);
    std::vector<std::future<KeyChange>> adds;
    for (int i = 0; i < kHosts; ++i) {
      // std::launch::async is needed: a deferred task would run only inside get(), and wait at the
      // latch for others that had not started. i is captured by copy because the loop goes on
      // changing it.
      adds.push_back(std::async(std::launch::async, [&, i] {
        start.arrive_and_wait();
        return hosts[static_cast<std::size_t>(i)]->addKey(name, keyNumbered(static_cast<std::uint8_t>(i + 1)), kBound,
                                                          i);
      }));
    }
    std::size_t done = 0;
    for (auto& a : adds) {
      KeyChange c = a.get();
      EXPECT_TRUE(c == KeyChange::Done || c == KeyChange::TooMany) << shown(c);
      // The comparison adds 1 for each success and 0 otherwise.
      done += c == KeyChange::Done;
    }
    EXPECT_EQ(done, kBound) << name;
    EXPECT_EQ(hosts[0]->keysOf(name).size(), kBound) << name;
  }
}

TEST_F(PgStores, ALookupAfterALostConnectionConnectsAgainAndLogsNoPassword) {
  std::string error;
  auto accounts = PgAccounts::open(url_, error);
  ASSERT_TRUE(accounts) << error;
  ASSERT_EQ(accounts->add("alice", "h1"), AccountChange::Done);
  ASSERT_GE(dropHostConnections(), 1);
  CaptureStderr();
  std::optional<std::string> found;
  // The first lookups may find nothing while the connection is being made again, so the lookup is
  // repeated until it gives a value.
  EXPECT_TRUE(within(10s, [&] { return (found = accounts->hashOf("alice")).has_value(); }));
  std::string log = GetCapturedStderr();
  EXPECT_EQ(found, "h1");
  EXPECT_NE(log.find("accounts: lost the connection to PostgreSQL at postgresql://drawmaster:***@"), std::string::npos)
      << log;
  EXPECT_NE(log.find("accounts: connected to PostgreSQL at"), std::string::npos) << log;
  // The password must be missing from the whole captured log, not just masked in the two messages
  // checked above.
  EXPECT_EQ(log.find(password()), std::string::npos) << log;
}

// The lookups run on the event loop: with the server taking no new
// connections (its main process stopped), a lookup must answer at once, not
// wait the connect timeout (two minutes here) for a server that is away.
TEST_F(PgStores, ALookupNeverWaitsForAServerThatTakesNoConnections) {
  std::string error;
  auto accounts = PgAccounts::open(url_ + "&connect_timeout=120", error);
  ASSERT_TRUE(accounts) << error;
  ASSERT_EQ(accounts->add("alice", "h1"), AccountChange::Done);
  const pid_t server = serverProcess();
  ASSERT_GT(server, 0);
  ASSERT_GE(dropHostConnections(), 1);
  CaptureStderr();
  // Declared outside the block on purpose: the destructor of a future from std::async waits for
  // its task. Inside the block, a hanging lookup would be waited for while the server is still
  // stopped.
  std::future<std::optional<std::string>> lookup;
  bool answered = false;
  {
    const Stopped stopped(server);
    lookup = std::async(std::launch::async, [&] { return accounts->hashOf("alice"); });
    // 20 s is generous for a slow machine yet far below the 120 s connect timeout, so a lookup
    // that waits for the server is told apart from one that answers.
    answered = lookup.wait_for(20s) == std::future_status::ready;
  }
  ASSERT_TRUE(answered) << "the lookup waits for the server";
  // With no connection the lookup gives the same empty result as for an unknown account.
  EXPECT_EQ(lookup.get(), std::nullopt);
  EXPECT_TRUE(within(10s, [&] { return accounts->hashOf("alice") == "h1"; })) << "not connected again";
  GetCapturedStderr();
}

TEST_F(PgStores, ResultsComeBackInOrderWithEveryField) {
  std::string error;
  auto store = PgResultStore::open(url_, error);
  ASSERT_TRUE(store) << error;
  // A base record carries a whole table image instead of a handle and a score, so the batch covers
  // both kinds of record.
  ResultRecord base;
  base.kind = ResultKind::Base;
  base.timeMs = 5;
  base.writer = 7;
  base.table.assign(kTopTenFileSize, 0xAB);
  // The length 3 is given because a plain C string would end at the zero byte. The zero byte, the
  // 0xff byte and the negative score must all survive storage.
  std::vector<ResultRecord> batch = {base, result("alice", 300, 1), result(std::string("b\0\xff", 3), -2, 2)};
  ASSERT_TRUE(store->append(batch, error)) << error;
  auto back = readAll(*store);
  ASSERT_EQ(back.size(), batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].kind, batch[i].kind);
    EXPECT_EQ(back[i].timeMs, batch[i].timeMs);
    EXPECT_EQ(back[i].writer, batch[i].writer);
    EXPECT_EQ(back[i].handle, batch[i].handle);
    EXPECT_EQ(back[i].score, batch[i].score);
    EXPECT_EQ(back[i].table, batch[i].table);
  }
  std::vector<std::int64_t> ids;
  // The start is exclusive: the three records got ids 1 to 3, so reading after 2 yields only 3.
  ASSERT_TRUE(store->readAfter(
      2, [&](std::int64_t id, const ResultRecord&) { ids.push_back(id); }, error));
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3}));
}

// Sending a batch twice through the same store happens when a commit's outcome is unknown. Carol's
// record has the same writer, seq and time as alice's but comes through another store, so it must
// not be taken for a repeat.
TEST_F(PgStores, ABatchSentAgainIsEnteredOnceButAnotherHostsIsItsOwn) {
  std::string error;
  auto one = PgResultStore::open(url_, error);
  auto two = PgResultStore::open(url_, error);
  ASSERT_TRUE(one && two) << error;
  std::vector<ResultRecord> batch = {result("alice", 1, 1), result("bob", 2, 2)};
  ASSERT_TRUE(one->append(batch, error)) << error;
  ASSERT_TRUE(one->append(batch, error)) << error;
  ASSERT_TRUE(two->append({result("carol", 3, 1)}, error)) << error;
  EXPECT_EQ(handlesOf(readAll(*one)), (std::vector<std::string>{"alice:1", "bob:2", "carol:3"}));
}

TEST_F(PgStores, AnAppendAfterALostConnectionIsStoredOnce) {
  std::string error;
  auto store = PgResultStore::open(url_, error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->append({result("alice", 1, 1)}, error)) << error;
  ASSERT_GE(dropHostConnections(), 1);
  CaptureStderr();
  // One call has to notice the lost connection, connect again and store the record. The captured
  // log is fetched before the assertion, because a failing ASSERT returns at once and would leave
  // stderr captured.
  bool appended = store->append({result("bob", 2, 2)}, error);
  std::string log = GetCapturedStderr();
  ASSERT_TRUE(appended) << error;
  EXPECT_NE(log.find("results: lost the connection to PostgreSQL"), std::string::npos) << log;
  EXPECT_EQ(handlesOf(readAll(*store)), (std::vector<std::string>{"alice:1", "bob:2"}));
}

// With the server down a commit fails and is tried again until it works; the
// loop hears of the result only after that, so nothing it acknowledged is lost.
TEST_F(PgStores, TheWriterAcknowledgesOnlyWhatTheServerCommitted) {
  dm::test::TempDir dir;
  std::string error;
  auto store = PgResultStore::open(url_, error);
  ASSERT_TRUE(store) << error;
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  // Plays the event loop: takes the posted functions under the lock and runs them after releasing
  // it, so a function that posts again does not deadlock.
  auto runPosted = [&] {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex);
      now.swap(posted);
    }
    for (auto& f : now) f();
  };
  // Stopped before the writer exists, so that its first commit is sure to fail.
  ASSERT_EQ(serverControl("stop -m fast"), 0);
  CaptureStderr();
  bool durable = false;
  {
    // The block destroys the writer before the log is read and before the store, the mutex and the
    // queue it uses go away.
    ResultWriter writer(
        *store, dir.file("TOPBOARD.DAT"),
        [&](std::function<void()> f) {
          std::lock_guard lock(mutex);
          posted.push_back(std::move(f));
        },
        ResultWriter::Sharing::Database);
    writer.whenDurable(writer.record("alice", 700), [&] { durable = true; });
    // Leaves time for the commit to fail; a wrong early acknowledgement would be in the queue by
    // now.
    std::this_thread::sleep_for(1500ms);
    runPosted();
    EXPECT_FALSE(durable) << "acknowledged while the server was down";
    ASSERT_EQ(serverControl("start"), 0);
    // Each poll also runs the queue, as the callback can fire in no other way. It runs on this
    // thread, so durable needs no lock.
    EXPECT_TRUE(within(15s, [&] {
      runPosted();
      return durable;
    }));
  }
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("results: 1 results wait to be stored: PostgreSQL at postgresql://drawmaster:***@"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(password()), std::string::npos) << log;
  // The repeated tries must leave one row, not one for each try.
  EXPECT_EQ(count("SELECT count(*) FROM results WHERE score = 700"), 1);
}

// The tables are dropped first so that six stores race to create them. Each must open without an
// error, whichever of them gets there first.
TEST_F(PgStores, HostsStartingTogetherAllMakeOrFindTheTables) {
  ASSERT_TRUE(admin_->exec("DROP TABLE account_keys, accounts, results").ok());
  std::vector<std::future<std::string>> opens;
  for (int i = 0; i < 6; ++i) {
    opens.push_back(std::async(std::launch::async, [this] {
      std::string error;
      // An empty string means success; otherwise the error text comes back and shows in the failed
      // comparison.
      return PgResultStore::open(url_, error) ? std::string() : error;
    }));
  }
  for (auto& o : opens) EXPECT_EQ(o.get(), "");
}

TEST_F(PgStores, OneKeeperWritesTheTableAndAnotherTakesOver) {
  dm::test::TempDir a, b;
  std::string error;
  auto writer = PgResultStore::open(url_, error);
  ASSERT_TRUE(writer) << error;
  ASSERT_TRUE(writer->append({result("early", 50, 1)}, error)) << error;
  // Each keeper has its own connection and its own directory, as two hosts would.
  auto first = std::make_unique<TopTenKeeper>(PgResultStore::open(url_, error), a.file("TOPBOARD.DAT"));
  ASSERT_TRUE(within(5s, [&] { return first->keeping(); }));
  auto second = std::make_unique<TopTenKeeper>(PgResultStore::open(url_, error), b.file("TOPBOARD.DAT"));
  // A pause, not a poll: the check is that something does not happen, so the second keeper gets
  // time to try.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(second->keeping()) << "two hosts keep the table";
  EXPECT_TRUE(within(5s, [&] { return tableOf(a.file("TOPBOARD.DAT")) == std::vector<std::string>{"early:50"}; }))
      << "the keeper catches up with what was stored before it started";
  ASSERT_TRUE(writer->append({result("alice", 300, 2), result("bob", 700, 3)}, error)) << error;
  EXPECT_TRUE(within(5s, [&] {
    return tableOf(a.file("TOPBOARD.DAT")) == std::vector<std::string>{"bob:700", "alice:300", "early:50"};
  }));
  // The host that waits must not write a table of its own.
  EXPECT_TRUE(tableOf(b.file("TOPBOARD.DAT")).empty());
  // Destroying the first keeper frees its role, which the second then takes without being told.
  first.reset();
  EXPECT_TRUE(within(5s, [&] { return second->keeping(); }));
  ASSERT_TRUE(writer->append({result("carol", 500, 4)}, error)) << error;
  EXPECT_TRUE(within(5s, [&] {
    // The second host's file starts from nothing, yet has to hold the results stored before it
    // took over as well as carol's new one, sorted by score.
    return tableOf(b.file("TOPBOARD.DAT")) == std::vector<std::string>{"bob:700", "carol:500", "alice:300", "early:50"};
  }));
}

TEST_F(PgStores, AKeeperThatLosesItsConnectionLetsGoAndCatchesUpWhenBack) {
  dm::test::TempDir a;
  std::string error;
  auto writer = PgResultStore::open(url_, error);
  ASSERT_TRUE(writer) << error;
  auto keeper = std::make_unique<TopTenKeeper>(PgResultStore::open(url_, error), a.file("TOPBOARD.DAT"));
  ASSERT_TRUE(within(5s, [&] { return keeper->keeping(); }));
  // Only the keeper holds an advisory lock between two appends.
  ASSERT_TRUE(
      admin_->exec("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND granted").ok());
  CaptureStderr();
  // Appended while the keeper's connection is cut, so the result reaches the table only if the
  // keeper connects again and reads what it missed.
  ASSERT_TRUE(writer->append({result("alice", 300, 1)}, error)) << error;
  EXPECT_TRUE(within(8s, [&] { return tableOf(a.file("TOPBOARD.DAT")) == std::vector<std::string>{"alice:300"}; }));
  EXPECT_TRUE(keeper->keeping());
  // The keeper is destroyed before the capture ends, so all it logged is in the text checked
  // below.
  keeper.reset();
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("top ten: this host no longer keeps"), std::string::npos) << log;
  EXPECT_NE(log.find("top ten: connected to PostgreSQL at"), std::string::npos) << log;
}

}  // namespace
}  // namespace dm::host::test
