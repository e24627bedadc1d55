/*
 * Tests account storage, the account name rule and password hashing. The fixture opens a store on
 * a new database file in the temp directory for each test and deletes the file afterwards; a test
 * about what persists drops the store and opens the same path again. Refusals such as a duplicate
 * name or a full key list come back as AccountChange or KeyChange values, so they are compared
 * like any other result. The name and hash tests at the end use no store and run without the
 * fixture.
 */
#include "host/account_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/account_name.h"
#include "host/password_hash.h"

namespace dm::host {
namespace {

namespace fs = std::filesystem;

class Accounts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time on separate files.
    path_ = fs::temp_directory_path() / ("dm-accounts-" + std::to_string(::getpid()) + ".db");
    // A run that crashed under the same process id may have left its file behind, and its rows
    // would spoil the first add. Removing a file that does not exist is no error.
    fs::remove(path_);
    std::string error;
    store_ = AccountStore::open(path_.string(), error);
    ASSERT_TRUE(store_) << error;
  }
  void TearDown() override {
    // The store goes first, so the file is not deleted while an object still uses it.
    store_.reset();
    fs::remove(path_);
  }
  fs::path path_;
  std::optional<AccountStore> store_;
};

TEST_F(Accounts, AddFindChangeRemove) {
  EXPECT_EQ(store_->add("alice", "h1"), AccountChange::Done);
  // The refused add must not overwrite anything: the next line still reads h1, not h2.
  EXPECT_EQ(store_->add("alice", "h2"), AccountChange::AlreadyExists);
  EXPECT_EQ(store_->hashOf("alice"), "h1");
  EXPECT_EQ(store_->setHash("alice", "h3"), AccountChange::Done);
  EXPECT_EQ(store_->hashOf("alice"), "h3");
  EXPECT_EQ(store_->setHash("bob", "h"), AccountChange::NoSuchAccount);
  EXPECT_EQ(store_->remove("bob"), AccountChange::NoSuchAccount);
  EXPECT_EQ(store_->remove("alice"), AccountChange::Done);
  EXPECT_FALSE(store_->hashOf("alice"));
}

// Names are data, never SQL: quotes and keywords are stored and found as typed.
TEST_F(Accounts, NamesWithQuotesAreJustNames) {
  // Pasted into a quoted SQL string, this would close the quote and add a condition true for every
  // row, so the lookup below would return alice's hash. Only alice is stored at that point, so any
  // hit is wrong.
  std::string tricky = "x' OR '1'='1";
  // The name has to pass the account name rule, or the test would say nothing about names an
  // account can really have.
  ASSERT_FALSE(accountNameProblem(tricky));
  EXPECT_EQ(store_->add("alice", "h"), AccountChange::Done);
  EXPECT_FALSE(store_->hashOf(tricky));
  EXPECT_EQ(store_->add(tricky, "t"), AccountChange::Done);
  EXPECT_EQ(store_->remove("'; DROP TABLE accounts;"), AccountChange::NoSuchAccount);
  // Both rows are still listed after the DROP TABLE text was used as a name. The expected order is
  // that of adding and also the alphabetical one, so the test does not tell them apart.
  EXPECT_EQ(store_->names(), (std::vector<std::string>{"alice", tricky}));
}

TEST_F(Accounts, FileIsOwnerOnlyAndKeepsItsRows) {
  EXPECT_EQ(store_->add("alice", "h"), AccountChange::Done);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // 077 selects the permission bits of group and others: mode 0600 gives 0 and passes, 0644 gives
  // 044 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Closing the first store means the row read below must come from the file, not from memory.
  store_.reset();
  std::string error;
  auto again = AccountStore::open(path_.string(), error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->hashOf("alice"), "h");
}

// Fills every byte with n, so different numbers give different keys. These tests only need the
// bytes to be stored and compared.
LoginPublicKey keyNumbered(std::uint8_t n) {
  LoginPublicKey k{};
  k.fill(n);
  return k;
}

// The third argument of addKey is the most keys the account may hold, the fourth the time kept as
// `added`. With a bound of 2, alice's keys 1 and 2 fit and key 3 is TooMany until one is removed.
TEST_F(Accounts, KeysAreAddedBoundedUsedAndRemovedPerAccount) {
  ASSERT_EQ(store_->add("alice", "h"), AccountChange::Done);
  ASSERT_EQ(store_->add("bob", "h"), AccountChange::Done);
  EXPECT_EQ(store_->addKey("alice", keyNumbered(1), 2, 100), KeyChange::Done);
  // The repeat at time 101 must leave the entry alone: `added` is still 100 further down.
  EXPECT_EQ(store_->addKey("alice", keyNumbered(1), 2, 101), KeyChange::AlreadyThere);
  EXPECT_EQ(store_->addKey("alice", keyNumbered(2), 2, 102), KeyChange::Done);
  EXPECT_EQ(store_->addKey("alice", keyNumbered(3), 2, 103), KeyChange::TooMany);
  EXPECT_EQ(store_->addKey("alice", keyNumbered(2), 2, 103), KeyChange::AlreadyThere) << "held, even at the bound";
  EXPECT_EQ(store_->addKey("carol", keyNumbered(3), 2, 103), KeyChange::NoSuchAccount);
  // Bob may hold the same key as alice, since a key is unique within an account and not across the
  // store.
  EXPECT_EQ(store_->addKey("bob", keyNumbered(1), 2, 104), KeyChange::Done);

  store_->keyUsed("alice", keyNumbered(2), 200);
  auto keys = store_->keysOf("alice");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].publicKey, keyNumbered(1));
  EXPECT_EQ(keys[0].added, 100);
  // 0 stands for a key that has not been used yet.
  EXPECT_EQ(keys[0].lastUsed, 0);
  EXPECT_EQ(keys[1].publicKey, keyNumbered(2));
  EXPECT_EQ(keys[1].lastUsed, 200);
  EXPECT_EQ(store_->keysOf("bob")[0].lastUsed, 0) << "a use by one account marks no other's key";

  EXPECT_EQ(store_->removeKey("alice", keyNumbered(1)), KeyChange::Done);
  EXPECT_EQ(store_->removeKey("alice", keyNumbered(1)), KeyChange::NoSuchKey);
  EXPECT_EQ(store_->removeKey("carol", keyNumbered(1)), KeyChange::NoSuchAccount);
  EXPECT_EQ(store_->addKey("alice", keyNumbered(3), 2, 105), KeyChange::Done) << "room again after a removal";
  // Removing key 1 from alice left bob's copy of the same key in place.
  EXPECT_EQ(store_->keysOf("bob").size(), 1u);

  // A deleted account takes its keys along: a new account of that name has none.
  EXPECT_EQ(store_->remove("alice"), AccountChange::Done);
  ASSERT_EQ(store_->add("alice", "h"), AccountChange::Done);
  EXPECT_TRUE(store_->keysOf("alice").empty());
}

// A database from before login keys opens, keeps its accounts and gains keys.
TEST_F(Accounts, DatabaseWithoutKeysGainsThem) {
  // SetUp has already made a database with the current tables, so it is closed and deleted before
  // the older layout is built by hand at the same path.
  store_.reset();
  fs::remove(path_);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE accounts (name TEXT PRIMARY KEY NOT NULL, hash TEXT NOT NULL,"
                         " created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
                         "INSERT INTO accounts (name, hash) VALUES ('alice', 'old-hash')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the store opens the file, so no second connection is left on it.
  sqlite3_close(db);

  std::string error;
  store_ = AccountStore::open(path_.string(), error);
  ASSERT_TRUE(store_) << error;
  EXPECT_EQ(store_->hashOf("alice"), "old-hash");
  EXPECT_TRUE(store_->keysOf("alice").empty());
  EXPECT_EQ(store_->addKey("alice", keyNumbered(7), 4, 1), KeyChange::Done);
  EXPECT_EQ(store_->keysOf("alice").size(), 1u);
}

TEST(AccountName, Table) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Lengths 1 to 20 pass and 21 fails. A space is fine inside a name but not at either end, and
  // control characters, DEL and non-ASCII bytes are refused. The nul case passes its length of 5
  // because the string would otherwise end at the nul and become plain "nul".
  Case cases[] = {
      {"a", true},
      {"alice", true},
      {"Local Player 1", true},
      {std::string(20, 'z'), true},
      {"", false},
      {std::string(21, 'z'), false},
      {"tab\there", false},
      {"new\nline", false},
      {"caf\xc3\xa9", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {" alice", false},
      {"alice ", false},
      {" ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!accountNameProblem(c.name), c.ok) << "'" << c.name << "'";
  }
}

TEST(PasswordHash, Argon2idVerifiesTheRightPasswordOnly) {
  auto hash = hashPassword("open sesame", HashCost::Interactive);
  ASSERT_TRUE(hash);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
  EXPECT_TRUE(verifyPassword(*hash, "open sesame"));
  // The trailing space matters: passwords are compared as typed, without trimming.
  EXPECT_FALSE(verifyPassword(*hash, "open sesame "));
  EXPECT_FALSE(verifyPassword(*hash, ""));
  // Text that is no hash at all counts as a failed check, not as an error.
  EXPECT_FALSE(verifyPassword("not a hash", "open sesame"));
  EXPECT_NE(*hashPassword("open sesame", HashCost::Interactive), *hash) << "every hash has its own salt";
  EXPECT_FALSE(verifyPassword(decoyHash(), ""));
}

}  // namespace
}  // namespace dm::host
