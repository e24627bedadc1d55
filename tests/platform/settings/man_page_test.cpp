/*
 * Checks roffEscape on single strings, then looks for exact pieces of roff in one small page from
 * renderManPage.
 */
#include "platform/settings/man_page.h"

#include <gtest/gtest.h>

namespace dm::cfg {
namespace {

TEST(ManPage, RoffEscapeKeepsTextLiteral) {
  struct Case {
    const char* text;
    const char* roff;
  };
  // A dot or quote at the start of a line would make roff read it as a request, so \& goes before
  // it. A backslash becomes \e.
  Case cases[] = {
      {"--listen", "\\-\\-listen"},
      {"C:\\dir", "C:\\edir"},
      {".hidden file", "\\&.hidden file"},
      {"'quoted' start", "\\&'quoted' start"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(roffEscape(c.text), c.roff) << c.text;
}

TEST(ManPage, OptionsComeFromTheTableAndTestHooksStayOut) {
  ManPage page{"dm-x",
               "8",
               "1.2",
               "does x",
               "dm-x [OPTIONS]",
               {{"run", "runs it"}},
               {{"data", "DIR", "data folder"},
                {"ready-fd", "N", "write when ready", "serve", OptionKind::FlagOnly},
                {"script", "PATH", "test input", "", OptionKind::TestHook}},
               {{"Files", "first\n\nsecond"}}};
  std::string roff = renderManPage(page);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(roff.rfind(".TH DM-X 8 \"\" \"Drawmaster 1.2\"\n.SH NAME\ndm\\-x \\- does x\n", 0), 0u) << roff;
  EXPECT_NE(roff.find(".TP\n.B run\nruns it\n"), std::string::npos) << roff;
  EXPECT_NE(roff.find(".TP\n\\fB\\-\\-data\\fR \\fIDIR\\fR\ndata folder\n"), std::string::npos) << roff;
  EXPECT_NE(roff.find("write when ready (serve) Not a config file key.\n"), std::string::npos) << roff;
  EXPECT_EQ(roff.find("script"), std::string::npos) << roff;
  // The blank line in the section's text becomes a .PP request.
  EXPECT_NE(roff.find(".SH FILES\nfirst\n.PP\nsecond\n"), std::string::npos) << roff;
}

}  // namespace
}  // namespace dm::cfg
