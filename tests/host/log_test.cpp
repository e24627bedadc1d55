/*
 * Checks how log values are escaped one by one, then how a whole line written to stderr is put
 * together from them.
 */
#include "host/log.h"

#include <gtest/gtest.h>

namespace dm::host {
namespace {

TEST(Log, LogfmtValuesQuoteOnlyWhatNeedsIt) {
  struct Case {
    const char* value;
    const char* written;
  };
  // Spaces, equals signs, quotes, backslashes, control bytes and non-ASCII bytes force quoting, as
  // does an empty value. A newline becomes the four characters \x0a, so a value cannot begin a log
  // line of its own.
  Case cases[] = {
      {"alice", "alice"},
      {"127.0.0.1:7341", "127.0.0.1:7341"},
      {"SHA256:ab", "SHA256:ab"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"a=b", "\"a=b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"forged\nline", "\"forged\\x0aline\""},
      {"tab\there", "\"tab\\x09here\""},
      {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
      {"del\x7f", "\"del\\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(logfmtValue(c.value), c.written) << c.value;
}

TEST(Log, ALineIsTimeAppMessageAndFields) {
  ::testing::internal::CaptureStderr();
  logLine("caller 1 x: logged in", {{"user", "bob smith"}, {"peer", "127.0.0.1:5"}});
  std::string line = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(line.rfind("time=", 0), 0u) << line;
  EXPECT_NE(line.find("Z app=drawmaster-host msg=\"caller 1 x: logged in\" user=\"bob smith\" peer=127.0.0.1:5\n"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace dm::host
