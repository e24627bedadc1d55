// One libpq connection to the PostgreSQL server that several hosts share.
// Every statement is sent with its values bound apart from the SQL text
// (PQexecParams), never built into it. The URL may carry a password, so only
// maskedUrl() of it is ever shown or logged.
//
// [any-thread] One object per thread: a libpq connection is not shared.
#ifndef DM_HOST_PG_CONNECTION_H
#define DM_HOST_PG_CONNECTION_H

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

struct pg_conn;
struct pg_result;

namespace dm::host {

// True for postgresql:// and postgres:// URLs.
bool isPostgresUrl(const std::string& url);
// The URL with its password (after "user:" or in a password= parameter) shown as ***.
std::string maskedUrl(const std::string& url);

// One value bound to a $N of a statement: text, or raw bytes for a bytea.
struct PgValue {
  std::string bytes;
  bool binary = false;
  static PgValue text(std::string s) { return {std::move(s), false}; }
  static PgValue number(std::int64_t n) { return {std::to_string(n), false}; }
  static PgValue blob(std::string s) { return {std::move(s), true}; }
};

class PgResult {
 public:
  explicit PgResult(pg_result* r = nullptr) : r_(r) {}
  ~PgResult();
  PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  PgResult& operator=(PgResult&& o) noexcept;

  // The statement ran (and returned rows, for a query).
  bool ok() const;
  // What the server said when it did not.
  std::string error() const;
  // The SQLSTATE of the failure ("23505"), empty when there is none.
  std::string state() const;
  int rows() const;
  // Rows an INSERT, UPDATE or DELETE touched.
  int affected() const;
  std::string text(int row, int column) const;
  std::int64_t number(int row, int column) const;
  // A bytea column, decoded.
  std::string blob(int row, int column) const;
  bool isNull(int row, int column) const;

 private:
  pg_result* r_;
};

class PgConnection {
 public:
  // How reconnect() connects: waiting for the server (up to the connect
  // timeout), or, for a connection used on the event loop, never waiting: each
  // call moves one attempt on as far as the socket allows without blocking.
  enum class Reconnect { Waiting, WithoutWaiting };
  // Connects (waiting); nothing and `error` (naming the masked URL) when it cannot.
  static std::unique_ptr<PgConnection> open(const std::string& url, std::string& error,
                                            Reconnect reconnect = Reconnect::Waiting);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PgResult exec(const char* sql, std::initializer_list<PgValue> values = {});
  // exec(), and once more when the link was lost and connecting again works;
  // the loss and the reconnection are logged under `who` ("accounts").
  PgResult execAgainIfLost(const char* who, const char* sql, std::initializer_list<PgValue> values = {});
  // Logs that the link is lost (once, until it is back) and tries to connect
  // again (see reconnect()); logs when that worked. True when connected.
  bool recover(const char* who);
  // The link to the server is gone (a statement failed because of it).
  bool lost() const;
  // Tries to connect again, starting an attempt at most once per `pause`;
  // true when connected.
  bool reconnect(std::chrono::milliseconds pause = std::chrono::milliseconds(1000));
  // The libpq error text of the connection, one line.
  std::string error() const;
  const std::string& shownUrl() const { return shown_; }
  int socket() const;
  pg_conn* raw() { return conn_; }

 private:
  PgConnection(pg_conn* conn, std::string shown, Reconnect mode) : conn_(conn), shown_(std::move(shown)), mode_(mode) {}
  bool moveAttemptOn();
  pg_conn* conn_;
  std::string shown_;
  Reconnect mode_;
  bool attempting_ = false;  // WithoutWaiting: an attempt is under way
  int polling_ = 0;          // what that attempt waits for (PostgresPollingStatusType)
  std::chrono::steady_clock::time_point lastTry_{};
  bool lossLogged_ = false;  // until connecting again works
};

}  // namespace dm::host

#endif
