// What of a PostgreSQL URL may be shown: everything but the password.
#include <gtest/gtest.h>

#include "host/pg_connection.h"

namespace dm::host {
namespace {

TEST(PgUrl, ThePasswordIsMaskedWhereverTheUrlCarriesIt) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://dm:s3cret@db.example/drawmaster", "postgresql://dm:***@db.example/drawmaster"},
      {"postgres://dm:p%40ss@[::1]:5433/dm?sslmode=require", "postgres://dm:***@[::1]:5433/dm?sslmode=require"},
      {"postgresql://dm@/dm?host=/run/pg&password=hush&sslmode=off",
       "postgresql://dm@/dm?host=/run/pg&password=***&sslmode=off"},
      {"postgresql://dm:a:b@host/db?password=x", "postgresql://dm:***@host/db?password=***"},
      {"postgresql://host:5432/db", "postgresql://host:5432/db"},
      {"postgresql:///db?host=/tmp", "postgresql:///db?host=/tmp"},
      {"postgresql://dm:pw@", "postgresql://dm:***@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(maskedUrl(c.url), c.shown);
  }
}

TEST(PgUrl, OnlyPostgresUrlsAreTaken) {
  EXPECT_TRUE(isPostgresUrl("postgresql://dm@/dm"));
  EXPECT_TRUE(isPostgresUrl("postgres://dm@/dm"));
  EXPECT_FALSE(isPostgresUrl("sqlite:///var/lib/accounts.db"));
  EXPECT_FALSE(isPostgresUrl("host=/tmp dbname=dm"));
}

}  // namespace
}  // namespace dm::host
