// Tests against the throw-away PostgreSQL cluster that
// tests/scripts/with_postgres.sh starts around the test program: its URL, an
// emptied pair of tables per test, and ways to break the hosts' connections.
#ifndef DM_TESTS_HOST_POSTGRES_FIXTURE_H
#define DM_TESTS_HOST_POSTGRES_FIXTURE_H

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "host/pg_connection.h"
#include "host/pg_schema.h"

namespace dm::host::test {

class WithPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* url = std::getenv("DM_TEST_PG_URL");
    ASSERT_TRUE(url && *url) << "no DM_TEST_PG_URL: run this program through tests/scripts/with_postgres.sh";
    url_ = url;
    std::string error;
    admin_ = PgConnection::open(url_, error);
    ASSERT_TRUE(admin_) << error;
    ASSERT_TRUE(ensureSchema(*admin_, error)) << error;
    ASSERT_TRUE(admin_->exec("TRUNCATE accounts, account_keys, results RESTART IDENTITY").ok());
  }

  // The password of the cluster's URL, which no log line and no error may show.
  std::string password() const {
    auto colon = url_.find(':', url_.find("://") + 3);
    return url_.substr(colon + 1, url_.find('@') - colon - 1);
  }

  // Ends every other connection of the hosts, as a server restart does.
  int dropHostConnections() {
    PgResult r = admin_->exec(
        "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
        "WHERE application_name = 'drawmaster-host' AND pid <> pg_backend_pid()");
    return r.ok() ? static_cast<int>(r.number(0, 0)) : -1;
  }

  // pg_ctl on the cluster: "stop -m fast", "start".
  static int serverControl(const std::string& args) {
    return std::system((std::string(std::getenv("DM_TEST_PG_CTL")) + " " + args + " >/dev/null").c_str());
  }

  // The server's main process, which takes the new connections.
  pid_t serverProcess() const {
    const std::string folder = url_.substr(url_.find("host=") + 5);
    std::ifstream pidFile(folder + "/data/postmaster.pid");
    pid_t pid = 0;
    pidFile >> pid;
    return pid;
  }

  // Holds a process stopped (SIGSTOP) while it lives.
  struct Stopped {
    explicit Stopped(pid_t pid) : pid(pid) { ::kill(pid, SIGSTOP); }
    ~Stopped() { ::kill(pid, SIGCONT); }
    pid_t pid;
  };

  std::int64_t count(const char* sql) {
    PgResult r = admin_->exec(sql);
    if (!r.ok() && admin_->lost() && admin_->reconnect(std::chrono::milliseconds(0))) r = admin_->exec(sql);
    return r.ok() ? r.number(0, 0) : -1;
  }

  std::string url_;
  std::unique_ptr<PgConnection> admin_;
};

}  // namespace dm::host::test

#endif
