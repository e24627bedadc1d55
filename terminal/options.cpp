/*
 * Describes the terminal's options once and derives the help and manual texts from that
 * description. Each table row joins a flag's name, value placeholder and help text to a setter
 * that writes into Settings. A setter returns nothing on success or one line saying what is wrong
 * with the value, which the program can print as it stands. The setters defined here cover the
 * values that need their own check: keys, host bounds and the scale.
 */
#include "terminal/options.h"

#include "common/project_version.h"

#include "net/sha256.h"

namespace dm::term {

namespace {

using cfg::OptionKind;

// Adds to the list and leaves earlier keys in place, so giving the option twice leaves both keys
// in extraKeys. A value that does not parse leaves the list as it was. The same key given twice is
// stored twice.
std::optional<std::string> addTrustedKey(Settings& s, const std::string& value) {
  auto bytes = net::sha256FromHex(value);  // an Ed25519 public key is 32 bytes too
  if (!bytes) return "'" + value + "' is not a public key of 64 hexadecimal digits";
  net::SigningPublicKey k;
  // The parsed digest and the key are different types of the same 32-byte length, so the bytes are
  // copied across.
  std::copy(bytes->begin(), bytes->end(), k.begin());
  s.extraKeys.push_back(k);
  return std::nullopt;
}

// Makes one setter for a field of HostBounds, chosen by a pointer to member, so all the numeric
// limits share one check and one error text. The lambda captures that pointer by value and stays
// valid after this function returns. For &HostBounds::maxDialogs and the text "6" it sets
// s.bounds.maxDialogs to 6.
cfg::OptionSetter<Settings> boundValue(int HostBounds::*field) {
  return [field](Settings& s, const std::string& v) -> std::optional<std::string> {
    // Nothing is stored unless the whole text is accepted, so a bad value keeps the previous
    // bound.
    auto n = cfg::parsePositiveCount(v);
    if (!n) return "'" + v + "' is not a whole number of at least 1";
    s.bounds.*field = *n;
    return std::nullopt;
  };
}

// Exactly one character is allowed, so "", "10" and "2x" fail on length and "0" or "5" on range.
// The length is tested first, which makes reading value[0] meaningful.
std::optional<std::string> setScale(Settings& s, const std::string& value) {
  if (value.size() != 1 || value[0] < '1' || value[0] > '4') return "'" + value + "' is not a scale of 1 to 4";
  // The digits are consecutive in the character set, so '3' - '0' is 3.
  s.scale = value[0] - '0';
  return std::nullopt;
}

}  // namespace

// A new row needs a setter of the type OptionSetter<Settings>, either one of the cfg helpers given
// a Settings member or a function like those above. The defaults named in the help texts are words
// only: no row sets one, so a changed default has to be changed in its text as well.
const cfg::OptionTable<Settings>& terminalOptions() {
  using S = Settings;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and callers share one table. Being local to the function, it is also ready when code in
  // another source file asks for it early. The initialisation is thread-safe by the language.
  static const cfg::OptionTable<Settings> table({
      {{"user", "NAME", "account to log in as (connect; default: your login name)"}, cfg::textValue(&S::user)},
      {{"password-file", "PATH",
        "read the password from the first line of PATH instead of asking for it without echo (connect)"},
       cfg::textValue(&S::passwordFile)},
      {{"host-program", "PATH", "drawmaster-host to start (play; default: beside drawmaster)"},
       cfg::textValue(&S::hostProgram)},
      {{"play-data", "DIR",
        "the private host's data folder (play; default $XDG_DATA_HOME/drawmaster/play, prepared on first use)"},
       cfg::textValue(&S::playDataDir)},
      {{"cache", "DIR", "cached client files, one folder per host (default $XDG_CACHE_HOME/drawmaster)"},
       cfg::textValue(&S::cacheDir)},
      {{"known-hosts", "PATH", "pinned host certificates (default $XDG_CONFIG_HOME/drawmaster/known_hosts)"},
       cfg::textValue(&S::knownHostsFile)},
      {{"trusted-key", "HEX",
        "also trust client bundles signed by this Ed25519 public key (64 hex digits; may be given more than "
        "once)"},
       addTrustedKey},
      {{"key-login", "on|off",
        "on: after a password login, register this terminal's key with the host and log in with it later, "
        "without the password (connect; default on)"},
       cfg::choiceValue(&S::keyLogin, std::vector<std::pair<std::string, bool>>{{"on", true}, {"off", false}})},
      {{"transport", "auto|tls", "auto: plain TCP on loopback, TLS elsewhere; tls: TLS always"},
       cfg::choiceValue(&S::transport,
                        std::vector<std::pair<std::string, net::TransportChoice>>{{"auto", net::TransportChoice::Auto},
                                                                                  {"tls", net::TransportChoice::Tls}})},
      {{"connect-timeout", "T", "how long connecting may take, e.g. 10s or 500ms (default 10s)"},
       cfg::durationValue(&S::connectTimeout)},
      {{"max-host-frame", "KIB", "the largest frame a host may send, in KiB (default 256)"},
       boundValue(&HostBounds::maxFrameKiB)},
      {{"max-host-backlog", "KIB",
        "the most a host's messages may hold while they wait for the game to take them in, in KiB "
        "(default 32768)"},
       boundValue(&HostBounds::maxBacklogKiB)},
      {{"max-dialog-units", "N",
        "the widest and tallest dialog a host may show, and how far its controls may reach, in dialog units "
        "(default 800)"},
       boundValue(&HostBounds::maxDialogUnits)},
      {{"max-dialog-font", "PT", "the largest font size of a host's dialog, in points (default 72)"},
       boundValue(&HostBounds::maxDialogFont)},
      {{"max-dialog-controls", "N", "the most controls (and texts) one host dialog may have (default 64)"},
       boundValue(&HostBounds::maxDialogControls)},
      {{"max-dialogs", "N", "the most host dialogs open at once (default 4)"}, boundValue(&HostBounds::maxDialogs)},
      {{"scale", "N", "draw the game and every window N times its size, 1 to 4 (default: from the display's density)"},
       setScale},
      {{"config", "PATH",
        "config file (default $XDG_CONFIG_HOME/drawmaster/drawmaster.conf); its lines are 'key = value' with "
        "the option names as keys",
        "", OptionKind::FlagOnly},
       cfg::textValue(&S::configFile)},
      {{"script", "PATH",
        "drive the game with scripted input (see terminal/script.h); with DM_UI_BACKEND=headless no window "
        "shows",
        "", OptionKind::TestHook},
       cfg::textValue(&S::script)},
  });
  return table;
}

// The fields are filled by position, so the order of these braces has to follow cfg::ManPage. The
// option list comes from the table's infos(), while the commands, files and keys are written out
// by hand and have to be kept in step with the program.
cfg::ManPage terminalManPage() {
  return {"drawmaster",
          "1",
          DM_PROJECT_VERSION,
          "five-card draw video poker, played on a Drawmaster host",
          "drawmaster connect HOST[:PORT] [OPTIONS]\ndrawmaster play [OPTIONS]\ndrawmaster --version",
          {{"connect HOST[:PORT]", "play on a host (port 7341 unless given)"},
           {"play", "play on a private host of your own"}},
          terminalOptions().infos(),
          {{"Keys", "In the game window: 1 to 5 hold or release a card, D deals or draws."},
           {"Files",
            "$XDG_CACHE_HOME/drawmaster (or --cache): the client files each host sent, one folder per host.\n\n"
            "$XDG_CONFIG_HOME/drawmaster/known_hosts: the certificate fingerprint of every host met; a "
            "changed one is refused.\n\n"
            "$XDG_CONFIG_HOME/drawmaster/drawmaster.conf (or --config): 'key = value' lines.\n\n"
            "$XDG_DATA_HOME/drawmaster/play: the private host of 'play'.\n\n"
            "$XDG_DATA_HOME/drawmaster/login.key: this terminal's login key (mode 600; refused when others could "
            "read it); login_key.hosts beside it lists the hosts that hold it, which then ask for no password."},
           {"Environment", "DM_UI_BACKEND=headless runs without a display; the program then ends with the game."},
           {"See also", "drawmaster-host(8)"}}};
}

// The lines about commands and keys repeat what the manual page says in other words; a change to a
// command, the port or the keys belongs in both.
std::string usageText() {
  // Neighbouring literals are joined before any + is applied, so each + here has the std::string
  // from help("") or a result built on it as one operand. Two literals with a + between them would
  // not compile.
  return "usage: drawmaster connect [HOST[:PORT]] [OPTIONS] play on a host (port 7341 unless given); without\n"
         "                                                  HOST, or without a terminal to ask the password on,\n"
         "                                                  a login form in the window asks for them\n"
         "       drawmaster play [OPTIONS]                  play on a private host of your own\n"
         "\n"
         "options:\n" +
         terminalOptions().help("") +
         "\n"
         "In the game window: 1 to 5 hold or release a card, D deals or draws.\n"
         "DM_UI_BACKEND=headless runs without a display; the program then ends with the game.\n";
}

}  // namespace dm::term
