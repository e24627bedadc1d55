// The option table: flags, config lines and --help from one set of rows.
#include "platform/settings/option_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace dm::cfg {
namespace {

namespace fs = std::filesystem;

// Target of the table below, with one member per row; the defaults show which values a test left
// alone.
struct Sample {
  std::string name;
  std::chrono::milliseconds wait{1000};
  int tries = 1;
  std::string hook;
  std::string run;
  std::string config;
  std::vector<std::string> tags;
};

const OptionTable<Sample>& sampleTable() {
  using S = Sample;
  // Built once, on first use. The fourth field limits a row to one command, here "serve"; a row
  // that leaves it empty belongs to all commands. The tag row appends to a list, so repeats add
  // up, while a repeated text option overwrites the earlier value.
  static const OptionTable<Sample> table({
      {{"name", "NAME", "who plays"}, textValue(&S::name)},
      {{"wait", "T", "how long to wait before giving up on the other side of the link, which may be slow", "serve"},
       durationValue(&S::wait)},
      {{"tries", "N", "attempts", "serve"}, countValue(&S::tries)},
      {{"tag", "TAG", "adds a tag"},
       [](S& s, const std::string& v) -> std::optional<std::string> {
         s.tags.push_back(v);
         return std::nullopt;
       }},
      {{"run", "ID", "this run only", "", OptionKind::FlagOnly}, textValue(&S::run)},
      {{"config", "PATH", "config file", "", OptionKind::FlagOnly}, textValue(&S::config)},
      {{"hook", "PATH", "for tests", "", OptionKind::TestHook}, textValue(&S::hook)},
  });
  return table;
}

TEST(SplitCommandLineTest, WordsFlagsAndHelpInOrder) {
  CommandLine line;
  // Splitting needs no table: a double dash makes a flag, with its value after "=" or in the next
  // word. "-x" therefore stays a word, and "--name=" gives an empty value. The result is a problem
  // text or nothing, so false means success.
  ASSERT_FALSE(splitCommandLine({"serve", "--name", "ann", "-x", "--wait=5s", "--name=", "-h"}, line));
  EXPECT_EQ(line.words, (std::vector<std::string>{"serve", "-x"}));
  const std::vector<std::pair<std::string, std::string>> flags = {{"name", "ann"}, {"wait", "5s"}, {"name", ""}};
  EXPECT_EQ(line.flags, flags);
  EXPECT_TRUE(line.help);

  CommandLine cut;
  // The flag is the last word, so there is no next one to take as its value.
  auto problem = splitCommandLine({"serve", "--name"}, cut);
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "option --name needs a value");
}

TEST(ParseDurationTest, MillisecondsToDays) {
  struct Case {
    const char* text;
    std::optional<long long> ms;
  };
  // A number needs a unit: "5" alone is refused, and "2d" is 2 * 24 * 3600 * 1000 = 172800000 ms.
  // Zero is a valid duration here, though the wait option refuses it.
  const Case cases[] = {{"500ms", 500},      {"30s", 30000},       {"2m", 120000},        {"0s", 0},
                        {"5", std::nullopt}, {"5x", std::nullopt}, {"-1s", std::nullopt}, {"s", std::nullopt},
                        {"", std::nullopt},  {"1h", 3600000},      {"2d", 172800000},     {"1y", std::nullopt}};
  for (const auto& c : cases) {
    auto d = parseDuration(c.text);
    ASSERT_EQ(d.has_value(), c.ms.has_value()) << c.text;
    if (d) {
      EXPECT_EQ(d->count(), *c.ms) << c.text;
    }
  }
}

// Messages about a bad value start with the key. Rows marked FlagOnly or TestHook exist in the
// table but may not be set from a config file, and each kind gets its own message.
TEST(OptionTableTest, ConfigLinesAreCheckedAndNameTheirKey) {
  struct Case {
    const char* key;
    const char* value;
    const char* problem;  // nullptr: taken
  };
  const Case cases[] = {
      {"name", "bob", nullptr},
      {"wait", "250ms", nullptr},
      {"wait", "0s", "wait: '0s' is not a duration such as 30s or 500ms"},
      {"tries", "0", "tries: '0' is not a whole number of at least 1"},
      {"tries", "2x", "tries: '2x' is not a whole number of at least 1"},
      {"colour", "red", "unknown setting 'colour'"},
      {"run", "7", "'run' is only a flag"},
      {"hook", "x", "'hook' is a test hook and only a flag"},
  };
  for (const Case& c : cases) {
    // A fresh Sample for each case keeps an earlier value from carrying over.
    Sample s;
    auto problem = sampleTable().set(s, c.key, c.value);
    if (!c.problem) {
      EXPECT_FALSE(problem) << c.key << ": " << problem.value_or("");
    } else {
      ASSERT_TRUE(problem) << c.key << "=" << c.value;
      EXPECT_EQ(*problem, c.problem);
    }
  }
}

TEST(OptionTableTest, UnknownFlagsAndFlagsOfAnotherCommand) {
  struct Case {
    std::vector<std::string> args;
    const char* command;
    std::optional<std::string> unknown;
  };
  // The wait row belongs to "serve", so under "top" it counts as unknown although the table has
  // it. Rows without a command, the test hook among them, pass everywhere.
  const Case cases[] = {
      {{"--name", "a", "--wait", "1s"}, "serve", std::nullopt},
      {{"--wait", "1s"}, "top", "wait"},
      {{"--hook", "x", "--run", "2"}, "top", std::nullopt},
      {{"--name", "a", "--port", "1"}, "serve", "port"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    ASSERT_FALSE(splitCommandLine(c.args, line));
    EXPECT_EQ(sampleTable().unknownFlag(line, c.command), c.unknown) << c.args[0] << " for " << c.command;
  }
}

class OptionFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(path_); }
  // The process id in the name keeps test processes running side by side from sharing a file.
  const std::string path_ = (fs::temp_directory_path() / ("dm-options-" + std::to_string(::getpid()))).string();
};

TEST_F(OptionFileTest, FlagsComeAfterTheFileAndTheLastConfigFlagNamesTheFile) {
  // The temporary stream closes at the end of the statement, so the text is on disk before apply
  // reads it.
  std::ofstream(path_) << "name = from-file\ntries = 4\ntag = a\n";
  CommandLine line;
  ASSERT_FALSE(
      splitCommandLine({"--config", "/nowhere/at/all", "--config", path_, "--name", "flag", "--tag", "b"}, line));
  Sample s;
  // The file is applied first and the flags after it. So the flag's name wins, tries keeps the
  // file's 4 and the tags come out as a, then b.
  ASSERT_FALSE(sampleTable().apply(line, "/nowhere/default", s));
  EXPECT_EQ(s.name, "flag");
  EXPECT_EQ(s.tries, 4);
  EXPECT_EQ(s.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.config, path_);

  // With no flags at all, the path given as the default is the one that gets read.
  CommandLine none;
  Sample d;
  ASSERT_FALSE(sampleTable().apply(none, path_, d)) << "the default file is read without --config";
  EXPECT_EQ(d.name, "from-file");
}

TEST_F(OptionFileTest, AProblemNamesTheFileOrTheFlag) {
  std::ofstream(path_) << "colour = red\n";
  CommandLine line;
  // Splitting accepts "soon", since values are checked only when the table applies them.
  ASSERT_FALSE(splitCommandLine({"--wait", "soon"}, line));
  Sample s;
  // File and flag are both wrong here; the file is read first, so its problem is the one returned.
  EXPECT_EQ(sampleTable().apply(line, path_, s), path_ + ": unknown setting 'colour'");
  // Opening for output empties the file first, so the bad line is gone and the flag's problem
  // comes through.
  std::ofstream(path_) << "name = x\n";
  EXPECT_EQ(sampleTable().apply(line, path_, s), "--wait: 'soon' is not a duration such as 30s or 500ms");
}

TEST(OptionHelpTest, OwnOptionsFirstTestHooksHiddenLongTextWrapped) {
  const std::string help = sampleTable().help("serve");
  // The rows of "serve" come first, then the shared ones in table order, and --help last.
  // Descriptions start at column 17: two spaces, the 13 characters of "--config PATH" as the
  // widest entry, and two more. The first line is 75 characters long; " link," would bring it to
  // 81, so it wraps.
  const std::string expected =
      "  --wait T       how long to wait before giving up on the other side of the\n"
      "                 link, which may be slow\n"
      "  --tries N      attempts\n"
      "  --name NAME    who plays\n"
      "  --tag TAG      adds a tag\n"
      "  --run ID       this run only\n"
      "  --config PATH  config file\n"
      "  --help         this text\n";
  EXPECT_EQ(help, expected);
  EXPECT_EQ(sampleTable().help("top").find("--wait"), std::string::npos);
  for (const auto& info : sampleTable().infos()) {
    if (info.kind == OptionKind::TestHook) {
      EXPECT_EQ(info.name, "hook");
    }
  }
}

}  // namespace
}  // namespace dm::cfg
