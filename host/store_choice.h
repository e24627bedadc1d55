// Where the accounts and the results live: in the data folder (SQLite and the
// results journal file), or, with --accounts postgresql://..., both in the
// PostgreSQL server that several hosts share.
#ifndef DM_HOST_STORE_CHOICE_H
#define DM_HOST_STORE_CHOICE_H

#include <memory>
#include <string>

#include "host/accounts.h"
#include "host/result_journal.h"
#include "host/settings.h"

namespace dm::host {

bool storesAreShared(const Settings& settings);
// Nothing and `error` when the store cannot be opened (or reached).
std::unique_ptr<Accounts> openAccounts(const Settings& settings, const std::string& dataDir, std::string& error);
std::unique_ptr<ResultStore> openResults(const Settings& settings, const std::string& dataDir,
                                         ResultJournal::Create create, std::string& error);

}  // namespace dm::host

#endif
