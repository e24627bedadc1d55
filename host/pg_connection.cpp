/*
 * Wraps libpq: opens a connection, sends statements with bound values, and hands back results that
 * free themselves. When a statement fails because the link is gone, execAgainIfLost() calls
 * recover(), which logs the loss and calls reconnect(). That either resets the connection and
 * waits, or moves a non-blocking attempt on by polling the socket. The state of such an attempt
 * stays in the object between calls, so it advances only when somebody calls again.
 */
#include "host/pg_connection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cstdlib>
#include <vector>

#include "host/log.h"

namespace dm::host {

namespace {

// libpq ends its messages with a newline and may put several lines in one; a log entry needs a
// single line. Null gives an empty string.
std::string oneLine(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  for (char& c : s) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  return s;
}

// Waits this long for the server before a connection attempt counts as
// failed, unless the URL sets its own connect_timeout.
constexpr char kConnectTimeoutSeconds[] = "5";

}  // namespace

bool isPostgresUrl(const std::string& url) {
  return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::string maskedUrl(const std::string& url) {
  std::string out = url;
  std::size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  std::size_t start = scheme + 3;
  std::size_t authorityEnd = out.find_first_of("/?", start);
  if (authorityEnd == std::string::npos) authorityEnd = out.size();
  // The last '@' before the path ends the password, so one that holds an '@' itself is masked
  // whole: user:a@b@db becomes user:***@db.
  std::size_t at = out.rfind('@', authorityEnd);
  if (at != std::string::npos && at >= start) {
    std::size_t colon = out.find(':', start);
    if (colon != std::string::npos && colon < at) {
      out.replace(colon + 1, at - colon - 1, "***");
      // The mask may differ in length from the password, so the old end no longer fits.
      authorityEnd = out.find_first_of("/?", start);
      if (authorityEnd == std::string::npos) authorityEnd = out.size();
    }
  }
  std::size_t query = out.find('?', authorityEnd);
  while (query != std::string::npos && query < out.size()) {
    std::size_t begin = query + 1;
    std::size_t end = out.find('&', begin);
    if (end == std::string::npos) end = out.size();
    if (out.compare(begin, 9, "password=") == 0) {
      out.replace(begin + 9, end - begin - 9, "***");
      // Nine characters of "password=" and three of the mask: the old end was measured before the
      // replacement.
      end = begin + 12;
    }
    // The '&' found here plays the part of the '?' in the next round, as a parameter starts right
    // after either.
    query = end < out.size() ? end : std::string::npos;
  }
  return out;
}

PgResult::~PgResult() { PQclear(r_); }

// The old result moves into the other object, whose destructor frees it.
PgResult& PgResult::operator=(PgResult&& o) noexcept {
  std::swap(r_, o.r_);
  return *this;
}

bool PgResult::ok() const {
  if (!r_) return false;
  ExecStatusType s = PQresultStatus(r_);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string PgResult::error() const { return r_ ? oneLine(PQresultErrorMessage(r_)) : "no answer from the server"; }

std::string PgResult::state() const {
  const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
  return s ? s : "";
}

int PgResult::rows() const { return r_ ? PQntuples(r_) : 0; }

// libpq gives the count as text, empty for commands that have none, which atoi turns into 0.
int PgResult::affected() const { return r_ ? std::atoi(PQcmdTuples(r_)) : 0; }

std::string PgResult::text(int row, int column) const {
  // The length comes from libpq, so a value is not cut at a zero byte.
  return std::string(PQgetvalue(r_, row, column), static_cast<std::size_t>(PQgetlength(r_, row, column)));
}

std::int64_t PgResult::number(int row, int column) const {
  return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10);
}

std::string PgResult::blob(int row, int column) const {
  std::size_t size = 0;
  // Results arrive in text format, where a bytea is escaped; libpq decodes it into its own buffer,
  // which must go back through PQfreemem.
  unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, column)), &size);
  if (!bytes) return {};
  std::string out(reinterpret_cast<const char*>(bytes), size);
  PQfreemem(bytes);
  return out;
}

bool PgResult::isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }

std::unique_ptr<PgConnection> PgConnection::open(const std::string& url, std::string& error, Reconnect reconnect) {
  // The URL comes last so that what it says wins over these defaults.
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {kConnectTimeoutSeconds, "drawmaster-host", url.c_str(), nullptr};
  // The last argument lets libpq expand the URL given as dbname into its separate settings.
  pg_conn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn) {
    error = "cannot reach PostgreSQL at " + maskedUrl(url) + ": out of memory";
    return nullptr;
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    error = "cannot reach PostgreSQL at " + maskedUrl(url) + ": " + oneLine(PQerrorMessage(conn));
    // libpq hands out an object even for a failed connection, and it must be freed as well.
    PQfinish(conn);
    return nullptr;
  }
  // Notices (such as "relation already exists, skipping") are not the host's events.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgConnection>(new PgConnection(conn, maskedUrl(url), reconnect));
}

PgConnection::~PgConnection() { PQfinish(conn_); }

// The arrays only point into the values, which outlive the call. The final 0 asks for results as
// text, which number() and blob() depend on.
PgResult PgConnection::exec(const char* sql, std::initializer_list<PgValue> values) {
  std::vector<const char*> data;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const PgValue& v : values) {
    data.push_back(v.bytes.data());
    lengths.push_back(static_cast<int>(v.bytes.size()));
    formats.push_back(v.binary ? 1 : 0);
  }
  return PgResult(
      PQexecParams(conn_, sql, static_cast<int>(data.size()), nullptr, data.data(), lengths.data(), formats.data(), 0));
}

// The first try may have taken effect before the link broke, so the statement must bear being run
// twice. It must not be part of an open transaction, which a new connection would not have.
PgResult PgConnection::execAgainIfLost(const char* who, const char* sql, std::initializer_list<PgValue> values) {
  PgResult r = exec(sql, values);
  if (r.ok() || !lost() || !recover(who)) return r;
  return exec(sql, values);
}

bool PgConnection::recover(const char* who) {
  if (!lossLogged_) {
    logLine(std::string(who) + ": lost the connection to PostgreSQL at " + shown_ + " (" + error() +
            "): connecting again");
  }
  lossLogged_ = true;
  if (!reconnect()) return false;
  lossLogged_ = false;
  logLine(std::string(who) + ": connected to PostgreSQL at " + shown_ + " again");
  return true;
}

bool PgConnection::lost() const { return PQstatus(conn_) != CONNECTION_OK; }

bool PgConnection::reconnect(std::chrono::milliseconds pause) {
  auto now = std::chrono::steady_clock::now();
  // Comes before the pause test, which limits new attempts only. An attempt begun at 0 ms is moved
  // on by calls at 100 and 200 ms; if it fails at 300 ms, the next may start at 1000 ms.
  if (attempting_) return moveAttemptOn();
  if (now - lastTry_ < pause) return !lost();
  lastTry_ = now;
  if (mode_ == Reconnect::Waiting) {
    PQreset(conn_);
    return !lost();
  }
  if (!PQresetStart(conn_)) return false;
  attempting_ = true;
  // libpq asks for a new attempt to be treated as if it were waiting to write.
  polling_ = PGRES_POLLING_WRITING;
  return moveAttemptOn();
}

// As far as the socket allows now. An attempt that has not got through in the
// connect timeout is given up (the next one starts after the pause).
bool PgConnection::moveAttemptOn() {
  for (;;) {
    // The socket is asked for in each round, since libpq may change it during an attempt.
    pollfd ready{PQsocket(conn_), static_cast<short>(polling_ == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    // A zero timeout makes poll() answer at once, and 0 means not ready yet. Without a valid
    // socket the code goes on to PQresetPoll(), which reports how the attempt stands.
    if (ready.fd >= 0 && ::poll(&ready, 1, 0) == 0) {
      if (std::chrono::steady_clock::now() - lastTry_ > std::chrono::seconds(std::atoi(kConnectTimeoutSeconds))) {
        attempting_ = false;
      }
      return false;
    }
    polling_ = PQresetPoll(conn_);
    if (polling_ == PGRES_POLLING_OK || polling_ == PGRES_POLLING_FAILED) {
      attempting_ = false;
      return polling_ == PGRES_POLLING_OK;
    }
  }
}

std::string PgConnection::error() const { return oneLine(PQerrorMessage(conn_)); }

int PgConnection::socket() const { return PQsocket(conn_); }

}  // namespace dm::host
