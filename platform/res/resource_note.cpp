/*
 * Walks a block of ELF notes entry by entry and returns the descriptor of the first one whose type
 * and owner match, as a view into the caller's bytes.
 */
#include "platform/res/resource_note.h"

#include <algorithm>

#include "platform/res/byte_reader.h"

namespace dm::res {

static std::uint64_t alignUp(std::uint64_t value, std::size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

ByteView findResourceNote(ByteView notes, std::size_t alignment) {
  if (alignment != 4 && alignment != 8) {
    alignment = 4;
  }
  std::uint64_t offset = 0;
  while (offset + 12 <= notes.size()) {
    ByteReader header(notes.subspan(static_cast<std::size_t>(offset)));
    // Sizes are widened to 64 bits so that the offset sums below cannot wrap on large header
    // values.
    const std::uint64_t nameSize = header.u32();
    const std::uint64_t descSize = header.u32();
    const auto type = header.u32();
    // With alignment 4, an entry at offset 0 with an 11-byte name has its descriptor at 23 rounded
    // up to 24.
    const std::uint64_t descOffset = alignUp(offset + 12 + nameSize, alignment);
    const ByteView name = subspan(notes, offset + 12, nameSize);
    const ByteView desc = subspan(notes, descOffset, descSize);
    // An entry that does not fit ends the search, because the next offset is derived from its
    // sizes.
    if (name.size() != nameSize || desc.size() != descSize) {
      return {};
    }
    // The owner name is stored with its terminating zero.
    const bool ours = type == kNoteType && nameSize == kNoteOwner.size() + 1 && name.back() == 0 &&
                      std::ranges::equal(name.first(kNoteOwner.size()), kNoteOwner,
                                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    if (ours) {
      return desc;
    }
    offset = alignUp(descOffset + descSize, alignment);
  }
  return {};
}

}  // namespace dm::res
