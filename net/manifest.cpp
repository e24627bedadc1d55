/*
 * Writes, signs, checks and reads the bundle manifest. The signature covers the raw bytes, so
 * openSignedManifest verifies them first and hands them to the parser only when a trusted key
 * matches. The parser accepts a single spelling of each value, the one formatManifest writes, and
 * reports the first mismatch through `error`.
 */
#include "net/manifest.h"

#include <algorithm>
#include <charconv>

#include <sodium.h>

#include "net/sha256.h"

namespace dm::net {

namespace {

constexpr std::string_view kHeader = "drawmaster-bundle 1";

// The lines are views into `text`, which has to outlive them. Both "a\nb" and "a\nb\n" give two
// lines; only the flag tells them apart.
std::vector<std::string_view> splitLines(std::string_view text, bool& endsWithNewline) {
  std::vector<std::string_view> lines;
  endsWithNewline = !text.empty() && text.back() == '\n';
  while (!text.empty()) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return lines;
}

std::vector<std::string_view> words(std::string_view line) {
  // Every space separates two words, so a doubled or trailing space gives an empty one.
  std::vector<std::string_view> out;
  // "a  b" gives "a", "" and "b", so the callers' word counts refuse stray spaces without a check
  // of their own.
  while (true) {
    auto end = line.find(' ');
    out.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return out;
}

// Only the form formatManifest writes: no sign, no leading zero.
template <typename T>
bool number(std::string_view s, T& out) {
  // Twenty digits are the length of the largest 64-bit value. "0" passes and "007" does not; a
  // value too large for T makes from_chars report an error, and trailing characters leave p short
  // of the end.
  if (s.empty() || s.size() > 20 || (s[0] == '0' && s.size() > 1)) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool isBundleFileName(std::string_view name) {
  return std::find(kBundleFiles.begin(), kBundleFiles.end(), name) != kBundleFiles.end();
}

const ManifestEntry* BundleManifest::find(std::string_view name) const {
  for (const auto& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

Bytes formatManifest(const BundleManifest& manifest) {
  std::string text(kHeader);
  text += "\nbundle-version " + std::to_string(manifest.bundleVersion);
  text += "\nplatform-abi " + std::to_string(manifest.platformAbi) + "\n";
  // Entries are written in the order they stand, so the caller has to keep them in kBundleFiles
  // order for parseManifest to accept the result.
  for (const auto& f : manifest.files) {
    text += "file " + f.name + " " + std::to_string(f.size) + " " + toHex(f.sha256) + "\n";
  }
  return Bytes(text.begin(), text.end());
}

std::optional<BundleManifest> parseManifest(ByteView bytes, std::string& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool newline = false;
  auto lines = splitLines(text, newline);
  auto fail = [&](std::string why) {
    error = "malformed manifest: " + why;
    return std::nullopt;
  };
  // Three leading lines and eight files make eleven; checking the count here is what makes the
  // fixed indexes below valid.
  if (!newline || lines.size() != 3 + kBundleFiles.size()) {
    return fail("expected " + std::to_string(3 + kBundleFiles.size()) + " lines ended by a newline");
  }
  if (lines[0] != kHeader) return fail("first line is not \"" + std::string(kHeader) + "\"");
  BundleManifest m;
  auto w = words(lines[1]);
  if (w.size() != 2 || w[0] != "bundle-version" || !number(w[1], m.bundleVersion)) {
    return fail("line 2 is not \"bundle-version N\"");
  }
  w = words(lines[2]);
  if (w.size() != 2 || w[0] != "platform-abi" || !number(w[1], m.platformAbi)) {
    return fail("line 3 is not \"platform-abi N\"");
  }
  for (std::size_t i = 0; i < kBundleFiles.size(); ++i) {
    w = words(lines[3 + i]);
    ManifestEntry e;
    std::optional<Sha256> hash;
    if (w.size() != 4 || w[0] != "file" || !number(w[2], e.size) || !(hash = sha256FromHex(w[3])) ||
        toHex(*hash) != w[3]) {
      return fail("line " + std::to_string(4 + i) + " is not \"file NAME SIZE SHA256\"");
    }
    if (w[1] != kBundleFiles[i]) {
      return fail("line " + std::to_string(4 + i) + " names \"" + std::string(w[1]) + "\" where \"" +
                  std::string(kBundleFiles[i]) + "\" belongs");
    }
    e.name = std::string(w[1]);
    e.sha256 = *hash;
    m.files.push_back(std::move(e));
  }
  return m;
}

Bytes signManifest(ByteView manifestBytes, const SigningSecretKey& key) {
  initSodium();
  Bytes sig(crypto_sign_BYTES);
  // The length output can be null because a detached signature has a fixed size,
  // crypto_sign_BYTES.
  crypto_sign_detached(sig.data(), nullptr, manifestBytes.data(), manifestBytes.size(), key.data());
  return sig;
}

std::optional<BundleManifest> openSignedManifest(ByteView manifestBytes, ByteView signature,
                                                 std::span<const SigningPublicKey> trusted, std::string& error) {
  initSodium();
  // The verify call takes no signature length and reads a fixed 64 bytes, so a shorter one has to
  // be refused before it.
  if (signature.size() != crypto_sign_BYTES) {
    error = "bad signature: the client bundle's signature is missing or not 64 bytes";
    return std::nullopt;
  }
  auto signer = std::find_if(trusted.begin(), trusted.end(), [&](const SigningPublicKey& k) {
    return crypto_sign_verify_detached(signature.data(), manifestBytes.data(), manifestBytes.size(), k.data()) == 0;
  });
  if (signer == trusted.end()) {
    error = "bad signature: the client bundle is not signed by a trusted key";
    return std::nullopt;
  }
  auto manifest = parseManifest(manifestBytes, error);
  // The signer is the first trusted key that verifies; a manifest from parseManifest alone keeps
  // it zeroed.
  if (manifest) manifest->signer = *signer;
  return manifest;
}

SigningKeyPair makeSigningKeyPair() {
  initSodium();
  SigningKeyPair k;
  crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

}  // namespace dm::net
