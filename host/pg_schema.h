// The tables the hosts share in PostgreSQL, made when missing:
//   accounts (name, hash, created)
//   account_keys (name, public_key, added, last_used)
//   results  (id, origin, seq, kind, time_ms, writer, handle, score, base)
// `results` is the journal: `id` orders it; (origin, seq) names a record once,
// so a batch sent again after a lost connection is not entered twice.
#ifndef DM_HOST_PG_SCHEMA_H
#define DM_HOST_PG_SCHEMA_H

#include <cstdint>
#include <string>

#include "host/pg_connection.h"

namespace dm::host {

// Advisory lock keys. Whoever holds kTopTenKeeperLock writes TOPBOARD.DAT;
// kResultsAppendLock is held by each appending transaction, so ids are taken
// in commit order and a reader that has seen id N has seen every id below it.
inline constexpr std::int64_t kSchemaLock = 0x444D534348454D41;         // "DMSCHEMA"
inline constexpr std::int64_t kTopTenKeeperLock = 0x444D544F5054454E;   // "DMTOPTEN"
inline constexpr std::int64_t kResultsAppendLock = 0x444D524553554C54;  // "DMRESULT"
inline constexpr char kResultsChannel[] = "drawmaster_results";

// False and `error` when the tables cannot be made or used.
bool ensureSchema(PgConnection& db, std::string& error);

}  // namespace dm::host

#endif
