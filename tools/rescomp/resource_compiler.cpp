/*
 * Turns the listed input files into the bytes of one resource directory, held in memory. Pictures
 * go to the writer first, then dialogs, then the optional version, each read in full and checked
 * or compiled before it is handed over. Faults found on the way, including the
 * std::invalid_argument of the libraries used, leave as CompileError, so a caller has one type to
 * catch for bad input.
 */
#include "tools/rescomp/resource_compiler.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/res/dialog_template.h"
#include "platform/res/resources.h"
#include "platform/version/version_block.h"

namespace dm::rescomp {

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw CompileError(path + ": cannot be read; check that it exists");
  }
  // Iterators do not convert to bytes, so the braces select the iterator-pair constructor and not
  // a two-element list. An empty file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path) {
  const auto bytes = readFile(path);
  return {bytes.begin(), bytes.end()};
}

void checkBitmap(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // File header (14 bytes) and the smallest info header (12 bytes).
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
    throw CompileError(path + ": not a BMP file (it must begin with \"BM\")");
  }
}

std::uint16_t dialogNumber(const std::string& key) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // "12a" stops before the end, "70000" parses but exceeds 0xFFFF, and an empty key or one too
  // large for unsigned sets ec. from_chars skips no spaces and takes no '+'.
  if (ec != std::errc{} || end != key.data() + key.size() || value > 0xFFFF) {
    throw CompileError("dialog number '" + key + "' must be a number from 0 to 65535");
  }
  return static_cast<std::uint16_t>(value);
}

std::vector<std::uint8_t> compileDialog(const std::string& path) {
  std::string error;
  const auto dialog = res::parseDialogText(readText(path), error);
  if (!dialog) {
    throw CompileError(path + ": " + error);
  }
  return res::encodeDialogTemplate(*dialog);
}

std::vector<std::uint8_t> compileVersion(const std::string& path) {
  std::string error;
  const auto description = ver::parseVersionText(readText(path), error);
  if (!description) {
    throw CompileError(path + ": " + error);
  }
  // Caught here and not left to compileResources, because only here is the path known for the
  // message.
  try {
    return ver::buildVersionBlock(*description);
  } catch (const std::invalid_argument& e) {
    throw CompileError(path + ": " + e.what());
  }
}

}  // namespace

std::vector<std::uint8_t> compileResources(const ResourceInputs& inputs) {
  res::ResourceWriter writer;
  try {
    for (const auto& bitmap : inputs.bitmaps) {
      const auto bytes = readFile(bitmap.path);
      checkBitmap(bitmap.path, bytes);
      writer.addPicture(bitmap.key, bytes);
    }
    for (const auto& dialog : inputs.dialogs) {
      writer.addDialog(dialogNumber(dialog.key), compileDialog(dialog.path));
    }
    if (!inputs.version.empty()) {
      writer.setVersion(compileVersion(inputs.version));
    }
    return writer.finish();
  } catch (const std::invalid_argument& e) {
    // A CompileError from the helpers is a runtime_error, so it passes this handler with its text
    // unchanged.
    throw CompileError(e.what());
  }
}

}  // namespace dm::rescomp
