/*
 * Loads a file's version block into a caller's buffer and answers path queries on it, in the
 * manner of the Windows version calls. The size call and the load call each read the file's
 * resources anew, and both take the needed size from the root node's length. Loading copies the
 * block, then walks its tree to fill the 8-bit texts. A query is given no buffer size, so it needs
 * a buffer that a load has filled.
 */
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/res/byte_reader.h"
#include "platform/res/file_name.h"
#include "platform/res/resources.h"
#include "platform/version/version.h"
#include "platform/version/version_node.h"

// A loaded buffer holds the block as the file carries it, followed by an 8-bit
// copy of every text value: the value at block offset o (a multiple of 4) is
// copied, zero-terminated, to shadowStart + o / 2. Values never overlap and
// each is followed by at least one 8-byte node header, so the copies cannot
// overlap either, and the last one ends before shadowStart + L / 2 + 1.

namespace dm::ver {

namespace {

std::size_t declaredLength(const std::uint8_t* block) { return static_cast<std::size_t>(block[0] | block[1] << 8); }

std::size_t shadowStart(std::size_t length) { return align4(length); }

// For a length of 92 the text copies start at 92 and the buffer takes 92 + 46 + 4 = 142 bytes.
std::size_t bufferSize(std::size_t length) { return shadowStart(length) + shadowStart(length) / 2 + 4; }

// Stops at the first zero unit or at the value's end, so a text stored without a terminator still
// gets one here.
void copyText(std::span<const std::uint8_t> block, const VersionNode& node, std::uint8_t* shadow) {
  std::uint8_t* out = shadow + node.valueOffset / 2;
  for (std::size_t i = 0; i + 1 < node.valueSize; i += 2) {
    const auto unit = static_cast<std::uint16_t>(block[node.valueOffset + i] | block[node.valueOffset + i + 1] << 8);
    if (unit == 0) {
      break;
    }
    *out++ = static_cast<std::uint8_t>(toCodePage(unit));
  }
  *out = 0;
}

void copyTexts(std::span<const std::uint8_t> block, const VersionNode& node, std::uint8_t* shadow, std::size_t depth) {
  if (node.type == 1) {
    copyText(block, node, shadow);
  }
  // A node at depth 8 still has its own text copied, but not its children's. VerQueryValue refuses
  // paths of more than 8 parts, so it cannot reach a text left without a copy.
  if (depth == kMaxDepth) {
    return;
  }
  forEachChild(block, node, [&](const VersionNode& child) {
    copyTexts(block, child, shadow, depth + 1);
    return true;
  });
}

// Empty parts are dropped, so a lone backslash gives no parts, which VerQueryValue takes as the
// request for the fixed record.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('\\');
    if (slash != 0) {
      parts.push_back(path.substr(0, slash));
    }
    if (slash == std::string_view::npos) {
      break;
    }
    path.remove_prefix(slash + 1);
  }
  return parts;
}

std::optional<VersionNode> rootNode(std::span<const std::uint8_t> block) {
  auto root = readVersionNode(block, 0, block.size());
  if (!root || root->key != kRootKey) {
    return std::nullopt;
  }
  return root;
}

// The caller owns `keep`, so the resources outlive this call while the view is in use. A null name
// or a file not found gives an empty view, for which both callers answer 0.
res::ByteView fileBlock(const char* fileName, res::Resources& keep) {
  if (fileName == nullptr) {
    return {};
  }
  const auto path = res::findFileIgnoringCase(fileName);
  if (!path) {
    return {};
  }
  keep = res::fileResources(*path);
  return keep.version();
}

}  // namespace

std::uint32_t versionInfoSize(std::span<const std::uint8_t> block) {
  const auto root = rootNode(block);
  return root ? static_cast<std::uint32_t>(bufferSize(root->end)) : 0;
}

int loadVersionInfo(std::span<const std::uint8_t> block, std::uint32_t length, void* data) {
  const auto need = versionInfoSize(block);
  if (need == 0 || data == nullptr || length < need) {
    return 0;
  }
  const auto root = rootNode(block);
  auto* out = static_cast<std::uint8_t*>(data);
  std::memset(out, 0, need);
  // Copies just the root's declared length, not what may follow it in `block`. The root starts at
  // offset 0, so its offsets hold in the copy too.
  std::memcpy(out, block.data(), root->end);
  const std::span<const std::uint8_t> copy(out, root->end);
  copyTexts(copy, *root, out + shadowStart(root->end), 0);
  return 1;
}

std::uint32_t GetFileVersionInfoSize(const char* fileName, std::uint32_t* handle) {
  if (handle != nullptr) {
    *handle = 0;
  }
  res::Resources resources;
  return versionInfoSize(fileBlock(fileName, resources));
}

int GetFileVersionInfo(const char* fileName, std::uint32_t, std::uint32_t length, void* data) {
  res::Resources resources;
  return loadVersionInfo(fileBlock(fileName, resources), length, data);
}

int VerQueryValue(const void* block, const char* subBlock, const void** buffer, std::uint32_t* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
    return 0;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  const std::span<const std::uint8_t> raw(bytes, declaredLength(bytes));
  auto node = rootNode(raw);
  if (!node) {
    return 0;
  }
  const auto parts = splitPath(subBlock);
  if (parts.size() > kMaxDepth) {
    return 0;
  }
  if (parts.empty()) {
    const auto fixed = res::subspan(raw, node->valueOffset, node->valueSize);
    if (fixed.size() != sizeof(VS_FIXEDFILEINFO) || res::ByteReader(fixed).u32() != kFixedFileInfoSignature) {
      return 0;
    }
    *buffer = fixed.data();
    *length = sizeof(VS_FIXEDFILEINFO);
    return 1;
  }
  // Goes one level down per part. Of several siblings with the same name the first wins, since the
  // visit then ends the walk.
  for (const auto part : parts) {
    std::optional<VersionNode> found;
    forEachChild(raw, *node, [&](const VersionNode& child) {
      if (res::equalsIgnoringCase(child.key, part)) {
        found = child;
      }
      return !found;
    });
    if (!found) {
      return 0;
    }
    node = found;
  }
  // The length of a text counts its terminator: "1.5" gives 4, an empty text 1. Other values are
  // returned in place as raw bytes.
  if (node->type == 1) {
    const auto* text = bytes + shadowStart(raw.size()) + node->valueOffset / 2;
    *buffer = text;
    *length = static_cast<std::uint32_t>(strnlen(reinterpret_cast<const char*>(text), node->valueSize / 2) + 1);
  } else {
    *buffer = bytes + node->valueOffset;
    *length = static_cast<std::uint32_t>(node->valueSize);
  }
  return 1;
}

}  // namespace dm::ver
