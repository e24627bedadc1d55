#pragma once

// One node of a VS_VERSIONINFO block: wLength, wValueLength, wType, a
// zero-terminated UTF-16 key, the value and the children, each part starting
// on a 4-byte boundary of the block.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dm::ver {

struct VersionNode {
  std::size_t offset = 0;  // of the header
  std::size_t end = 0;     // offset + wLength
  std::uint16_t type = 0;  // 1: text value (wValueLength counts characters)
  std::string key;         // 8-bit form of the key
  std::size_t valueOffset = 0;
  std::size_t valueSize = 0;  // in bytes
  std::size_t childrenOffset = 0;
};

inline constexpr std::string_view kRootKey = "VS_VERSION_INFO";
inline constexpr std::size_t kMaxDepth = 8;

inline std::size_t align4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }

// The node at `offset`, which must lie wholly inside [offset, limit); nothing
// when any part of it does not.
std::optional<VersionNode> readVersionNode(std::span<const std::uint8_t> block, std::size_t offset, std::size_t limit);

// Calls `visit(child)` for each well-formed child of `parent` in order; stops
// at the first malformed one, or when `visit` returns false.
template <typename Visit>
void forEachChild(std::span<const std::uint8_t> block, const VersionNode& parent, Visit visit) {
  std::size_t position = parent.childrenOffset;
  while (position < parent.end) {
    auto child = readVersionNode(block, position, parent.end);
    if (!child || !visit(*child)) {
      return;
    }
    position = align4(child->end);
  }
}

// A UTF-16 code unit in the 8-bit code page of the block (Windows-1252), '?'
// where it has no equivalent.
char toCodePage(std::uint16_t unit);

}  // namespace dm::ver
