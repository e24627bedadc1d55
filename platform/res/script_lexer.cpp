/*
 * Cuts a script into lines and hands each non-empty one to a handler as a Statement. tokenize()
 * turns a line into tokens, and the take functions of Statement consume them through the cursor
 * next_. Faults from either stage travel as ScriptError up to forEachStatement(), which adds the
 * line number and stops. Statements handled before the fault are not undone.
 */
#include "platform/res/script_lexer.h"

#include <cctype>
#include <charconv>

namespace dm::res {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Starts with i on the opening quote and leaves it just past the closing one, so the caller can go
// on from there.
Token readText(std::string_view line, std::size_t& i) {
  std::string text;
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      ++i;
      return {Token::Kind::text, text};
    }
    if (c == '\\') {
      // The index moves before the length test, so a backslash at the very end of the line is
      // caught before line[i] is read.
      if (++i == line.size() || (line[i] != '"' && line[i] != '\\')) {
        throw ScriptError("only \\\" and \\\\ may follow a backslash in a text");
      }
      c = line[i];
    }
    text += c;
  }
  throw ScriptError("a text is missing its closing quote");
}

// Starts on a digit or a minus sign. The 32-bit limit applies to the magnitude, before the sign,
// so results run from -4294967295 to 4294967295; takeNumber() narrows that for each argument.
Token readNumber(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  const bool negative = line[i] == '-';
  if (negative) {
    ++i;
  }
  int base = 10;
  if (line.substr(i, 2) == "0x" || line.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  }
  std::size_t end = i;
  // The whole run of name characters counts as the number, so "12ab" is refused as one bad number
  // instead of being split into 12 and a name.
  while (end < line.size() && isNameChar(line[end])) {
    ++end;
  }
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(line.data() + i, line.data() + end, value, base);
  // Digits must fill the run completely; a lone "-" or "0x" has none and fails here too.
  if (ec != std::errc{} || ptr != line.data() + end || end == i || value > 0xFFFFFFFFu) {
    throw ScriptError("'" + std::string(line.substr(start, end - start)) + "' is not a 32-bit number");
  }
  i = end;
  const auto signedValue = static_cast<std::int64_t>(value);
  return {Token::Kind::number, {}, negative ? -signedValue : signedValue};
}

std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A '#' inside quotes does not get here, because readText() consumes the whole text.
    if (c == '#') {
      break;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      tokens.push_back(readText(line, i));
    } else if (c == ',' || c == '|') {
      tokens.push_back({c == ',' ? Token::Kind::comma : Token::Kind::bar, std::string(1, c)});
      ++i;
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      // Digits are name characters as well, so this branch has to come before the one for names.
      tokens.push_back(readNumber(line, i));
    } else if (isNameChar(c)) {
      const std::size_t start = i;
      while (i < line.size() && isNameChar(line[i])) {
        ++i;
      }
      tokens.push_back({Token::Kind::name, std::string(line.substr(start, i - start))});
    } else {
      throw ScriptError(std::string("unexpected character '") + c + "'");
    }
  }
  // keyword() reads the first token and the cursor of a Statement starts at the second, so both
  // rely on this check.
  if (!tokens.empty() && tokens.front().kind != Token::Kind::name) {
    throw ScriptError("a statement must begin with a keyword");
  }
  return tokens;
}

const char* kindName(Token::Kind kind) {
  switch (kind) {
    case Token::Kind::name: return "a name";
    case Token::Kind::number: return "a number";
    case Token::Kind::text: return "a quoted text";
    case Token::Kind::comma: return "','";
    case Token::Kind::bar: return "'|'";
  }
  return "?";
}

}  // namespace

// The cursor moves only on a match. The returned reference points into tokens_ and is valid as
// long as the statement is.
const Token& Statement::take(Token::Kind kind, const char* what) {
  if (atEnd() || tokens_[next_].kind != kind) {
    throw ScriptError(keyword() + ": expected " + what + (atEnd() ? " at the end of the line" : ""));
  }
  return tokens_[next_++];
}

// Both bounds are inclusive.
std::int64_t Statement::takeNumber(std::int64_t min, std::int64_t max) {
  const auto value = take(Token::Kind::number, "a number").number;
  if (value < min || value > max) {
    throw ScriptError(keyword() + ": " + std::to_string(value) + " is outside " + std::to_string(min) + " to " +
                      std::to_string(max));
  }
  return value;
}

std::string Statement::takeText() { return take(Token::Kind::text, "a quoted text").text; }

void Statement::takeComma() { take(Token::Kind::comma, "','"); }

std::uint32_t Statement::takeFlags(const std::function<std::optional<std::uint32_t>(std::string_view)>& lookup) {
  std::uint32_t flags = 0;
  for (;;) {
    // Each round takes one name or number and continues only after a '|'. If A stands for 1, "A |
    // 0x10" gives 0x11; a trailing '|' fails in takeNumber(), which finds no number.
    if (!atEnd() && tokens_[next_].kind == Token::Kind::name) {
      const auto& name = tokens_[next_++].text;
      const auto value = lookup(name);
      if (!value) {
        throw ScriptError(keyword() + ": unknown style '" + name + "'");
      }
      flags |= *value;
    } else {
      flags |= static_cast<std::uint32_t>(takeNumber(0, 0xFFFFFFFF));
    }
    if (atEnd() || tokens_[next_].kind != Token::Kind::bar) {
      return flags;
    }
    ++next_;
  }
}

void Statement::finish() const {
  if (!atEnd()) {
    throw ScriptError(keyword() + ": unexpected " + kindName(tokens_[next_].kind) + " after the last argument");
  }
}

bool forEachStatement(std::string_view text, const std::function<void(Statement&)>& handle, std::string& error) {
  std::size_t lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest must be emptied by hand: npos + 1 wraps to 0, and substr(0) would
    // return the same text again without end.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Accepts files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    try {
      auto tokens = tokenize(line);
      if (tokens.empty()) {
        continue;
      }
      Statement statement(std::move(tokens));
      // Exceptions other than ScriptError pass through to the caller.
      handle(statement);
      // Called here for every statement, so handlers need not check for leftover arguments
      // themselves.
      statement.finish();
    } catch (const ScriptError& e) {
      error = "line " + std::to_string(lineNumber) + ": " + e.what();
      return false;
    }
  }
  return true;
}

}  // namespace dm::res
