#pragma once

// What rescomp does, apart from its command line: read the inputs, check and
// compile them, and build the directory bytes.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm::rescomp {

struct NamedInput {
  std::string key;  // picture name or dialog number, as given
  std::string path;
};

struct ResourceInputs {
  std::vector<NamedInput> bitmaps;
  std::vector<NamedInput> dialogs;
  std::string version;  // empty when there is none
};

// A fault in one input, worded for one line of output.
struct CompileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The resource directory for `inputs`; throws CompileError.
std::vector<std::uint8_t> compileResources(const ResourceInputs& inputs);

}  // namespace dm::rescomp
