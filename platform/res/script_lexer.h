#pragma once

// The line-oriented text form shared by dialog templates and version
// descriptions: one statement per line, a keyword first, then numbers
// (decimal, -decimal, 0x hex), "quoted texts" (\" and \\ escape), names, ','
// and '|'; '#' outside a text comments out the rest of the line.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dm::res {

// A fault in one statement; the line number is added by forEachStatement.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Token {
  enum class Kind { name, number, text, comma, bar };
  Kind kind;
  std::string text;  // a name or the unescaped text
  std::int64_t number = 0;
};

// The tokens of one statement, consumed front to back. Each take* throws
// ScriptError naming what was expected.
class Statement {
 public:
  explicit Statement(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  const std::string& keyword() const { return tokens_.front().text; }
  std::int64_t takeNumber(std::int64_t min, std::int64_t max);
  std::string takeText();
  void takeComma();
  // Numbers and names OR-ed with '|'; `lookup` gives a name's value.
  std::uint32_t takeFlags(const std::function<std::optional<std::uint32_t>(std::string_view)>& lookup);
  // Throws when anything is left after the last argument.
  void finish() const;
  bool atEnd() const { return next_ == tokens_.size(); }

 private:
  const Token& take(Token::Kind kind, const char* what);
  std::vector<Token> tokens_;
  std::size_t next_ = 1;
};

// Calls `handle` for each non-empty line. Returns false and sets `error` to
// "line N: <reason>" at the first line that fails to tokenise or whose handler
// throws ScriptError.
bool forEachStatement(std::string_view text, const std::function<void(Statement&)>& handle, std::string& error);

}  // namespace dm::res
