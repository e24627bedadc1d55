#pragma once

// The resource directory that every module carries: pictures (BMP file bytes)
// under upper-case names, dialog templates by number and at most one version
// block. The build writes it into the module's ".note.dmres" section (see
// cmake/resources.cmake); the same parser reads it from a loaded module and
// from a module file on disk.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::res {

using ByteView = std::span<const std::uint8_t>;

enum class ResourceKind : std::uint16_t { picture = 1, dialog = 2, version = 3 };

// One parsed directory. A directory that fails any check behaves as an empty
// one, so every lookup on damaged input is simply "not found". Copies are cheap
// and share the bytes they were read from.
class Resources {
 public:
  // Out of line, so that a module using this class instantiates none of the
  // shared ownership in its own objects (and cannot export its type info).
  Resources();
  ~Resources();
  Resources(const Resources&);
  Resources(Resources&&) noexcept;
  Resources& operator=(const Resources&);
  Resources& operator=(Resources&&) noexcept;

  // Parses bytes that outlive this object unchanged (a loaded module's section).
  static Resources view(ByteView directory);
  // Parses a private copy of the bytes.
  static Resources copy(ByteView directory);

  // True when no valid directory was found.
  bool empty() const { return entries_.empty(); }

  // The spans below point into this object's bytes (or the module's), valid
  // while this object or a copy of it lives.

  // BMP file bytes of the picture whose name matches, ignoring ASCII case;
  // an empty span when there is none.
  ByteView picture(std::string_view name) const;
  // Binary dialog template (decode with decodeDialogTemplate); empty when none.
  ByteView dialog(std::uint16_t id) const;
  // The VS_VERSIONINFO block; empty when the module has none.
  ByteView version() const;
  // Stored (upper-case) picture names, in directory order.
  std::vector<std::string> pictureNames() const;

 private:
  struct Entry {
    ResourceKind kind;
    std::uint16_t id;
    std::string_view name;
    ByteView data;
  };
  static Resources parse(ByteView directory, std::shared_ptr<const std::vector<std::uint8_t>> owner);
  const Entry* find(ResourceKind kind, std::uint16_t id, std::string_view name) const;

  std::shared_ptr<const std::vector<std::uint8_t>> owner_;
  std::vector<Entry> entries_;
};

// The directory of the loaded module (shared object or executable) whose
// mapped segments contain `address`; empty when there is no such module or it
// carries no directory. Spans stay valid while that module stays loaded.
Resources moduleResources(const void* address);

// The directory of a module file on disk, read through its ELF section
// headers; empty when the file is missing, not a 64-bit little-endian ELF
// file, or its directory is absent or damaged. The result owns its bytes.
Resources fileResources(const std::string& path);

// Builds the bytes of a directory. Names are stored upper-case; adding a
// second picture of the same name (ignoring case), a second dialog of the same
// number or a second version block throws std::invalid_argument.
class ResourceWriter {
 public:
  void addPicture(std::string_view name, ByteView bmp);
  void addDialog(std::uint16_t id, ByteView dialogTemplate);
  void setVersion(ByteView versionBlock);
  std::vector<std::uint8_t> finish() const;

 private:
  struct Item {
    ResourceKind kind;
    std::uint16_t id;
    std::string name;
    std::vector<std::uint8_t> data;
  };
  void add(Item item);
  std::vector<Item> items_;
};

// The resource note as the module carries it: owner "Drawmaster", this type,
// the directory as its descriptor.
inline constexpr std::string_view kNoteOwner = "Drawmaster";
inline constexpr std::uint32_t kNoteType = 0x53455244;  // "DRES"
inline constexpr std::string_view kSectionName = ".note.dmres";

}  // namespace dm::res
