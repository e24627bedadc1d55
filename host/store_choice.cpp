/*
 * Opens the accounts and the results in the place the settings choose. Both openers ask
 * storesAreShared(), so the two never end up in different places; in the shared case dataDir plays
 * no part.
 */
#include "host/store_choice.h"

#include "host/account_store.h"
#include "host/pg_accounts.h"
#include "host/pg_result_store.h"

namespace dm::host {

bool storesAreShared(const Settings& settings) { return !settings.accountsUrl.empty(); }

std::unique_ptr<Accounts> openAccounts(const Settings& settings, const std::string& dataDir, std::string& error) {
  if (storesAreShared(settings)) return PgAccounts::open(settings.accountsUrl, error);
  auto store = AccountStore::open(dataDir + "/" + kAccountsFile, error);
  if (!store) return nullptr;
  // Moved to the heap so that both kinds of store reach the caller behind the same Accounts
  // pointer.
  return std::make_unique<AccountStore>(std::move(*store));
}

std::unique_ptr<ResultStore> openResults(const Settings& settings, const std::string& dataDir,
                                         ResultJournal::Create create, std::string& error) {
  if (storesAreShared(settings)) return PgResultStore::open(settings.accountsUrl, error);
  auto journal = ResultJournal::open(dataDir + "/" + kResultsJournalFile, create, error);
  // A journal that did not open passes through as null, with `error` for the caller.
  if (journal) journal->setSegmentBytes(static_cast<std::uint64_t>(settings.journalSegmentSize));
  return journal;
}

}  // namespace dm::host
