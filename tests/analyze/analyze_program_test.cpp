// The real drawmaster-analyze program: what it prints and how it refuses a bad
// command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Drives the built program through a shell and checks its exit status, standard output and
// standard error. Each test passes its arguments to run(), which sends the error stream to a file,
// drains the output pipe, waits for the program to end and then reads the file back through
// readAll(). The tests compare the resulting Outcome with literal text and figures, so a change of
// wording, spacing or arithmetic in the program shows up here.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The exit status of the command is dropped. If the pipe cannot be opened the loop never runs and
// the result is empty text.
std::string readAll(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while (pipe && (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
    text.append(buffer, got);
  }
  return text;
}

// Runs the program with `arguments` (shell words) and collects both streams.
Outcome run(const std::string& arguments) {
  // The process id keeps two runs of this test at once (two build trees) out of each other's file.
  const std::string errFile = ::testing::TempDir() + "analyze_err_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                              std::to_string(::getpid());
  Outcome outcome;
  // The shell splits `arguments`, so 'AS KS' in single quotes reaches the program as one word and
  // AS KS as two. The redirection comes last and catches the error stream only.
  const std::string command = std::string(DM_ANALYZE_PROGRAM) + " " + arguments + " 2>" + errFile;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  size_t got = 0;
  // Reading goes on until the program closes its output. Closing the pipe earlier could cut the
  // program off in the middle of a write and change its exit status.
  while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
    outcome.out.append(buffer, got);
  }
  // Closing by hand is what yields the exit status. release() first takes the stream from the
  // pointer, whose deleter would otherwise close it a second time.
  const int status = pclose(pipe.release());
  // pclose returns a wait status, not the exit code itself. Anything but a normal exit becomes -1,
  // which no expected status equals.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = readAll("cat " + errFile);
  std::remove(errFile.c_str());
  return outcome;
}

size_t count(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

TEST(AnalyzeProgramTest, badCommandLinesGetOneLineAndExitStatusTwo) {
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"hand 'AS KS QS JS 9X'", "\"9X\" is not a card"},
      {"hand 'AS KS QS JS as'", "the card AS appears twice"},
      {"hand 'AS KS QS JS'", "a hand is five cards, not 4"},
      {"hand", "a hand is five cards, not 0"},
      {"hand AS KS QS JS 9H 8H", "a hand is five cards, not 6"},
      {"--frobnicate return", "unknown option --frobnicate"},
      {"--threads 0 return", "--threads takes a whole number from 1 to 256, not \"0\""},
      {"--threads=many return", "--threads takes a whole number from 1 to 256, not \"many\""},
      {"return --threads", "--threads needs a number"},
      {"return extra", "return takes no operands"},
      {"deal", "unknown command \"deal\""},
      {"", "say what to analyse"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(outcome.out, "") << c.arguments;
    // Exactly one newline means one complete line: a missing line end fails as well as a second
    // line.
    EXPECT_EQ(count(outcome.err, '\n'), 1u) << c.arguments << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.arguments << ": " << outcome.err;
  }
}

TEST(AnalyzeProgramTest, helpSaysWhatOptimalPlayMaximisesAndHowTiesAreBroken) {
  const Outcome outcome = run("--help");
  EXPECT_EQ(outcome.status, 0);
  // The line break is part of the text looked for, so rewrapping the help fails here.
  EXPECT_NE(outcome.out.find("most expected credits for\nthe stake of 10"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Holds of equal value rank in a fixed order"), std::string::npos);
  for (const char* word : {"return", "hand", "--json", "--threads"}) {
    EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
  }
}

TEST(AnalyzeProgramTest, handRanksAllThirtyTwoHoldsBestFirst) {
  const Outcome outcome = run("hand as ks qs js 9h");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("\n  1  AS KS QS JS --     94.4681  4440/47 "), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("  25.5319  4 to a royal\n"), std::string::npos) << outcome.out;
  // Five cards can be held in 2^5 = 32 ways, so there is a place 32 and no place 33.
  EXPECT_NE(outcome.out.find("\n 32  "), std::string::npos);
  EXPECT_EQ(outcome.out.find("\n 33  "), std::string::npos);
}

TEST(AnalyzeProgramTest, handAsJsonCarriesExactValuesAndEveryLine) {
  const Outcome outcome = run("--json hand 'AH KH QH JH 3H'");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string& json = outcome.out;
  // rfind with start 0 can match only at the beginning, so a result of 0 means the output starts
  // with this text.
  EXPECT_EQ(json.rfind("{\"hand\":[\"AH\",\"KH\",\"QH\",\"JH\",\"3H\"],\"stake\":10,\"holds\":[{\"place\":1,"
                       "\"held\":[\"AH\",\"KH\",\"QH\",\"JH\",\"3H\"],\"positions\":[1,2,3,4,5],\"pattern\":\"Flush\","
                       "\"expectedCredits\":{\"numerator\":\"200\",\"denominator\":\"1\",\"value\":200.000000},",
                       0),
            0u)
      << json;
  // The four hearts without the 3H. The discarded heart is one flush of 200 credits fewer than in
  // the hand above with the 9H: 4440 - 200 = 4240, over the same 47 draws.
  EXPECT_NE(json.find("\"expectedCredits\":{\"numerator\":\"4240\",\"denominator\":\"47\",\"value\":90.212766}"),
            std::string::npos);
  EXPECT_EQ(count(json, '{'), count(json, '}'));
  EXPECT_EQ(count(json, '['), count(json, ']'));
  size_t places = 0;
  for (size_t at = json.find("\"place\":"); at != std::string::npos; at = json.find("\"place\":", at + 1)) {
    ++places;
  }
  EXPECT_EQ(places, 32u);
}

TEST(AnalyzeProgramTest, returnAsJsonIsTheWholeGamesExactReturn) {
  const Outcome outcome = run("--threads 2 --json return");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // 2598960 is the number of five-card hands in 52 cards, so the classes together must account for
  // each deal once.
  EXPECT_EQ(outcome.out.rfind("{\"stake\":10,\"deals\":2598960,\"dealClasses\":134459,\"returnPerCredit\":"
                              "{\"numerator\":\"839449126203\",\"denominator\":\"276850423850\"",
                              0),
            0u)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\"returnPercent\":303.213957,"), std::string::npos);
}

}  // namespace
