// rescomp: compiles pictures, dialog templates and a version description into
// one resource directory, the descriptor of a module's ".note.dmres" section.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/rescomp/resource_compiler.h"

namespace {

constexpr const char* kUsage =
    "use: rescomp --output FILE [--bitmap NAME=FILE.bmp]... [--dialog NUMBER=FILE.dlg]... [--version FILE.ver]";

// Returns the exit status 1, so main can report a problem and leave in a single return statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "rescomp: %s\n", message.c_str());
  return 1;
}

// Splits at the first '=', so a path may contain further ones: "A=b=c.bmp" gives the key "A" and
// the path "b=c.bmp". An empty key ("=x.bmp") and an empty path ("A=") are refused as well as a
// missing '='.
dm::rescomp::NamedInput named(std::string_view option, std::string_view value) {
  const auto equals = value.find('=');
  if (equals == 0 || equals == std::string_view::npos || equals + 1 == value.size()) {
    throw dm::rescomp::CompileError(std::string(option) + " takes KEY=FILE, not '" + std::string(value) + "'");
  }
  return {std::string(value.substr(0, equals)), std::string(value.substr(equals + 1))};
}

// Written beside the target and renamed over it, so a failed run never leaves
// a half-written directory that a later build would take as current.
void writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    // The inner scope destroys the stream, which closes the temporary before it is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      throw dm::rescomp::CompileError(path + ": cannot be written; check the folder and free space");
    }
  }
  // The rename replaces an existing target, and since both names share a folder it stays within
  // one file system.
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  dm::rescomp::ResourceInputs inputs;
  std::string output;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string_view option = argv[i];
      // The name is checked before the value, so a misspelt last option is reported as unknown and
      // not as lacking a value. It also means the final else below can only be --version.
      if (option != "--output" && option != "--bitmap" && option != "--dialog" && option != "--version") {
        return fail("unknown option '" + std::string(option) + "'; " + kUsage);
      }
      if (i + 1 == argc) {
        return fail(std::string(option) + " needs a value; " + kUsage);
      }
      // Steps past the value, so the loop's own ++i lands on the next option.
      const std::string_view value = argv[++i];
      // A repeated --output or --version replaces the earlier one, while pictures and dialogs add
      // up in command-line order.
      if (option == "--output") {
        output = value;
      } else if (option == "--bitmap") {
        inputs.bitmaps.push_back(named(option, value));
      } else if (option == "--dialog") {
        inputs.dialogs.push_back(named(option, value));
      } else {
        inputs.version = value;
      }
    }
    if (output.empty()) {
      return fail(std::string("no --output given; ") + kUsage);
    }
    // Everything is compiled before the disk is touched, so a faulty input creates neither folder
    // nor file.
    const auto directory = dm::rescomp::compileResources(inputs);
    // A bare name such as "out.res" has an empty parent path; absolute() puts the current folder
    // in its place.
    std::filesystem::create_directories(std::filesystem::absolute(output).parent_path());
    writeAtomically(output, directory);
  } catch (const dm::rescomp::CompileError& e) {
    return fail(e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    return fail(e.what());
  }
  return 0;
}
