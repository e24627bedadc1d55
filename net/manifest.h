// The client bundle: the eight files a host hands to terminals, and the signed
// manifest that lets a terminal trust them.
//
// Manifest text ("dealdesk.manifest"), lines ended by '\n', in this order:
//   drawmaster-bundle 1
//   bundle-version <decimal u64>      larger is newer
//   platform-abi <decimal u32>        the libdmplatform ABI the module needs
//   file <name> <size> <sha256 hex>   eight lines, in kBundleFiles order
// Signature ("dealdesk.manifest.sig"): the 64-byte Ed25519 detached signature
// (libsodium crypto_sign_detached) of the manifest bytes exactly as stored.
#ifndef DM_NET_MANIFEST_H
#define DM_NET_MANIFEST_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/messages.h"

namespace dm::net {

inline constexpr std::array<std::string_view, 8> kBundleFiles = {"dealdesk.dll", "cpvp1.wav", "cpvp2.wav", "cpvp3.wav",
                                                                 "cpvp4.wav",    "cpvp5.wav", "cpvp6.wav", "cpvp7.wav"};
inline constexpr std::string_view kManifestFile = "dealdesk.manifest";
inline constexpr std::string_view kManifestSignatureFile = "dealdesk.manifest.sig";

// True only for a name of kBundleFiles, compared exactly: no path, no other case.
bool isBundleFileName(std::string_view name);

using SigningPublicKey = std::array<std::uint8_t, 32>;
using SigningSecretKey = std::array<std::uint8_t, 64>;

struct ManifestEntry {
  std::string name;
  std::uint32_t size = 0;
  Sha256 sha256{};
};

struct BundleManifest {
  std::uint64_t bundleVersion = 0;
  std::uint32_t platformAbi = 0;
  std::vector<ManifestEntry> files;  // kBundleFiles order
  SigningPublicKey signer{};         // the trusted key that signed it (set by openSignedManifest)

  const ManifestEntry* find(std::string_view name) const;
};

Bytes formatManifest(const BundleManifest& manifest);
// Strict: the exact layout above, every bundle file once. On failure `error` says
// what is wrong in one line.
std::optional<BundleManifest> parseManifest(ByteView text, std::string& error);

Bytes signManifest(ByteView manifestBytes, const SigningSecretKey& key);

// Checks the signature against each trusted key, then parses. On failure `error`
// is one line for the user ("bad signature: ...", "malformed manifest: ...").
std::optional<BundleManifest> openSignedManifest(ByteView manifestBytes, ByteView signature,
                                                 std::span<const SigningPublicKey> trusted, std::string& error);

struct SigningKeyPair {
  SigningPublicKey publicKey{};
  SigningSecretKey secretKey{};
};
SigningKeyPair makeSigningKeyPair();

}  // namespace dm::net

#endif
