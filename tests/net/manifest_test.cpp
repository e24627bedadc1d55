/*
 * Checks the bundle manifest from its text form to its signed form. Text written by formatManifest
 * has to parse back to the same fields, damaged copies of it have to be refused with a reason that
 * points at the damage, and signed bytes have to open under a listed key and fail otherwise. The
 * manifest tests build on one sample whose digests are taken from the file names, so no bundle is
 * read from disk. Two smaller tests cover the bundle name check and the SHA-256 helpers they rest
 * on.
 */
#include "net/manifest.h"

#include <gtest/gtest.h>

#include <cctype>

#include "net/sha256.h"

namespace dm::net {
namespace {

// Sizes count up from 100 in the order of kBundleFiles and each digest is that of the file's own
// name, so two mixed-up entries cannot look alike. The first file, dealdesk.dll, gets 100 and the
// eighth, cpvp7.wav, gets 107; the malformed cases search for these numbers in the text.
BundleManifest sampleManifest() {
  BundleManifest m;
  m.bundleVersion = 1766412000;
  m.platformAbi = 1;
  std::uint32_t size = 100;
  for (auto name : kBundleFiles) {
    std::string n(name);
    m.files.push_back({n, size++, sha256Of(ByteView(reinterpret_cast<const std::uint8_t*>(n.data()), n.size()))});
  }
  return m;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Manifest, FormatThenParseGivesTheSameManifest) {
  BundleManifest m = sampleManifest();
  std::string error;
  auto parsed = parseManifest(formatManifest(m), error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->bundleVersion, m.bundleVersion);
  EXPECT_EQ(parsed->platformAbi, 1u);
  // Fatal on a mismatch, because the loop below indexes both lists up to 8.
  ASSERT_EQ(parsed->files.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(parsed->files[i].name, m.files[i].name);
    EXPECT_EQ(parsed->files[i].size, m.files[i].size);
    EXPECT_EQ(parsed->files[i].sha256, m.files[i].sha256);
  }
  ASSERT_TRUE(parsed->find("cpvp7.wav"));
  EXPECT_EQ(parsed->find("cpvp7.wav")->size, 107u);
  // The lookup takes the exact bare name, so a path ending in a known name finds nothing.
  EXPECT_FALSE(parsed->find("../cpvp7.wav"));
}

TEST(Manifest, MalformedTextsAreRefusedWithTheLine) {
  std::string good = text(formatManifest(sampleManifest()));
  // Changes the first occurrence in a fresh copy of the good text. If the pattern is no longer
  // there, find gives npos and std::string::replace throws, so a stale case fails instead of
  // feeding in the unchanged manifest.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string hash1 = toHex(sampleManifest().files[1].sha256);
  // A digest made of decimal digits alone would read the same in upper case, and the upper-case
  // case below would then hold a valid manifest.
  ASSERT_NE(hash1, upper(hash1));
  struct Case {
    const char* name;
    std::string input;
    const char* reasonPart;
  };
  Case cases[] = {
      {"no final newline", good.substr(0, good.size() - 1), "newline"},
      {"wrong header", replace("drawmaster-bundle 1", "drawmaster-bundle 2"), "first line"},
      {"version not a number", replace("bundle-version 1766412000", "bundle-version x"), "line 2"},
      {"negative size", replace("dealdesk.dll 100", "dealdesk.dll -100"), "line 4"},
      {"path instead of a name", replace("file cpvp3.wav", "file ../cpvp3.wav"), "\"../cpvp3.wav\""},
      {"files out of order", replace("file cpvp1.wav", "file cpvp2.wav"), "line 5"},
      {"short hash", replace("file cpvp7.wav 107 ", "file cpvp7.wav 107 0"), "line 11"},
      {"extra line", good + "file evil.so 1 " + std::string(64, '0') + "\n", "lines"},
      {"empty", "", "lines"},
      {"version with a leading zero", replace("bundle-version 1766412000", "bundle-version 01766412000"), "line 2"},
      {"size with a leading zero", replace("dealdesk.dll 100", "dealdesk.dll 0100"), "line 4"},
      {"upper-case hash", replace(hash1, upper(hash1)), "line 5"},
      {"trailing space", replace("bundle-version 1766412000", "bundle-version 1766412000 "), "line 2"},
      {"doubled space", replace("file cpvp3.wav", "file  cpvp3.wav"), "line 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(parseManifest(bytes(c.input), error));
    EXPECT_NE(error.find("malformed manifest"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
  }
}

TEST(Manifest, SignatureOfATrustedKeyOpens) {
  SigningKeyPair other = makeSigningKeyPair();
  SigningKeyPair build = makeSigningKeyPair();
  Bytes m = formatManifest(sampleManifest());
  Bytes sig = signManifest(m, build.secretKey);
  // The key that signed comes second, so the check has to go on past a listed key that does not
  // match.
  SigningPublicKey trusted[] = {other.publicKey, build.publicKey};
  std::string error;
  auto opened = openSignedManifest(m, sig, trusted, error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->files.size(), 8u);
}

TEST(Manifest, TamperedOrForeignSignaturesAreRefused) {
  SigningKeyPair build = makeSigningKeyPair();
  SigningKeyPair stranger = makeSigningKeyPair();
  Bytes m = formatManifest(sampleManifest());
  Bytes sig = signManifest(m, build.secretKey);
  SigningPublicKey trusted[] = {build.publicKey};

  Bytes changed = m;
  // The last byte is the newline, so this flips one bit in the last digit of the last hash.
  changed[changed.size() - 2] ^= 1;
  Bytes foreign = signManifest(m, stranger.secretKey);
  struct Case {
    const char* name;
    Bytes manifest, signature;
  };
  Case cases[] = {
      {"manifest changed after signing", changed, sig},
      {"signed by another key", m, foreign},
      {"no signature", m, {}},
      {"short signature", m, Bytes(sig.begin(), sig.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(openSignedManifest(c.manifest, c.signature, trusted, error));
    // rfind from position 0 can match at the start alone, so the reason must begin with these
    // words. The changed manifest must therefore fail on its signature, not on its text.
    EXPECT_EQ(error.rfind("bad signature", 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(openSignedManifest(m, sig, {}, error)) << "no trusted key at all";
}

TEST(BundleNames, OnlyTheEightBareNames) {
  for (auto n : kBundleFiles) EXPECT_TRUE(isBundleFileName(n)) << n;
  // Names are compared exactly: another case, a path in front, a number past 7 or a trailing
  // newline makes a different name.
  for (auto n : {"", "DEALDESK.DLL", "./dealdesk.dll", "../cpvp1.wav", "/etc/passwd", "cpvp8.wav", "cpvp1.wav\n",
                 "pitboss.dll"}) {
    EXPECT_FALSE(isBundleFileName(n)) << n;
  }
}

TEST(Sha256, KnownDigestAndHexRoundTrip) {
  Sha256 abc = sha256Of(ByteView(reinterpret_cast<const std::uint8_t*>("abc"), 3));
  EXPECT_EQ(toHex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256FromHex(toHex(abc)), abc);
  EXPECT_FALSE(sha256FromHex("ba78"));
  // The length is right here, so it is the digit check that has to refuse.
  EXPECT_FALSE(sha256FromHex(std::string(64, 'g')));
}

}  // namespace
}  // namespace dm::net
