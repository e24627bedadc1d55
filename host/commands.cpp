/*
 * Carries out the host's administration commands, which prepare the data folder, manage accounts
 * and their login keys, and print the Top Ten and past results. Each command takes the settings,
 * opens the store it needs, prints its result to stdout and returns the exit status: 0, or 1 by
 * way of fail(). Accounts and results come from stores chosen by the settings, while the Top Ten
 * is a file in the data folder. Code that reads the whole journal holds the top-ten lock
 * meanwhile, since a host may be running beside the command.
 */
#include "host/commands.h"

#include <sodium.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "common/top_ten_entry.h"
#include "common/top_ten_lock.h"
#include "common/top_ten_table.h"
#include "host/account_name.h"
#include "host/account_store.h"
#include "host/password_hash.h"
#include "host/result_journal.h"
#include "host/results_command.h"
#include "host/store_choice.h"
#include "host/tls_files.h"
#include "host/top_ten_fold.h"
#include "net/login_key.h"
#include "net/manifest.h"
#include "net/sha256.h"
#include "net/tls.h"
#include "platform/settings/secret_file.h"

namespace fs = std::filesystem;

namespace dm::host {

namespace {

// Compared with the string's size, so it counts bytes; it applies to new passwords from a file, a
// terminal or a pipe alike.
constexpr std::size_t kMinPassword = 8;

// Returns the exit status 1, so a command can report and leave in one step with `return
// fail(...)`. Errors go to stderr, which keeps stdout clean for listings.
int fail(const std::string& line) {
  std::cerr << "drawmaster-host: " << line << "\n";
  return 1;
}

// Checks that every file is present before copying the first, so an incomplete bundle leaves the
// folder as it was. A failure in the copying itself stops there, and files already renamed into
// place stay replaced.
bool copyBundle(const std::string& from, const std::string& to, std::string& error) {
  std::vector<std::string> names(net::kBundleFiles.begin(), net::kBundleFiles.end());
  names.emplace_back(net::kManifestFile);
  names.emplace_back(net::kManifestSignatureFile);
  for (const auto& name : names) {
    std::error_code ec;
    if (!fs::is_regular_file(from + "/" + name, ec)) {
      error = "the client bundle in " + from + " lacks " + name + ": build the project, or pass --bundle DIR";
      return false;
    }
  }
  for (const auto& name : names) {
    std::error_code ec;
    // The temporary file lies in the target folder, so the rename stays within one directory and
    // swaps the name in one step: a host reading meanwhile finds the old file or the new one, not
    // a half-written one.
    fs::path tmp = to + "/." + name + ".new";
    fs::copy_file(from + "/" + name, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, to + "/" + name, ec);
    if (ec) {
      error = "cannot copy " + name + " into " + to + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Echo is switched off only if the terminal's settings could be read, because those same settings
// are put back afterwards. At end of input the line comes back empty.
std::string readPasswordLine(bool echoOff) {
  termios old{};
  bool tty = echoOff && ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed either, so the cursor is moved on here.
    std::cerr << "\n";
  }
  return line;
}

// A password file takes precedence. Otherwise a terminal is asked twice, as a typing error would
// go unseen, and piped input is read as one line without a prompt. Prompts go to stderr, apart
// from the command's output.
std::optional<std::string> obtainPassword(const std::string& passwordFile, std::string& error) {
  if (!passwordFile.empty()) return cfg::readSecretFile(passwordFile, error);
  if (::isatty(STDIN_FILENO)) {
    std::cerr << "Password: " << std::flush;
    std::string first = readPasswordLine(true);
    std::cerr << "Again: " << std::flush;
    if (readPasswordLine(true) != first) {
      error = "the two passwords differ";
      return std::nullopt;
    }
    return first;
  }
  return readPasswordLine(false);
}

// The folder is required only when the stores are not shared; with shared stores the accounts can
// be managed where no data folder exists.
std::unique_ptr<Accounts> openAccountsOf(const Settings& settings, std::string& error) {
  std::error_code ec;
  if (!storesAreShared(settings) && !fs::is_directory(settings.dataDir, ec)) {
    error = "the data folder " + settings.dataDir + " does not exist: run 'drawmaster-host init' first";
    return nullptr;
  }
  return openAccounts(settings, settings.dataDir, error);
}

// Under the top-ten lock, so a running host's writer does not save in between.
bool rebuildTopTen(const Settings& settings, const std::string& path, std::string& error) {
  auto journal = openResults(settings, settings.dataDir, ResultJournal::Create::Never, error);
  if (!journal) return false;
  const TopTenFileLock lock(path);
  // The table is computed from the journal alone. The old file is no input, so a damaged or
  // missing one does not hinder the rebuild.
  auto folded = foldResults(*journal, error);
  if (!folded) return false;
  if (!folded->SaveTopTen(path)) {
    error = "cannot save " + path + " (is it read-only, or the disk full?)";
    return false;
  }
  return true;
}

}  // namespace

// Can be run again on an existing folder: the bundle is copied afresh, but a certificate already
// there is kept, so its fingerprint stays the same.
int initDataFolder(const Settings& settings) {
  const std::string& data = settings.dataDir;
  std::error_code ec;
  fs::create_directories(data + "/tls", ec);
  if (ec) return fail("cannot create the data folder " + data + ": " + ec.message());
  ::chmod(data.c_str(), 0700);
  ::chmod((data + "/tls").c_str(), 0700);
  std::string error;
  if (!copyBundle(settings.bundleDir, data, error)) return fail(error);
  std::cout << "client bundle copied from " << settings.bundleDir << "\n";
  if (!fs::exists(tlsCertificatePath(data), ec)) {
    char host[256] = "drawmaster-host";
    ::gethostname(host, sizeof host - 1);
    // The host name falls back to the preset text if gethostname() fails. The buffer starts
    // zero-filled and its last byte is withheld from the call, so the name is terminated even when
    // cut.
    if (!net::createSelfSignedCertificate(tlsKeyPath(data), tlsCertificatePath(data), host, error)) {
      return fail(error);
    }
    std::cout << "TLS certificate made for " << host << "\n";
  }
  std::cout << "TLS fingerprint " << net::certificateFileFingerprint(tlsCertificatePath(data)) << "\n";
  // Opened only to find out now whether the account store can be used; the result is dropped at
  // once.
  if (!AccountStore::open(data + "/" + kAccountsFile, error)) return fail(error);
  std::cout << "data folder ready: " << data << "\n";
  return 0;
}

int users(const Settings& settings, UsersAction action, const std::string& name) {
  std::string error;
  auto store = openAccountsOf(settings, error);
  if (!store) return fail(error);
  if (action == UsersAction::List) {
    for (const auto& n : store->names()) std::cout << n << "\n";
    return 0;
  }
  // Listing has returned by now, so only the actions that need a name have it checked.
  if (auto problem = accountNameProblem(name)) return fail("'" + name + "': " + *problem);
  if (action == UsersAction::Del) {
    if (store->remove(name) == AccountChange::NoSuchAccount) return fail("no account '" + name + "'");
    std::cout << "account '" << name << "' deleted\n";
    return 0;
  }
  if (action == UsersAction::Passwd && !store->hashOf(name)) return fail("no account '" + name + "'");
  if (action == UsersAction::Add && store->hashOf(name)) {
    return fail("account '" + name + "' exists already: use 'users passwd' to change its password");
  }
  if (action == UsersAction::Add) {
    // The Top Ten keeps the first characters of a handle only; two accounts
    // that agree in them would share one line there.
    std::string shown = name.substr(0, kTopTenHandleCapacity);
    // A name shorter than the capacity is compared whole, so it clashes only with a name whose
    // leading part is exactly the same.
    for (const auto& other : store->names()) {
      if (other.substr(0, kTopTenHandleCapacity) == shown) {
        return fail("'" + name + "' would show in the Top Ten as '" + shown + "', as the account '" + other +
                    "' does: choose a name that differs in its first " + std::to_string(kTopTenHandleCapacity) +
                    " characters");
      }
    }
  }
  // Asked for only after the name has passed, so nobody types a password for a request that is
  // bound to be refused.
  auto password = obtainPassword(settings.passwordFile, error);
  if (!password) return fail(error);
  if (password->size() < kMinPassword) {
    return fail("a password needs at least " + std::to_string(kMinPassword) + " characters");
  }
  auto hash = hashPassword(*password, settings.hashCost);
  // Wiped before the hash is examined, so the failure path clears it too. sodium_memzero is used
  // because a compiler may drop a plain memset on memory that is not read again.
  sodium_memzero(password->data(), password->size());
  if (!hash) return fail("the password could not be hashed (out of memory?)");
  AccountChange done = action == UsersAction::Add ? store->add(name, *hash) : store->setHash(name, *hash);
  if (done != AccountChange::Done) return fail("the account database refused the change");
  std::cout << "account '" << name << "' " << (action == UsersAction::Add ? "added" : "given a new password") << "\n";
  return 0;
}

// An empty `revoke` lists the keys; otherwise it must equal the full fingerprint of one of them,
// in the form the listing prints.
int userKeys(const Settings& settings, const std::string& name, const std::string& revoke) {
  std::string error;
  auto store = openAccountsOf(settings, error);
  if (!store) return fail(error);
  if (!store->hashOf(name)) return fail("no account '" + name + "'");
  const std::vector<AccountKey> keys = store->keysOf(name);
  if (!revoke.empty()) {
    for (const auto& k : keys) {
      if (net::loginKeyFingerprint(k.publicKey) != revoke) continue;
      if (store->removeKey(name, k.publicKey) != KeyChange::Done)
        return fail("the account database refused the change");
      std::cout << "key " << revoke << " of '" << name << "' revoked\n";
      return 0;
    }
    return fail("'" + name + "' has no key " + revoke + ": 'users keys " + name + "' lists its keys");
  }
  if (keys.empty()) std::cout << "'" << name << "' has no login keys\n";
  for (const auto& k : keys) {
    // Key times are in seconds and utcTime() takes milliseconds: 1700000000 becomes 1700000000000,
    // which needs the 64-bit factor. A last use of 0 means the key has not been used.
    std::cout << net::loginKeyFingerprint(k.publicKey) << "  added " << utcTime(k.added * 1000ull) << "  last used "
              << (k.lastUsed ? utcTime(k.lastUsed * 1000ull) : "never") << "\n";
  }
  return 0;
}

// The table is loaded from the file even after a rebuild, so what is printed is what was saved. A
// missing file counts as no games yet and succeeds.
int printTopTen(const Settings& settings, bool rebuild) {
  std::error_code ec;
  if (!fs::is_directory(settings.dataDir, ec)) {
    return fail("the data folder " + settings.dataDir + " does not exist: run 'drawmaster-host init' first");
  }
  TTopTenTable table;
  std::string path = settings.dataDir + "/" + kTopTenFileName;
  if (rebuild) {
    std::string error;
    if (!rebuildTopTen(settings, path, error)) return fail(error);
    std::cout << path << " rebuilt from the results journal\n";
  }
  switch (table.LoadTopTen(path)) {
    case TopTenLoad::Loaded: break;
    case TopTenLoad::Missing: std::cout << "no games recorded yet (" << path << " does not exist)\n"; return 0;
    case TopTenLoad::Short: return fail(path + " is shorter than a top-ten table");
    case TopTenLoad::Unreadable: return fail("cannot read " + path);
  }
  for (std::size_t place = 0; place < kTopTenPlaces; ++place) {
    const TTopTenEntry& e = table.entries[place];
    std::string handle(e.Handle());
    // Scores line up at column 16 of the handle: 5 characters get 11 spaces, and 16 or more still
    // get one.
    std::cout << (place + 1 < 10 ? " " : "") << place + 1 << "  " << handle
              << std::string(handle.size() < 16 ? 16 - handle.size() : 1, ' ') << e.Score() << "\n";
  }
  return 0;
}

}  // namespace dm::host

namespace dm::host {

int listResults(const Settings& settings, const std::string& user, const std::string& since) {
  std::error_code ec;
  if (!storesAreShared(settings) && !fs::is_directory(settings.dataDir, ec)) {
    return fail("the data folder " + settings.dataDir + " does not exist: run 'drawmaster-host init' first");
  }
  // With no `since` the bound stays 0, which lets every time through.
  std::uint64_t from = 0;
  if (!since.empty()) {
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The current time is passed along for the relative form, which counts back from it.
    auto at = parseSince(since, static_cast<std::uint64_t>(now.count()));
    if (!at)
      return fail("--since: '" + since + "' is not a UTC date (2026-12-24), time (2026-12-24T18:30) or time ago (2h)");
    from = *at;
  }
  std::string error;
  auto journal = openResults(settings, settings.dataDir, ResultJournal::Create::Never, error);
  if (!journal) return fail(error);
  // A host that starts a new segment meanwhile would hide it from the listing.
  const TopTenFileLock lock(settings.dataDir + "/" + kTopTenFileName);
  bool read = journal->read(
      [&](const ResultRecord& r) {
        // The bound is inclusive: a result at exactly `from` is listed. Records of other kinds are
        // skipped, and an empty `user` matches everyone.
        if (r.kind != ResultKind::Result || r.timeMs < from || (!user.empty() && r.handle != user)) return;
        std::cout << utcTime(r.timeMs) << "  " << r.handle
                  << std::string(r.handle.size() < 21 ? 21 - r.handle.size() : 1, ' ') << r.score << "\n";
      },
      error);
  // Lines are printed as the records are read, so a failure part-way leaves the earlier ones on
  // stdout and shows in the exit status.
  return read ? 0 : fail(error);
}

}  // namespace dm::host
