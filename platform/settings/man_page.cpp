/*
 * Turns a page description into roff source in a fixed order: title, name, synopsis, commands,
 * options, then the extra sections. renderManPage() writes the macros itself and sends help texts
 * and section paragraphs through roffEscape(), so their characters are shown and not obeyed.
 */
#include "platform/settings/man_page.h"

#include <cctype>

namespace dm::cfg {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Paragraphs are separated by blank lines in the source text.
std::string paragraphs(std::string_view text) {
  // Collects source lines, joined by single blanks, until an empty one ends the paragraph: "a",
  // "b", "", "c" become "a b", .PP and "c".
  std::string out, line;
  auto flush = [&] {
    if (!line.empty()) out += roffEscape(line) + "\n";
    line.clear();
  };
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (piece.empty()) {
      flush();
      out += ".PP\n";
    } else {
      if (!line.empty()) line += ' ';
      line.append(piece);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  flush();
  return out;
}

}  // namespace

std::string roffEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A plain '-' may be typeset as a hyphen; the escaped form gives the minus sign that option
      // names need.
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The zero-width \& keeps a leading dot or quote from starting a request. Only the first
  // character of the whole text is tested, so callers should pass one output line at a time.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string renderManPage(const ManPage& page) {
  std::string out = ".TH " + upper(page.name) + " " + std::string(page.section) + " \"\" \"Drawmaster " +
                    std::string(page.version) + "\"\n";
  out += ".SH NAME\n" + roffEscape(page.name) + " \\- " + roffEscape(page.summary) + "\n";
  // .nf switches off filling, so each synopsis form keeps its own line until .fi.
  out += ".SH SYNOPSIS\n.nf\n";
  for (std::size_t start = 0; start < page.synopsis.size();) {
    std::size_t end = page.synopsis.find('\n', start);
    if (end == std::string_view::npos) end = page.synopsis.size();
    out += roffEscape(page.synopsis.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  out += ".fi\n";
  if (!page.commands.empty()) {
    out += ".SH COMMANDS\n";
    for (const auto& [form, what] : page.commands)
      out += ".TP\n.B " + roffEscape(form) + "\n" + roffEscape(what) + "\n";
  }
  out += ".SH OPTIONS\n";
  for (const auto& o : page.options) {
    if (o.kind == OptionKind::TestHook) continue;
    // .TP takes the next line as its tag and what follows as the indented body, hence the line
    // break between flag and help.
    out.append(".TP\n\\fB\\-\\-").append(roffEscape(o.name)).append("\\fR");
    if (!o.placeholder.empty()) out.append(" \\fI").append(roffEscape(o.placeholder)).append("\\fR");
    out.append("\n").append(roffEscape(o.help));
    if (!o.command.empty()) out.append(" (").append(roffEscape(o.command)).append(")");
    if (o.kind == OptionKind::FlagOnly) out += " Not a config file key.";
    out += "\n";
  }
  for (const auto& [title, text] : page.sections)
    out.append(".SH ").append(upper(title)).append("\n").append(paragraphs(text));
  return out;
}

}  // namespace dm::cfg
