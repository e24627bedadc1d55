/*
 * Extracts the resource directory from a 64-bit little-endian ELF file without loading it as a
 * module. fileResources checks the header, reads the section table and its name strings, then
 * hands the first note section named kSectionName to findResourceNote and copies the result. File
 * bytes come through FileRanges, so a range outside the file ends the search with a default
 * Resources.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/res/byte_reader.h"
#include "platform/res/resource_note.h"
#include "platform/res/resources.h"

namespace dm::res {

namespace {

constexpr std::uint32_t kNoteSection = 7;  // SHT_NOTE
constexpr std::uint64_t kSectionHeaderSize = 64;
// Also keeps count * entrySize from overflowing: entrySize comes from 16 bits, so the product
// stays below 2^36.
constexpr std::uint64_t kMaxSectionHeaders = 1 << 20;

// Reads byte ranges of one file, refusing any range that lies outside it.
class FileRanges {
 public:
  explicit FileRanges(const std::string& path) {
    std::error_code ec;
    // Checked before opening: opening a named pipe would wait for a writer.
    if (!std::filesystem::is_regular_file(path, ec)) {
      return;
    }
    size_ = std::filesystem::file_size(path, ec);
    in_.open(path, std::ios::binary);
    if (ec || !in_) {
      // file_size returns the largest value on error, which would let every range pass the check
      // in read().
      size_ = 0;
    }
  }

  std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::uint64_t size) {
    // Testing offset first keeps the subtraction from wrapping.
    if (offset > size_ || size > size_ - offset) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read, as when the file shrank after it was measured, fails here.
    if (!in_) {
      return std::nullopt;
    }
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

struct Section {
  std::uint32_t name;
  std::uint32_t type;
  std::uint64_t offset;
  std::uint64_t size;
  std::uint64_t alignment;
  std::uint32_t link;
};

Section readSection(ByteView headers, std::uint64_t index, std::uint64_t entrySize) {
  // Entries may be longer than 64 bytes: entrySize sets the step, and only the known first part is
  // decoded. Fields not needed are still read, to keep the position right.
  ByteReader r(subspan(headers, index * entrySize, kSectionHeaderSize));
  Section s{};
  s.name = r.u32();
  s.type = r.u32();
  r.u64();  // flags
  r.u64();  // address
  s.offset = r.u64();
  s.size = r.u64();
  s.link = r.u32();
  r.u32();  // info
  s.alignment = r.u64();
  return s;
}

std::string_view sectionName(ByteView strings, std::uint32_t offset) {
  if (offset >= strings.size()) {
    return {};
  }
  const auto rest = strings.subspan(offset);
  std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  const auto end = text.find('\0');
  // A name without its closing zero inside the table counts as empty.
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end);
}

}  // namespace

Resources fileResources(const std::string& path) {
  FileRanges file(path);
  const auto header = file.read(0, 64);
  if (!header) {
    return {};
  }
  const ByteView h(*header);
  ByteReader r(h);
  if (r.u32() != 0x464C457F || r.u8() != 2 /* 64-bit */ || r.u8() != 1 /* little-endian */) {
    return {};
  }
  // In the 64-bit ELF header 0x28 holds the section table's offset; from 0x3A follow the entry
  // size, the entry count and the index of the name strings.
  r.seek(0x28);
  const std::uint64_t tableOffset = r.u64();
  r.seek(0x3A);
  const std::uint64_t entrySize = r.u16();
  std::uint64_t count = r.u16();
  std::uint64_t stringIndex = r.u16();
  if (!r.ok() || tableOffset == 0 || entrySize < kSectionHeaderSize) {
    return {};
  }
  // Very large tables keep their real count and string-table index in section 0.
  const auto first = file.read(tableOffset, entrySize);
  if (!first) {
    return {};
  }
  const Section zero = readSection(*first, 0, entrySize);
  if (count == 0) {
    count = zero.size;
  }
  if (stringIndex == 0xFFFF) {
    stringIndex = zero.link;
  }
  // With stringIndex below count, the strings' header surely lies inside the table read next.
  if (count == 0 || count > kMaxSectionHeaders || stringIndex >= count) {
    return {};
  }
  const auto table = file.read(tableOffset, count * entrySize);
  if (!table) {
    return {};
  }
  const Section strings = readSection(*table, stringIndex, entrySize);
  const auto names = file.read(strings.offset, strings.size);
  if (!names) {
    return {};
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    const Section s = readSection(*table, i, entrySize);
    if (s.type != kNoteSection || sectionName(*names, s.name) != kSectionName) {
      continue;
    }
    const auto notes = file.read(s.offset, s.size);
    if (!notes) {
      return {};
    }
    // `notes` dies on return, so the directory has to be copied out of it.
    return Resources::copy(findResourceNote(*notes, static_cast<std::size_t>(s.alignment)));
  }
  return {};
}

}  // namespace dm::res
