/*
 * Reads and builds resource directories. Both view() and copy() go through parse(), which returns
 * an empty object as soon as one check fails; the lookups then scan the parsed entries in order.
 * Entries hold views into the directory's bytes, so owner_ keeps a private copy alive where there
 * is one, and copies of the object share it. On the writing side, add() collects items with their
 * own data, and finish() lays out header, entry table, names and data.
 */
#include "platform/res/resources.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "platform/res/byte_reader.h"

namespace dm::res {

namespace {

// Header: magic, format, entry count, total size, reserved. Entry: kind, id,
// name offset and length, reserved, data offset and size. Offsets count from
// the directory's first byte.
constexpr std::uint32_t kMagic = 0x44524D44;  // "DMRD"
constexpr std::uint16_t kFormat = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntrySize = 20;
constexpr std::size_t kMaxNameLength = 255;

bool knownKind(std::uint16_t kind) {
  return kind >= static_cast<std::uint16_t>(ResourceKind::picture) &&
         kind <= static_cast<std::uint16_t>(ResourceKind::version);
}

// Pictures are looked up by name, the other kinds by number or by kind alone, so a name is
// required for the first and refused for the rest. Parser and writer share this rule for pictures.
bool validName(ResourceKind kind, std::string_view name) {
  if (kind == ResourceKind::picture) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::ranges::none_of(name, [](char c) { return c == '\0'; });
  }
  return name.empty();
}

}  // namespace

Resources::Resources() = default;
Resources::~Resources() = default;
Resources::Resources(const Resources&) = default;
Resources::Resources(Resources&&) noexcept = default;
Resources& Resources::operator=(const Resources&) = default;
Resources& Resources::operator=(Resources&&) noexcept = default;

Resources Resources::view(ByteView directory) { return parse(directory, nullptr); }

Resources Resources::copy(ByteView directory) {
  // The bytes sit on the heap behind a shared pointer, so the views that parse() stores stay valid
  // when the Resources object is copied or moved.
  auto owner = std::make_shared<const std::vector<std::uint8_t>>(directory.begin(), directory.end());
  return parse(ByteView(*owner), owner);
}

Resources Resources::parse(ByteView directory, std::shared_ptr<const std::vector<std::uint8_t>> owner) {
  ByteReader header(directory);
  const auto magic = header.u32();
  const auto format = header.u16();
  const auto count = header.u16();
  const auto total = header.u32();
  // The input may be longer than the declared total, but the total must cover the header and the
  // whole table: 2 entries need at least 16 + 2 * 20 = 56 bytes.
  if (!header.ok() || magic != kMagic || format != kFormat || total > directory.size() ||
      total < kHeaderSize + count * kEntrySize) {
    return {};
  }
  // Offsets are resolved against the declared total, so bytes after the directory's own end do not
  // count as part of it.
  const ByteView body = directory.first(total);
  Resources result;
  ByteReader reader(subspan(body, kHeaderSize, count * kEntrySize));
  for (std::uint16_t i = 0; i < count; ++i) {
    const auto kind = reader.u16();
    const auto id = reader.u16();
    const auto nameOffset = reader.u32();
    const auto nameLength = reader.u16();
    reader.u16();
    const auto dataOffset = reader.u32();
    const auto dataSize = reader.u32();
    const ByteView name = subspan(body, nameOffset, nameLength);
    const ByteView data = subspan(body, dataOffset, dataSize);
    // Empty data is refused because the lookups use an empty span to say that nothing was found.
    if (!reader.ok() || !knownKind(kind) || name.size() != nameLength || data.empty()) {
      return {};
    }
    Entry entry{static_cast<ResourceKind>(kind), id,
                std::string_view(reinterpret_cast<const char*>(name.data()), name.size()), data};
    // Only dialogs are numbered: a picture or version with a number could be listed but never found.
    if (!validName(entry.kind, entry.name) || (entry.kind != ResourceKind::dialog && id != 0)) {
      return {};
    }
    result.entries_.push_back(entry);
  }
  // Two entries that answer the same lookup make the directory ambiguous.
  std::vector<std::tuple<ResourceKind, std::uint16_t, std::string>> keys;
  // Names are folded because find() ignores case, so "Logo" and "LOGO" would answer the same
  // lookup. Sorting then puts equal keys side by side, which adjacent_find() needs.
  for (const auto& e : result.entries_) {
    keys.emplace_back(e.kind, e.id, toUpperAscii(e.name));
  }
  std::ranges::sort(keys);
  if (std::ranges::adjacent_find(keys) != keys.end()) {
    return {};
  }
  // Null when called from view(), where the caller keeps the bytes alive.
  result.owner_ = std::move(owner);
  return result;
}

// At most one entry can match, since parse() refuses duplicate keys. The pointer leads into
// entries_ and is only used within the lookup that asked for it.
const Resources::Entry* Resources::find(ResourceKind kind, std::uint16_t id, std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.kind == kind && e.id == id && equalsIgnoringCase(e.name, name)) {
      return &e;
    }
  }
  return nullptr;
}

ByteView Resources::picture(std::string_view name) const {
  // No stored picture has an empty name, so such a request is answered without a scan.
  const auto* e = name.empty() ? nullptr : find(ResourceKind::picture, 0, name);
  return e ? e->data : ByteView{};
}

ByteView Resources::dialog(std::uint16_t id) const {
  const auto* e = find(ResourceKind::dialog, id, {});
  return e ? e->data : ByteView{};
}

ByteView Resources::version() const {
  const auto* e = find(ResourceKind::version, 0, {});
  return e ? e->data : ByteView{};
}

std::vector<std::string> Resources::pictureNames() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) {
    if (e.kind == ResourceKind::picture) {
      names.emplace_back(e.name);
    }
  }
  return names;
}

// Names are compared exactly, which is enough because addPicture() has already folded them.
// Version items all carry number 0 and no name, so a second one clashes with the first. Both
// checks throw before items_ changes.
void ResourceWriter::add(Item item) {
  if (item.data.empty()) {
    throw std::invalid_argument("resource " + (item.name.empty() ? std::to_string(item.id) : item.name) + " is empty");
  }
  for (const auto& other : items_) {
    if (other.kind == item.kind && other.id == item.id && other.name == item.name) {
      throw std::invalid_argument("resource " + (item.name.empty() ? std::to_string(item.id) : item.name) +
                                  " is given twice");
    }
  }
  items_.push_back(std::move(item));
}

void ResourceWriter::addPicture(std::string_view name, ByteView bmp) {
  if (!validName(ResourceKind::picture, name)) {
    throw std::invalid_argument("picture name '" + std::string(name) + "' must have 1 to 255 characters");
  }
  add({ResourceKind::picture, 0, toUpperAscii(name), {bmp.begin(), bmp.end()}});
}

void ResourceWriter::addDialog(std::uint16_t id, ByteView dialogTemplate) {
  add({ResourceKind::dialog, id, {}, {dialogTemplate.begin(), dialogTemplate.end()}});
}

void ResourceWriter::setVersion(ByteView versionBlock) {
  add({ResourceKind::version, 0, {}, {versionBlock.begin(), versionBlock.end()}});
}

std::vector<std::uint8_t> ResourceWriter::finish() const {
  // The header stores the count in 16 bits, so 65536 items would be written as 0.
  if (items_.size() > 0xFFFF) {
    throw std::invalid_argument("a directory holds at most 65535 resources");
  }
  // Both are running offsets: names starts right after the table, data after all the names. A
  // single picture called "ICON1" has its name at 16 + 20 = 36 and its data at 41, rounded up to
  // 44.
  std::size_t names = kHeaderSize + items_.size() * kEntrySize;
  std::size_t data = names;
  for (const auto& item : items_) {
    data += item.name.size();
  }
  ByteWriter out;
  out.u32(kMagic);
  out.u16(kFormat);
  out.u16(static_cast<std::uint16_t>(items_.size()));
  out.u32(0);  // total size, patched below
  out.u32(0);
  std::vector<std::uint32_t> dataOffsets;
  for (const auto& item : items_) {
    // This rounding must match the align(4) in the last loop, and both loops must visit the items
    // in the same order, or the recorded offsets would miss the data.
    data = (data + 3) & ~std::size_t{3};
    // The cast can cut off a large offset, but the size check after the loop then throws before
    // any offset is written.
    dataOffsets.push_back(static_cast<std::uint32_t>(data));
    data += item.data.size();
  }
  if (data > 0xFFFFFFFFu) {
    throw std::invalid_argument("resources exceed 4 GiB");
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    out.u16(static_cast<std::uint16_t>(items_[i].kind));
    out.u16(items_[i].id);
    out.u32(static_cast<std::uint32_t>(names));
    out.u16(static_cast<std::uint16_t>(items_[i].name.size()));
    out.u16(0);
    out.u32(dataOffsets[i]);
    out.u32(static_cast<std::uint32_t>(items_[i].data.size()));
    names += items_[i].name.size();
  }
  for (const auto& item : items_) {
    out.append(item.name);
  }
  for (const auto& item : items_) {
    out.align(4);
    out.append(item.data);
  }
  const auto total = static_cast<std::uint32_t>(out.size());
  // The total goes into bytes 8 to 11 as two halves, low half first: 0x00012345 puts 0x2345 at 8
  // and 0x0001 at 10.
  out.patchU16(8, static_cast<std::uint16_t>(total));
  out.patchU16(10, static_cast<std::uint16_t>(total >> 16));
  return std::move(out.bytes());
}

}  // namespace dm::res
