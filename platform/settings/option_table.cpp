/*
 * Splits command lines, parses option values and lays out help text. splitCommandLine() checks
 * only the form of the flags; whether a flag exists is left to OptionTable. formatOptionHelp()
 * measures all flags first, then wraps each help text beside the widest one.
 */
#include "platform/settings/option_table.h"

#include <algorithm>
#include <charconv>

namespace dm::cfg {

namespace {

constexpr std::size_t kHelpWidth = 80;

// Appended piece by piece: `"literal" + std::string` trips GCC 12's -Wrestrict at -O2.
std::string flagColumn(const OptionInfo& row) {
  std::string text = "  --";
  text.append(row.name);
  if (!row.placeholder.empty()) text.append(" ").append(row.placeholder);
  return text;
}

// Words of `paragraph` in lines that fit beside a column of `indent` characters.
std::vector<std::string> wrap(std::string_view paragraph, std::size_t indent) {
  // An indent of 24 leaves 80 - 24 = 56 characters. From 60 on the room stays at 20, so lines run
  // past the width and the unsigned subtraction cannot wrap.
  const std::size_t room = kHelpWidth > indent + 20 ? kHelpWidth - indent : 20;
  // Starting with one empty line means that a row without help text still gets its flag printed.
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(at, end - at);
    // A word longer than the room is not cut but gets a line of its own.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > room) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> splitCommandLine(const std::vector<std::string>& args, CommandLine& out,
                                            const std::vector<std::string_view>& switches) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a.rfind("--", 0) != 0) {
      // rfind() from position 0 is a prefix test, so a single-dash argument other than -h ends up
      // among the words.
      out.words.push_back(a);
    } else {
      std::string key = a.substr(2), value;
      // Switches are tested first, so they do not take the following argument as a value.
      if (std::find(switches.begin(), switches.end(), key) != switches.end()) {
        value = "yes";
      } else if (auto eq = key.find('='); eq != std::string::npos) {
        // The value is cut out before key is shortened, which would drop it.
        value = key.substr(eq + 1);
        key = key.substr(0, eq);
      } else if (i + 1 < args.size()) {
        // Taken as it stands, even with a leading dash: "--shift -5" gives the value "-5".
        value = args[++i];
      } else {
        return "option --" + key + " needs a value";
      }
      out.flags.emplace_back(key, value);
    }
  }
  return std::nullopt;
}

std::string lastFlag(const CommandLine& line, std::string_view name, std::string fallback) {
  for (const auto& [key, value] : line.flags) {
    if (key == name) fallback = value;
  }
  return fallback;
}

std::optional<std::chrono::milliseconds> parseDuration(const std::string& text) {
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing stops at the first non-digit, and the rest is the unit: "500ms" gives 500 and "ms". A
  // bare number has an empty unit and is refused below; zero passes here, and durationValue()
  // rejects it.
  if (ec != std::errc() || p == text.data() || v < 0) return std::nullopt;
  const std::string_view unit(p, static_cast<std::size_t>(text.data() + text.size() - p));
  if (unit == "ms") return std::chrono::milliseconds(v);
  if (unit == "s") return std::chrono::seconds(v);
  if (unit == "m") return std::chrono::minutes(v);
  if (unit == "h") return std::chrono::hours(v);
  if (unit == "d") return std::chrono::hours(24 * v);
  return std::nullopt;
}

std::optional<int> parsePositiveCount(const std::string& text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole text, so "5x" is refused, as is a value too large for int.
  if (ec != std::errc() || p != text.data() + text.size() || v < 1) return std::nullopt;
  return v;
}

std::string formatOptionHelp(const std::vector<OptionInfo>& rows) {
  std::size_t indent = 0;
  // The widest flag plus two blanks sets the help column for all rows: "  --user NAME" has 13
  // characters and asks for 15.
  for (const auto& row : rows) indent = std::max(indent, flagColumn(row).size() + 2);
  std::string out;
  for (const auto& row : rows) {
    std::string flag = flagColumn(row);
    bool first = true;
    for (const auto& line : wrap(row.help, indent)) {
      out += (first ? flag + std::string(indent - flag.size(), ' ') : std::string(indent, ' ')) + line + "\n";
      first = false;
    }
  }
  return out;
}

}  // namespace dm::cfg
