/*
 * Describes the host's command line as two tables, one of commands and one of options, and makes
 * the help texts and the man page from them. Each option pairs its description with a setter that
 * checks a value and stores it in a Settings. The usage text, the command help and the man page
 * read the same tables, so an entry added there reaches them without further code. Both tables are
 * built on first use and stay unchanged for the rest of the process.
 */
#include "host/options.h"

#include <algorithm>
#include <asio/ip/address.hpp>

#include "common/project_version.h"
#include "host/listen_address.h"
#include "host/pg_connection.h"

namespace dm::host {

namespace {

using cfg::OptionKind;

// Follows the setters' convention: nullopt means the value was stored, a string is the problem to
// show the user.
std::optional<std::string> setDescriptor(Settings& s, const std::string& value) {
  try {
    // stoi throws invalid_argument when there is no number and out_of_range when it does not fit
    // an int. Either way the assignment does not happen and readyFd keeps its earlier value.
    s.readyFd = std::stoi(value);
  } catch (const std::exception&) {
    return "'" + value + "' is not a descriptor number";
  }
  return std::nullopt;
}

// Makes a setter for whichever string member is named, so --listen and --metrics share one address
// check.
cfg::OptionSetter<Settings> addressValue(std::string Settings::*field) {
  // field is captured by value because the setter lives on in the option table long after this
  // call has returned.
  return [field](Settings& s, const std::string& value) -> std::optional<std::string> {
    std::string error;
    // The parse serves only as a check here. The setting keeps the text as typed, so whoever opens
    // the listener has to parse it again.
    if (!parseListenAddress(value, error)) return error;
    s.*field = value;
    return std::nullopt;
  };
}

// A comma-separated list of IP addresses.
std::optional<std::string> setProxyRelays(Settings& s, const std::string& value) {
  // Collected in a local list first, so that a bad address late in the value leaves the relays set
  // before untouched.
  std::vector<std::string> relays;
  std::size_t begin = 0;
  while (begin <= value.size()) {
    std::size_t end = std::min(value.find(',', begin), value.size());
    // The piece is not trimmed, so a blank after a comma counts as part of the address.
    std::string one = value.substr(begin, end - begin);
    asio::error_code ec;
    asio::ip::make_address(one, ec);
    if (ec) return "'" + one + "' is not an IP address (give the relays' addresses, comma-separated)";
    relays.push_back(one);
    // Steps over the comma. After the last piece begin is size + 1, which ends the loop.
    begin = end + 1;
  }
  // Replaces the whole list, so a second use of the setter does not add to the first.
  s.proxyRelays = std::move(relays);
  return std::nullopt;
}

// Only the form of the URL is judged here; no connection to the database is tried.
std::optional<std::string> setAccountsUrl(Settings& s, const std::string& value) {
  if (!isPostgresUrl(value)) {
    // A URL can carry a password and this message is meant to be shown, so the value goes through
    // maskedUrl first.
    return "'" + maskedUrl(value) +
           "' is not a postgresql:// URL (leave the option out to keep the accounts in "
           "the data folder)";
  }
  s.accountsUrl = value;
  return std::nullopt;
}

}  // namespace

// The commands in the order the usage text and the man page list them. An entry gives the name
// findCommand() matches, the usage lines, a summary, notes printed after the options, and one
// overview row for each form of the command. Notes are appended as they stand, so they bring their
// own indent and final newline. A usage with several lines is written without indent, which
// commandHelp() adds.
const std::vector<CommandInfo>& hostCommands() {
  // Built once and const, so pointers and string views into it may be kept for the life of the
  // process.
  static const std::vector<CommandInfo> commands = {
      {"serve",
       "drawmaster-host serve [OPTIONS]",
       "Offers the game to callers until SIGINT or SIGTERM.",
       "  T is a number with ms, s or m: 500ms, 30s, 10m.\n",
       {{"serve", "offer the game to callers"}}},
      {"init",
       "drawmaster-host init [OPTIONS]",
       "Creates the data folder and fills it; safe to run again.",
       "",
       {{"init", "create the data folder, copy the client bundle, make the TLS certificate"}}},
      {"users",
       "drawmaster-host users add|passwd|del NAME [OPTIONS]\ndrawmaster-host users list [OPTIONS]\n"
       "drawmaster-host users keys NAME [--revoke FINGERPRINT] [OPTIONS]",
       "Account names are 1 to 20 printable ASCII characters with no blank at either end, and differ from "
       "every other in their first 15 (what the Top Ten shows); passwords at least 8.",
       "",
       {{"users add NAME", "make an account (asks for its password)"},
        {"users passwd NAME", "change an account's password"},
        {"users del NAME", "delete an account"},
        {"users list", "list the accounts"},
        {"users keys NAME", "list the login keys terminals registered for an account (--revoke: remove one)"}}},
      {"tls",
       "drawmaster-host tls show|renew|switch [OPTIONS]",
       "Shows, renews or switches the TLS certificate whose fingerprint callers trust.",
       "  renew makes a new certificate beside the one in use and prints both fingerprints;\n"
       "  tell your callers the new one, then 'tls switch' puts it in use (restart serve).\n",
       {{"tls show", "print the TLS fingerprint in use (and a renewed one waiting)"},
        {"tls renew", "make a new TLS certificate; the one in use stays until 'tls switch'"},
        {"tls switch", "put the renewed certificate in use, keeping the old as tls/previous.crt"}}},
      {"status",
       "drawmaster-host status [OPTIONS]",
       "Asks the host serving from the data folder who is connected, and how long it has run.",
       "",
       {{"status", "show who is connected, the workers, the uptime and today's results"}}},
      {"top",
       "drawmaster-host top [OPTIONS]",
       "Prints the top-ten table from TOPBOARD.DAT.",
       "",
       {{"top", "print the top-ten table (--rebuild: from the results journal)"}}},
      {"results",
       "drawmaster-host results [OPTIONS]",
       "Lists the results journal: every ended game, oldest first.",
       "  WHEN is a UTC date or time (2026-12-24, 2026-12-24T18:30) or a time ago (90s, 30m, 2h, 1d).\n",
       {{"results", "list every recorded result"}}},
  };
  return commands;
}

// Matches the whole name, case included: "users" is found, "user" is not. Gives nullptr for an
// unknown command, so the caller must test the result before using it.
const CommandInfo* findCommand(std::string_view name) {
  for (const auto& c : hostCommands()) {
    // Points into the static table, so the result stays valid and the caller does not own it.
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Each entry holds the option's name, the placeholder for its value, the help text, the command it
// belongs to and sometimes a kind, followed by the setter. accounts, data and config name no
// command, while the others name exactly one. The defaults quoted in the help are only words: no
// setter here applies them, so a default changed elsewhere has to be changed in its text as well.
const cfg::OptionTable<Settings>& hostOptions() {
  using S = Settings;
  // The setters hold pointers to members, not to an object, so this one table can fill any number
  // of Settings.
  static const cfg::OptionTable<Settings> table({
      {{"listen", "ADDRESS",
        "PORT, HOST:PORT or [IPv6]:PORT to listen on (default 127.0.0.1:7341; a bare PORT stays on "
        "loopback); off loopback callers must use TLS, which needs the certificate 'init' makes",
        "serve"},
       addressValue(&S::listen)},
      {{"metrics", "ADDRESS",
        "serve Prometheus metrics at http://ADDRESS/metrics (PORT, HOST:PORT or [IPv6]:PORT; off unless set); "
        "anyone who reaches it can read them, so keep it on loopback or a private network",
        "serve"},
       addressValue(&S::metrics)},
      {{"proxy-protocol", "ADDRESSES",
        "callers come through these relays (comma-separated IP addresses), each link opening with a PROXY "
        "protocol v2 header that names the caller; links from anywhere else are closed",
        "serve"},
       setProxyRelays},
      {{"modules", "DIR", "folder of pitboss.dll and topboard.dll (default <program>/../modules)", "serve"},
       cfg::textValue(&S::modulesDir)},
      {{"login-timeout", "T", "time allowed from connecting to logging in (default 10s)", "serve"},
       cfg::durationValue(&S::loginTimeout)},
      {{"idle-timeout", "T", "a logged-in caller silent this long is dropped (default 10m)", "serve"},
       cfg::durationValue(&S::idleTimeout)},
      {{"login-attempts", "N", "refused logins before the link is closed (default 5)", "serve"},
       cfg::countValue(&S::loginAttempts)},
      {{"max-callers", "N", "links at once (default: what the descriptor limit allows)", "serve"},
       cfg::countValue(&S::maxCallers)},
      {{"max-callers-per-address", "N", "links at once from one address (default 16)", "serve"},
       cfg::countValue(&S::maxCallersPerAddress)},
      {{"max-callers-logging-in", "N",
        "links at once that have not logged in (default 512); past it, or past --max-callers, the oldest "
        "of them is closed to make room; with --proxy-protocol it also bounds the links whose relay header is "
        "still coming, past which a new one is closed",
        "serve"},
       cfg::countValue(&S::maxCallersLoggingIn)},
      {{"max-login-frame", "N", "bytes a frame may carry before login (default 4096): Hello and Login need far less",
        "serve"},
       cfg::countValue(&S::maxLoginFrame)},
      {{"max-queued-output", "N",
        "bytes queued for one caller (default 2097152); a caller that lets more pile up is dropped", "serve"},
       cfg::countValue(&S::maxQueuedOutput)},
      {{"spare-descriptors", "N",
        "descriptors held back from callers (default 8): when accepts fail for want of descriptors they pause, "
        "and these are free meanwhile for what the host does for the callers it has, such as writing a result",
        "serve"},
       cfg::countValue(&S::spareDescriptors)},
      {{"journal-segment-size", "N",
        "bytes the results journal grows to before it is kept as a numbered segment beside it and a new one "
        "starts from the table (default 16777216); segments are never deleted, 'results' lists them all",
        "serve"},
       cfg::countValue(&S::journalSegmentSize)},
      {{"write-timeout", "T", "a caller whose writes do not drain in this long is dropped (default 30s)", "serve"},
       cfg::durationValue(&S::writeTimeout)},
      {{"max-keys-per-account", "N",
        "login keys that terminals may register for one account (default 8); past it a new one is refused", "serve"},
       cfg::countValue(&S::maxKeysPerAccount)},
      {{"workers", "N",
        "serving processes on the one port, each with its own event loop and game instances, all on one data "
        "folder (default: one per core; one with --token-file)",
        "serve"},
       cfg::countValue(&S::workers)},
      {{"hash-threads", "N",
        "password checks at once (default: this process's share of the cores; each takes 64 MiB while "
        "it runs)",
        "serve"},
       cfg::countValue(&S::hashThreads)},
      {{"hash-queue", "N",
        "password checks waiting for a thread (default 4 per thread); past it a login is told when to try "
        "again",
        "serve"},
       cfg::countValue(&S::hashQueue)},
      {{"startable-modules", "NAMES",
        "modules a plug-in may start for its caller, comma-separated bare names (default topboard.dll)", "serve"},
       cfg::textValue(&S::startableModules)},
      {{"token-file", "PATH",
        "accept one login with the one-time token in PATH (mode 600; line 1 the token, line 2 the handle); "
        "the file is deleted",
        "serve", OptionKind::FlagOnly},
       cfg::textValue(&S::tokenFile)},
      {{"ready-fd", "N", "write 'ADDR:PORT' and a newline to descriptor N once listening", "serve",
        OptionKind::FlagOnly},
       setDescriptor},
      {{"speak-protocol", "N", "refuse Hellos newer than protocol version N, as a host of that version does", "serve",
        OptionKind::TestHook},
       cfg::countValue(&S::newestProtocol)},
      {{"bundle", "DIR", "the signed client bundle to copy (default <program>/../bundle)", "init"},
       cfg::textValue(&S::bundleDir)},
      {{"password-file", "PATH", "add and passwd: read the password from the first line of PATH", "users",
        OptionKind::FlagOnly},
       cfg::textValue(&S::passwordFile)},
      {{"revoke", "FINGERPRINT", "keys: remove the key with this fingerprint (as 'users keys NAME' lists it)", "users",
        OptionKind::FlagOnly},
       cfg::textValue(&S::revokeKey)},
      {{"hash-cost", "C",
        "add and passwd: interactive (default), moderate or sensitive; minimal (the least argon2id allows) is for "
        "load tests only",
        "users"},
       cfg::choiceValue(&S::hashCost,
                        std::vector<std::pair<std::string, HashCost>>{{"minimal", HashCost::Minimal},
                                                                      {"interactive", HashCost::Interactive},
                                                                      {"moderate", HashCost::Moderate},
                                                                      {"sensitive", HashCost::Sensitive}})},
      {{"rebuild", "", "first rebuild TOPBOARD.DAT from the results journal", "top", OptionKind::FlagOnly},
       [](Settings& s, const std::string&) -> std::optional<std::string> {
         // The option takes no value, as its empty placeholder shows, so the string handed in is
         // ignored and mere presence turns the rebuild on.
         s.rebuildTop = true;
         return std::nullopt;
       }},
      {{"user", "NAME", "only the results of this handle", "results", OptionKind::FlagOnly},
       cfg::textValue(&S::resultsUser)},
      {{"since", "WHEN", "only the results from WHEN on", "results", OptionKind::FlagOnly},
       cfg::textValue(&S::resultsSince)},
      {{"accounts", "URL",
        "keep the accounts and the results journal in PostgreSQL (postgresql://USER@HOST/DB, or "
        "postgresql://USER@/DB?host=/socket/folder), shared by every host that names the same database; the "
        "tables are made when missing. The host that holds the database's advisory lock writes TOPBOARD.DAT "
        "from every host's results, the others only store theirs. A password in the URL is never logged; "
        "~/.pgpass or the config file keeps it off the command line",
        ""},
       setAccountsUrl},
      {{"data", "DIR", "data folder (default $XDG_DATA_HOME/drawmaster/host)"}, cfg::textValue(&S::dataDir)},
      {{"config", "PATH",
        "config file (default $XDG_CONFIG_HOME/drawmaster/host.conf); its lines are 'key = value' with the "
        "option names as keys",
        "", OptionKind::FlagOnly},
       cfg::textValue(&S::configFile)},
  });
  return table;
}

// Fills a page description for cfg::renderManPage(). The command and option lists come from the
// two tables, the remaining sections are written out below.
cfg::ManPage hostManPage() {
  // The values are given by position, so their order must follow the members of ManPage. The
  // members left as empty braces, commands and sections, are filled in below.
  cfg::ManPage page{"drawmaster-host",
                    "8",
                    DM_PROJECT_VERSION,
                    "offers five-card draw video poker to callers of the Drawmaster terminal",
                    "drawmaster-host COMMAND [OPTIONS]\ndrawmaster-host --version",
                    {},
                    hostOptions().infos(),
                    {}};
  for (const auto& c : hostCommands()) {
    // One command can give several rows: users gives five and tls three, so the page lists
    // thirteen in all.
    for (const auto& [form, what] : c.overview) page.commands.emplace_back(form, what);
  }
  // Written by hand, unlike the commands and options. A changed path, exit status or order of
  // precedence between flag, file and default must be changed here too.
  page.sections = {
      {"Description",
       "drawmaster-host runs the host side of the game: it listens for callers, checks their logins, hands "
       "out the signed client bundle and runs pitboss.dll and topboard.dll for them. A flag wins over the "
       "config file, the file over the default. Durations T are a number with ms, s, m, h or d."},
      {"Files",
       "$XDG_DATA_HOME/drawmaster/host (or --data): accounts, TOPBOARD.DAT, the results journal, the "
       "client bundle, tls/host.key and tls/host.crt, and control.sock, the socket 'status' asks.\n\n"
       "$XDG_CONFIG_HOME/drawmaster/host.conf (or --config): 'key = value' lines.\n\n"
       "As a service: /var/lib/drawmaster-host, /etc/drawmaster-host/host.conf and the unit "
       "drawmaster-host.service; its log goes to the journal (journalctl -u drawmaster-host). With "
       "drawmaster-host.socket enabled, systemd listens and hands the socket over (its ListenStream= then "
       "says where callers connect, not --listen)."},
      {"Exit status", "0 when done, 1 when the command failed, 2 for a usage error (the line names the flag)."},
      {"See also", "drawmaster(1), systemctl(1), journalctl(1)"},
  };
  return page;
}

// The short help for the program as a whole, one line for each form of a command. Options are left
// to commandHelp().
std::string usageText() {
  std::string out = "usage: drawmaster-host COMMAND [OPTIONS]\n\ncommands:\n";
  for (const auto& c : hostCommands()) {
    for (const auto& [form, what] : c.overview) {
      std::string line = "  " + std::string(form);
      // Pads to column 21 so that the descriptions line up: "  serve" has 7 characters and gets 14
      // blanks, "  users passwd NAME" has 19 and gets 2. The test comes before the subtraction
      // because size() is unsigned and 21 - size() would wrap for a longer form; such a form gets
      // a single blank.
      out += line + std::string(line.size() < 21 ? 21 - line.size() : 1, ' ') + std::string(what) + "\n";
    }
  }
  // --version is no entry of the command table, so its line is added here, padded by hand to the
  // same 21 columns.
  return out +
         "  --version          print the program's version\n"
         "\n'drawmaster-host COMMAND --help' describes a command's options.\n";
}

// Joins the usage, the summary, the options that the table gives for this command, and the notes,
// which are empty for some commands.
std::string commandHelp(const CommandInfo& command) {
  // A copy, since the table's text is shared and must not change.
  std::string usage(command.usage);
  // The search resumes just past the newline it found. The blanks inserted there hold no newline,
  // so the loop moves on and ends after the last line.
  for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1)) {
    // Seven blanks, the width of "usage: ", put each further line under the first. The usage of
    // users has three lines and is indented twice.
    usage.insert(at + 1, "       ");
  }
  return "usage: " + usage + "\n  " + std::string(command.summary) + "\n\noptions:\n" +
         hostOptions().help(command.name) + std::string(command.notes);
}

}  // namespace dm::host
