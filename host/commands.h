// The host's other commands: init, users, top. Each returns the exit status and
// reports on stdout (results) and stderr (one-line errors).
#ifndef DM_HOST_COMMANDS_H
#define DM_HOST_COMMANDS_H

#include <string>
#include <vector>

#include "host/settings.h"

namespace dm::host {

// Creates the data folder (mode 700), copies the client bundle into it, makes
// the TLS key and certificate unless they exist, and creates the account database.
int initDataFolder(const Settings& settings);

enum class UsersAction { Add, Passwd, Del, List, Keys };
// `name` is ignored for List; Keys goes to userKeys. The password is read from the settings' password
// file when given, else from the terminal without echo (twice), else one line of stdin.
int users(const Settings& settings, UsersAction action, const std::string& name);

// Lists the login keys of account `name` (fingerprint, when added, when last
// used); with `revoke` a fingerprint, removes that key instead.
int userKeys(const Settings& settings, const std::string& name, const std::string& revoke);

// Prints the top-ten table of "TOPBOARD.DAT" in the data folder; with
// `rebuild`, first replaces the file with the table the results journal gives.
int printTopTen(const Settings& settings, bool rebuild);

// Lists the results journal, oldest first: only `user`'s results when not
// empty, only those from `since` on (parseSince) when not empty.
int listResults(const Settings& settings, const std::string& user, const std::string& since);

}  // namespace dm::host

#endif
