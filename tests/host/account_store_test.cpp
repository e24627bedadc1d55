#include "host/account_store.h"

#include <gtest/gtest.h>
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
    path_ = fs::temp_directory_path() / ("dm-accounts-" + std::to_string(::getpid()) + ".db");
    fs::remove(path_);
    std::string error;
    store_ = AccountStore::open(path_.string(), error);
    ASSERT_TRUE(store_) << error;
  }
  void TearDown() override {
    store_.reset();
    fs::remove(path_);
  }
  fs::path path_;
  std::optional<AccountStore> store_;
};

TEST_F(Accounts, AddFindChangeRemove) {
  EXPECT_EQ(store_->add("alice", "h1"), AccountChange::Done);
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
  std::string tricky = "x' OR '1'='1";
  ASSERT_FALSE(accountNameProblem(tricky));
  EXPECT_EQ(store_->add("alice", "h"), AccountChange::Done);
  EXPECT_FALSE(store_->hashOf(tricky));
  EXPECT_EQ(store_->add(tricky, "t"), AccountChange::Done);
  EXPECT_EQ(store_->remove("'; DROP TABLE accounts;"), AccountChange::NoSuchAccount);
  EXPECT_EQ(store_->names(), (std::vector<std::string>{"alice", tricky}));
}

TEST_F(Accounts, FileIsOwnerOnlyAndKeepsItsRows) {
  EXPECT_EQ(store_->add("alice", "h"), AccountChange::Done);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  store_.reset();
  std::string error;
  auto again = AccountStore::open(path_.string(), error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->hashOf("alice"), "h");
}

TEST(AccountName, Table) {
  struct Case {
    std::string name;
    bool ok;
  };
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
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
  EXPECT_TRUE(verifyPassword(*hash, "open sesame"));
  EXPECT_FALSE(verifyPassword(*hash, "open sesame "));
  EXPECT_FALSE(verifyPassword(*hash, ""));
  EXPECT_FALSE(verifyPassword("not a hash", "open sesame"));
  EXPECT_NE(*hashPassword("open sesame", HashCost::Interactive), *hash) << "every hash has its own salt";
  EXPECT_FALSE(verifyPassword(decoyHash(), ""));
}

}  // namespace
}  // namespace dm::host
