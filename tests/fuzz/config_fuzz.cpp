// The config-file reader on any file: every line it gives back has a key and a
// value trimmed of blanks, neither holding a line break, and a refusal is one
// line naming the file.
#include "platform/settings/config_file.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

bool trimmed(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const dm::fuzz::InputFile file({data, size});
  dm::cfg::ConfigLines lines;
  if (auto problem = dm::cfg::readConfigFile(file.path(), lines)) {
    DM_FUZZ_RULE(problem->rfind(file.path(), 0) == 0 && problem->find('\n') == std::string::npos);
    return 0;
  }
  for (const auto& [key, value] : lines) {
    DM_FUZZ_RULE(trimmed(key) && trimmed(value));
    DM_FUZZ_RULE(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
    DM_FUZZ_RULE(key.empty() || key[0] != '#');
  }
  return 0;
}
