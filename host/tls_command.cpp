/*
 * Carries out one action on the three identity slots of the data folder. Renew writes only the
 * next slot; Switch shifts current to previous and next to current, replacing what previous held.
 * Show and Renew share the printout at the end, while Switch prints its own and returns early. No
 * action runs without a current certificate.
 */
#include "host/tls_command.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "host/tls_files.h"
#include "net/tls.h"

namespace fs = std::filesystem;

namespace dm::host {

namespace {

int fail(const std::string& line) {
  std::cerr << "drawmaster-host: " << line << "\n";
  return 1;
}

// The error_code form does not throw; a path that cannot be examined counts as absent.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void printFingerprint(const char* label, const std::string& certificate) {
  std::cout << label << net::certificateFileFingerprint(certificate) << "  (" << certificate << ")\n";
}

// Moves `from`'s key and certificate over `to`'s, the key last so that a
// certificate never lies beside a key that is not its own for long.
bool moveIdentity(const TlsIdentity& from, const TlsIdentity& to, std::string& error) {
  std::error_code ec;
  fs::rename(from.certificate, to.certificate, ec);
  // Tried only once the certificate has moved, so a failure there leaves both key files where they
  // were.
  if (!ec) fs::rename(from.key, to.key, ec);
  if (ec) error = "cannot move " + from.certificate + " to " + to.certificate + ": " + ec.message();
  return !ec;
}

std::string hostName() {
  char host[256] = "drawmaster-host";
  ::gethostname(host, sizeof host - 1);
  return host;
}

}  // namespace

int tlsCommand(const Settings& settings, TlsAction action) {
  const TlsIdentity current = tlsIdentity(settings.dataDir, TlsSlot::Current);
  const TlsIdentity next = tlsIdentity(settings.dataDir, TlsSlot::Next);
  const TlsIdentity previous = tlsIdentity(settings.dataDir, TlsSlot::Previous);
  if (!exists(current.certificate)) {
    return fail("no TLS certificate in " + settings.dataDir + "/tls: run 'drawmaster-host init' first");
  }
  std::string error;
  switch (action) {
    case TlsAction::Show: break;
    case TlsAction::Renew:
      if (!net::createSelfSignedCertificate(next.key, next.certificate, hostName(), error)) return fail(error);
      break;
    case TlsAction::Switch:
      // Checked before the first move, or the current identity would go to previous with nothing
      // to take its place.
      if (!exists(next.certificate)) return fail("no renewed certificate waits: run 'drawmaster-host tls renew' first");
      // The current pair has to leave first: the second move renames onto its paths and would
      // overwrite it.
      if (!moveIdentity(current, previous, error) || !moveIdentity(next, current, error)) return fail(error);
      printFingerprint("in use    ", current.certificate);
      printFingerprint("previous  ", previous.certificate);
      std::cout << "restart 'drawmaster-host serve' to offer the new certificate\n";
      return 0;
  }
  printFingerprint("in use    ", current.certificate);
  // After Renew this is the certificate just made, after Show one left by an earlier renewal.
  if (exists(next.certificate)) {
    printFingerprint("renewed   ", next.certificate);
    std::cout << "tell your callers the renewed fingerprint, then run 'drawmaster-host tls switch'\n";
  }
  return 0;
}

}  // namespace dm::host
