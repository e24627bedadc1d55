// drawmaster-analyze: the exact expected return of the game and the best hold
// for any hand, computed on the game's own rules library.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analyze/card_names.h"
#include "analyze/game_return.h"
#include "analyze/hand_report.h"
#include "analyze/return_report.h"
#include "analyze/strategy_report.h"

namespace {

using namespace dm::analyze;

constexpr int kMostThreads = 256;
// The status that printHelp states for a wrong command line; the two must change together.
constexpr int kUsageError = 2;

// hardware_concurrency may return 0 when the count is unknown, which becomes one thread here. The
// cap keeps the default inside the range that threadCount accepts: 384 cores give 256.
int allCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores > kMostThreads ? kMostThreads : static_cast<int>(cores);
}

void printHelp() {
  std::cout << "usage: drawmaster-analyze [--json] [--threads N] COMMAND\n"
               "Exact analysis of Drawmaster's five-card draw, on the game's own evaluator and pay table.\n"
               "\n"
               "Commands:\n"
               "  return       the return with optimal play over all 2,598,960 deals and every draw,\n"
               "               as an exact fraction and a percentage; how often each line ends the\n"
               "               hand; the return when holding nothing\n"
               "  hand CARDS   the 32 holds of one dealt hand, best first, each with its exact value\n"
               "               and the chance of every line; CARDS are five cards such as\n"
               "               \"AS KS QS JS 9H\": rank A 2-9 T J Q K (or 10), suit S H C D, any case\n"
               "  strategy     the best play as a ranked list of hold patterns, derived from every deal,\n"
               "               how close playing by the list comes, and what the common mistakes cost\n"
               "\n"
               "Options:\n"
               "  --json       print JSON instead of text\n"
               "  --threads N  threads for return and strategy (1 to "
            << kMostThreads << "; default all cores, here " << allCores()
            << ")\n"
               "  -h, --help   print this text\n"
               "\n"
               "Optimal play holds, in every deal, the cards that give the most expected credits for\n"
               "the stake of 10 (wins pay the amounts of the pay table; the stake is not paid back).\n"
               "Holds of equal value rank in a fixed order: the one that keeps more cards first, then\n"
               "the one more likely to end on the better lines (royal flush first), then the one whose\n"
               "held positions come first from the left.\n"
               "\n"
               "Exit status: 0 done, 2 wrong command line.\n";
}

// What parse fills in and the run functions read. An empty command means that none was given;
// threads starts at a usable default, so it is valid without --threads too.
struct Request {
  std::string command;
  std::vector<std::string> operands;
  bool json = false;
  bool help = false;
  int threads = allCores();
};

// Returns the status after printing, so that a caller can report and leave in one statement. The
// message goes to stderr, which keeps stdout for the reports.
int usageError(const std::string& message) {
  std::cerr << "drawmaster-analyze: " << message << " (see drawmaster-analyze --help)\n";
  return kUsageError;
}

std::optional<int> threadCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character after the digits, so the end check is
  // what rejects "8x". Empty text and a number too large for int fail through the error code; 0,
  // -3 and 257 parse but fall to the range test.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostThreads) {
    return std::nullopt;
  }
  return value;
}

// Fills `request` from the arguments; on a fault returns the message.
std::optional<std::string> parse(int argc, char** argv, Request& request) {
  // Options may stand before or after the command. The first plain word becomes the command and
  // later ones its operands; the first fault ends the parse. If --threads is repeated, the last
  // one wins.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      request.json = true;
    } else if (arg == "-h" || arg == "--help") {
      request.help = true;
    } else if (arg == "--threads" || arg.starts_with("--threads=")) {
      std::string_view value;
      if (arg == "--threads") {
        // Without this test argv[++i] would be the null pointer that ends argv, from which no
        // string_view can be made.
        if (i + 1 == argc) {
          return "--threads needs a number";
        }
        // The next argument is consumed whatever it looks like, so "--threads --json" is refused
        // as a bad number.
        value = argv[++i];
      } else {
        value = arg.substr(std::string_view("--threads=").size());
      }
      const std::optional<int> threads = threadCount(value);
      if (!threads) {
        return "--threads takes a whole number from 1 to " + std::to_string(kMostThreads) + ", not \"" +
               std::string(value) + "\"";
      }
      request.threads = *threads;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      // A lone "-" does not count as an option and goes on to be the command or an operand.
      return "unknown option " + std::string(arg);
    } else if (request.command.empty()) {
      request.command = arg;
    } else {
      request.operands.emplace_back(arg);
    }
  }
  return std::nullopt;
}

int runReturn(const Request& request) {
  // Checked before the tables are built, so that a wrong command line fails at once.
  if (!request.operands.empty()) {
    return usageError("return takes no operands, not \"" + request.operands.front() + "\"");
  }
  const SubsetTables tables(request.threads);
  const std::vector<DealClass> classes = dealClasses();
  const GameReturn result = computeReturn(tables, classes, request.threads);
  request.json ? writeReturnJson(result, std::cout) : writeReturnText(result, std::cout);
  return 0;
}

int runStrategy(const Request& request) {
  if (!request.operands.empty()) {
    return usageError("strategy takes no operands, not \"" + request.operands.front() + "\"");
  }
  const SubsetTables tables(request.threads);
  const std::vector<DealClass> classes = dealClasses();
  const Strategy strategy = deriveStrategy(tables, classes, request.threads);
  // Text lists the most frequent mistakes; JSON, for other tools, all of them.
  constexpr size_t kMistakesShown = 25;
  // deriveStrategy sorts the mistakes by number of deals, largest first. Passing their full count
  // as the limit keeps them all in the JSON.
  request.json ? writeStrategyJson(strategy, strategy.mistakes.size(), std::cout)
               : writeStrategyText(strategy, kMistakesShown, std::cout);
  return 0;
}

int runHand(const Request& request) {
  std::string cards;
  // Joining with blanks gives parseHand the same text for five separate arguments as for one
  // quoted argument, apart from the blank at the end.
  for (const std::string& operand : request.operands) {
    cards += operand + " ";
  }
  std::string error;
  const std::optional<dm::THand> hand = parseHand(cards, error);
  if (!hand) {
    return usageError(error);
  }
  // The thread count is not passed on, so --threads is accepted with this command but changes
  // nothing.
  const HoldTable holds = valueHolds(*hand);
  request.json ? writeHandJson(*hand, holds, std::cout) : writeHandText(*hand, holds, std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  // A fault comes before help: "--help --bad" prints the error and exits with 2. On a line that
  // parses, --help wins over the command, even an unknown or absent one.
  if (const std::optional<std::string> fault = parse(argc, argv, request)) {
    return usageError(*fault);
  }
  if (request.help) {
    printHelp();
    return 0;
  }
  if (request.command == "return") {
    return runReturn(request);
  }
  if (request.command == "hand") {
    return runHand(request);
  }
  if (request.command == "strategy") {
    return runStrategy(request);
  }
  if (request.command.empty()) {
    return usageError("say what to analyse: return, hand or strategy");
  }
  return usageError("unknown command \"" + request.command + "\": use return, hand or strategy");
}
