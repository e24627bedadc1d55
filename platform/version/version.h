#pragma once

// Version information of a module file in the published VS_VERSIONINFO layout
// (32-bit form): a fixed record of version numbers, string tables per language
// and code page, and the translation list. The block lives in the module's
// resource directory (platform/res); the build writes it with tools/rescomp
// from a text description (see version_block.h).

#include <cstdint>
#include <span>

namespace dm::ver {

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// The fixed record, byte for byte as the block stores it (52 bytes):
// dwFileVersionMS is at byte 8 (major << 16 | minor), dwFileVersionLS at
// byte 12 (release << 16 | build).
struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature;
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// Bytes a caller must set aside for GetFileVersionInfo on this module file;
// 0 when the file is missing, not a module, or has no valid version block.
// `handle` (may be null) is set to 0: the companion value carries nothing here.
// The file's last path component is matched ignoring letter case.
std::uint32_t GetFileVersionInfoSize(const char* fileName, std::uint32_t* handle);

// Fills `data` (`length` bytes, at least what GetFileVersionInfoSize said)
// with the block and the 8-bit copies of its strings. `handle` is ignored.
// Nonzero on success, 0 on any failure.
int GetFileVersionInfo(const char* fileName, std::uint32_t handle, std::uint32_t length, void* data);

// Looks up `subBlock` in a buffer filled by GetFileVersionInfo (or
// loadVersionInfo). "\" gives the VS_FIXEDFILEINFO (length 52);
// "\VarFileInfo\Translation" the 16-bit language / code-page pairs (length in
// bytes); "\StringFileInfo\040904e4\CompanyName" a zero-terminated 8-bit string
// (length in characters, with the terminator). Names compare ignoring case.
// Returns nonzero and sets *buffer and *length on success; 0 otherwise, leaving
// them alone. Reads never go past the block's declared length and its copies.
int VerQueryValue(const void* block, const char* subBlock, const void** buffer, std::uint32_t* length);

// The same two steps for a block already in memory (a running module's own
// resources, a test): the buffer size needed, 0 when `block` is not a valid
// version block; then fill `data` as GetFileVersionInfo does.
std::uint32_t versionInfoSize(std::span<const std::uint8_t> block);
int loadVersionInfo(std::span<const std::uint8_t> block, std::uint32_t length, void* data);

}  // namespace dm::ver
