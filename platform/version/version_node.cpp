/*
 * Decodes version block nodes, checking each declared length against the enclosing limit before
 * relying on it, so that a returned node has its key and value inside the block.
 */
#include "platform/version/version_node.h"

#include <algorithm>
#include <array>

#include "platform/res/byte_reader.h"

namespace dm::ver {

std::optional<VersionNode> readVersionNode(std::span<const std::uint8_t> block, std::size_t offset, std::size_t limit) {
  limit = std::min(limit, block.size());
  if (offset >= limit || limit - offset < 6 || offset % 4 != 0) {
    return std::nullopt;
  }
  res::ByteReader in(block.subspan(offset, limit - offset));
  const std::size_t length = in.u16();
  const std::size_t valueLength = in.u16();
  VersionNode node;
  node.offset = offset;
  node.type = in.u16();
  // The minimum of 6 also keeps forEachChild moving, since each child then ends past its start.
  if (length < 6 || length > limit - offset) {
    return std::nullopt;
  }
  node.end = offset + length;
  in = res::ByteReader(block.subspan(offset + 6, length - 6));
  for (;;) {
    const auto unit = in.u16();
    if (!in.ok()) {
      return std::nullopt;
    }
    if (unit == 0) {
      break;
    }
    node.key += toCodePage(unit);
  }
  // The root's 15-character key and its zero end at 6 + 32 = 38, so the value starts at 40; a
  // 52-byte value puts the children at 92.
  node.valueOffset = align4(offset + 6 + in.offset());
  node.valueSize = node.type == 1 ? valueLength * 2 : valueLength;
  // The first test keeps the subtraction in the second from wrapping.
  if (node.valueOffset > node.end || node.valueSize > node.end - node.valueOffset) {
    return std::nullopt;
  }
  node.childrenOffset = align4(node.valueOffset + node.valueSize);
  return node;
}

char toCodePage(std::uint16_t unit) {
  // Windows-1252 places these characters in 0x80..0x9F; the rest of 0x00..0xFF
  // is ISO 8859-1, which matches Unicode.
  static constexpr std::array<std::uint16_t, 32> high{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    return static_cast<char>(unit);
  }
  // 0x20AC is entry 0 and becomes 0x80. Zero entries mark codes without a character, so 0x81 ends
  // as '?'.
  for (std::size_t i = 0; i < high.size(); ++i) {
    if (high[i] != 0 && high[i] == unit) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

}  // namespace dm::ver
