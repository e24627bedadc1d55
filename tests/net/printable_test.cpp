/*
 * Pins down printable(), which keeps the bytes 0x20 to 0x7e, quotes and backslashes included, and
 * writes each other byte as a backslash, an x and two lower-case hex digits.
 */
#include "net/printable.h"

#include <gtest/gtest.h>

namespace dm::net {
namespace {

TEST(Printable, EveryByteOutsidePrintableAsciiIsWrittenAsHex) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The nul case gives its length of 8, because a bare literal would end at the nul.
  const Case cases[] = {
      {"plain text ~!", "plain text ~!"},
      {"", ""},
      {"quote \" and \\ stay", "quote \" and \\ stay"},
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {"line\r\nnext\ttab", "line\\x0d\\x0anext\\x09tab"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f caf\xc3\xa9 \xff", "del\\x7f caf\\xc3\\xa9 \\xff"},
      {" \x1f\x20\x7e\x7f", " \\x1f ~\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace dm::net
