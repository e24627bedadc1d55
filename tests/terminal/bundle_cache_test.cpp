// The per-host cache of client files: which cached files can be trusted, what
// is reported to the host, and how a delivered file gets in (or does not).
#include "terminal/bundle_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "net/manifest.h"
#include "net/sha256.h"
#include "terminal/cache_writer.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

namespace fs = std::filesystem;

// Each colon, bracket, slash or backslash becomes one underscore, so "[::1]:7341" gives three
// underscores, the 1, two more and the port. Dots stay as they are, and "../etc" is harmless once
// its slash is gone. A key that is only "." or ".." gets an underscore in front, and an empty key
// becomes a lone underscore, so the result is one usable folder name.
TEST(CacheFolderNameTest, KeepsSafeCharactersAndNeverNamesAParent) {
  const std::pair<const char*, const char*> cases[] = {{"127.0.0.1:7341", "127.0.0.1_7341"},
                                                       {"example.org:7341", "example.org_7341"},
                                                       {"[::1]:7341", "___1__7341"},
                                                       {"../etc", ".._etc"},
                                                       {"..", "_.."},
                                                       {".", "_."},
                                                       {"", "_"},
                                                       {"a/b\\c", "a_b_c"},
                                                       {"play", "play"}};
  for (const auto& [key, folder] : cases) EXPECT_EQ(cacheFolderName(key), folder) << key;
}

// Eight files of a made-up bundle and their manifest.
class BundleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < net::kBundleFiles.size(); ++i) {
      // Size and fill both depend on the index: the first file is 100 bytes of 1, the eighth 149
      // bytes of 8. Two files mixed up therefore differ in length as well as in hash.
      net::Bytes bytes(100 + i * 7, static_cast<std::uint8_t>(i + 1));
      const std::string name(net::kBundleFiles[i]);
      files[name] = bytes;
      manifest.files.push_back({name, static_cast<std::uint32_t>(bytes.size()), net::sha256Of(bytes)});
    }
    manifest.bundleVersion = 5;
    manifest.platformAbi = 1;
  }

  // Writes straight to the cached path, past the delivery checks, so a test can plant good or bad
  // bytes. The stream is a temporary that closes at the end of the statement, so the bytes can be
  // read back once this returns.
  void put(const std::string& name, const net::Bytes& bytes) {
    std::ofstream(cache.pathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void putAll() {
    for (const auto& [name, bytes] : files) put(name, bytes);
  }

  test::TempDir dir;
  FileHashers hashers;
  // Must stay below dir, because members are initialised in the order they are declared and this
  // path is built from dir.
  BundleCache cache{dir.path() / "host_7341"};
  net::BundleManifest manifest;
  // Looking up an unknown name with [] would add an empty entry, so tests should use only names
  // from kBundleFiles.
  std::map<std::string, net::Bytes> files;
};

TEST_F(BundleCacheTest, EmptyCacheHasEveryFileStaleAndNoneTampered) {
  std::vector<std::string> tampered;
  // A file that is absent is stale but not tampered; the second list is for entries that exist and
  // fail the check.
  EXPECT_EQ(cache.staleFiles(manifest, &tampered).size(), 8u);
  EXPECT_TRUE(tampered.empty());
  EXPECT_TRUE(cache.report(manifest).files.empty());
  // The mask leaves just the nine permission bits, which must come to 0700: full access for the
  // owner and none for group or others.
  EXPECT_EQ(fs::status(cache.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(BundleCacheTest, AChangedFileIsStaleTamperedAndLeftOutOfTheReport) {
  putAll();
  EXPECT_TRUE(cache.staleFiles(manifest).empty());
  net::Bytes changed = files["cpvp4.wav"];
  // Flipping one bit keeps the length, so only the hash can tell this file from the signed one.
  changed[3] ^= 1;
  put("cpvp4.wav", changed);

  std::vector<std::string> tampered;
  VerifiedFiles current;
  // One call fills both lists: the mismatched name goes to tampered, and the seven files that
  // passed come back in current with their bytes.
  EXPECT_EQ(cache.staleFiles(manifest, &tampered, &current), std::vector<std::string>{"cpvp4.wav"});
  EXPECT_EQ(tampered, std::vector<std::string>{"cpvp4.wav"});
  EXPECT_EQ(current.size(), 7u);
  EXPECT_FALSE(current.contains("cpvp4.wav"));
  for (const auto& [name, bytes] : current) EXPECT_EQ(joined(*bytes), files[name]) << name;
  const net::CacheReport report = cache.report(manifest);
  EXPECT_EQ(report.files.size(), 7u);
  for (const auto& f : report.files) {
    EXPECT_NE(f.name, "cpvp4.wav");
    EXPECT_EQ(f.sha256, manifest.find(f.name)->sha256);
  }
  // A module without a version block reports no version.
  EXPECT_TRUE(report.fixedInfo.empty());
  EXPECT_EQ(report.fileVersion, "");
}

// A cached entry that is no regular file never counts as current, and the next
// delivery puts a real file in its place without touching what a link points to.
TEST_F(BundleCacheTest, LinkFolderOrPipeUnderACachedNameIsStaleAndReplacedByADelivery) {
  // Holds exactly the bytes the manifest expects, so a check that followed the link would find a
  // matching hash. The entry has to be refused for being a link.
  const fs::path outside = dir.path() / "outside.wav";
  std::ofstream(outside, std::ios::binary)
      .write(reinterpret_cast<const char*>(files["cpvp5.wav"].data()),
             static_cast<std::streamsize>(files["cpvp5.wav"].size()));
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"link to the right bytes", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(dir.path() / "nowhere", p); }},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  const net::Bytes& bytes = files["cpvp5.wav"];
  for (const Case& c : cases) {
    putAll();
    // The planting functions need a free path: create_symlink and mkfifo both fail on a name that
    // exists.
    fs::remove(cache.pathOf("cpvp5.wav"));
    c.plant(cache.pathOf("cpvp5.wav"));
    // The temporary name is occupied too, by a dangling link the writer has to get past. As
    // create_symlink throws on an existing path, a .part left over from one round would also stop
    // the next.
    fs::create_symlink(dir.path() / "nowhere", cache.pathOf("cpvp5.wav.part"));

    std::vector<std::string> tampered;
    EXPECT_EQ(cache.staleFiles(manifest, &tampered), std::vector<std::string>{"cpvp5.wav"}) << c.what;
    EXPECT_EQ(tampered, std::vector<std::string>{"cpvp5.wav"}) << c.what;
    EXPECT_EQ(cache.report(manifest).files.size(), 7u) << c.what;

    std::string error;
    // The full path of a delivery: open checks it against the manifest, write takes the pieces,
    // finish compares the hashes and hands over the bytes, and only writeCachedFile touches the
    // cache folder.
    auto in = IncomingFile::open(manifest, "cpvp5.wav", static_cast<std::uint32_t>(bytes.size()), hashers, error);
    ASSERT_TRUE(in) << c.what << ": " << error;
    ASSERT_TRUE(in->write(bytes, error)) << c.what << ": " << error;
    auto checked = in->finish(net::sha256Of(bytes), error);
    ASSERT_TRUE(checked) << c.what << ": " << error;
    ASSERT_TRUE(writeCachedFile(cache.pathOf("cpvp5.wav"), *checked, error)) << c.what << ": " << error;
    // symlink_status looks at the entry itself; status would follow a link and call it a regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache.pathOf("cpvp5.wav")))) << c.what;
    EXPECT_TRUE(cache.staleFiles(manifest).empty()) << c.what;
    EXPECT_EQ(net::sha256OfFile(outside.string()), net::sha256Of(bytes))
        << c.what << ": the link's target is untouched";
    fs::remove_all(cache.pathOf("cpvp5.wav"));
  }
}

// Checked in memory as it comes, in the pieces it came in; the writer then puts
// it in place in one go, and leaves no temporary file.
TEST_F(BundleCacheTest, DeliveredFileIsCheckedInMemoryThenWrittenInPlace) {
  std::string error;
  const net::Bytes& bytes = files["cpvp2.wav"];
  auto in = IncomingFile::open(manifest, "cpvp2.wav", static_cast<std::uint32_t>(bytes.size()), hashers, error);
  ASSERT_TRUE(in) << error;
  // The shortest fixture file has 100 bytes, so a cut at 50 always leaves two pieces that are not
  // empty.
  ASSERT_TRUE(in->write(net::Bytes(bytes.begin(), bytes.begin() + 50), error)) << error;
  ASSERT_TRUE(in->write(net::Bytes(bytes.begin() + 50, bytes.end()), error)) << error;
  auto checked = in->finish(net::sha256Of(bytes), error);
  ASSERT_TRUE(checked) << error;
  EXPECT_EQ(checked->size(), 2u) << "kept as the pieces came";
  EXPECT_EQ(joined(*checked), bytes);
  EXPECT_FALSE(fs::exists(cache.pathOf("cpvp2.wav"))) << "a delivery itself writes nothing";
  {
    std::vector<std::string> problems;
    CacheWriter writer([&](const std::string& line) { problems.push_back(line); });
    writer.store(cache.pathOf("cpvp2.wav"), checked);
    // Wait for the queue to drain before reading problems, which the writer's callback fills
    // through a reference.
    writer.waitIdle();
    EXPECT_TRUE(problems.empty());
  }
  EXPECT_EQ(net::sha256OfFile(cache.pathOf("cpvp2.wav").string()), net::sha256Of(bytes));
  EXPECT_FALSE(fs::exists(cache.pathOf("cpvp2.wav.part")));
}

// The writer keeps one entry per path (the newest bytes), writes what is queued
// before it ends, and says in a line what it could not write.
TEST_F(BundleCacheTest, CacheWriterWritesTheNewestBytesAndReportsWhatFails) {
  // Declared outside the block because the writer's destructor may still report into it. Leaving
  // the block flushes the queue, so no waitIdle is needed before the checks.
  std::vector<std::string> problems;
  // The "gone" folder is never created, so even the temporary file beside this path cannot be
  // opened.
  const fs::path missingFolder = dir.path() / "gone" / "cpvp3.wav";
  {
    CacheWriter writer([&](const std::string& line) { problems.push_back(line); });
    // Three stores to one path in a row: the file must end as 5000 bytes of 3, whether or not the
    // earlier contents ever reached the disk.
    for (std::uint8_t fill : {1, 2, 3}) {
      writer.store(cache.pathOf("cpvp3.wav"), std::make_shared<const FileBytes>(FileBytes{net::Bytes(5000, fill)}));
    }
    writer.store(missingFolder, std::make_shared<const FileBytes>(FileBytes{net::Bytes(10, 1)}));
  }
  EXPECT_EQ(net::sha256OfFile(cache.pathOf("cpvp3.wav").string()), net::sha256Of(net::Bytes(5000, 3)));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("cannot write " + missingFolder.string() + ".part"), std::string::npos) << problems[0];
}

TEST_F(BundleCacheTest, RefusedDeliveriesLeaveNothingBehind) {
  // A good copy is already in place, so each refusal can also be shown to leave it alone.
  put("cpvp1.wav", files["cpvp1.wav"]);
  struct Case {
    const char* what;
    std::string name;
    std::uint32_t announced;
    net::Bytes bytes;
    bool hostHashOfBytes;  // else the host's hash is the manifest's
    const char* refusal;
  };
  net::Bytes wrong = files["cpvp1.wav"];
  wrong[0] ^= 0xFF;
  const auto size = static_cast<std::uint32_t>(files["cpvp1.wav"].size());
  // Each case breaks one thing. In "other bytes" the host's hash agrees with the bytes it sent, so
  // only the manifest can refuse them; in "host hash" the bytes are the signed ones and the host's
  // own claim is what fails.
  const Case cases[] = {
      {"path", "../cpvp1.wav", size, files["cpvp1.wav"], true, "not a client file"},
      {"absolute", "/tmp/cpvp1.wav", size, files["cpvp1.wav"], true, "not a client file"},
      {"other case", "CPVP1.WAV", size, files["cpvp1.wav"], true, "not a client file"},
      {"size", "cpvp1.wav", size + 1, files["cpvp1.wav"], true, "the signed manifest says"},
      {"too many bytes", "cpvp1.wav", size, net::Bytes(size + 1, 1), true, "more of cpvp1.wav"},
      {"too few bytes", "cpvp1.wav", size, net::Bytes(size - 1, 1), true, "does not match the signed manifest"},
      {"other bytes", "cpvp1.wav", size, wrong, true, "does not match the signed manifest"},
      {"host hash", "cpvp1.wav", size, files["cpvp1.wav"], false, "the host's hash"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto in = IncomingFile::open(manifest, c.name, c.announced, hashers, error);
    // Each step runs only if the one before accepted, so error still holds the text of the step
    // that refused.
    bool refused = !in;
    if (in) refused = !in->write(c.bytes, error);
    if (!refused) {
      // When the flag is false the host claims the hash of three unrelated bytes.
      net::Sha256 hostHash = c.hostHashOfBytes ? net::sha256Of(c.bytes) : net::sha256Of(net::Bytes{1, 2, 3});
      refused = !in->finish(hostHash, error);
    }
    // Ends the delivery before the folder is inspected, so the checks see what remains after its
    // destructor.
    in.reset();
    EXPECT_TRUE(refused) << c.what;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(net::sha256OfFile(cache.pathOf("cpvp1.wav").string()), net::sha256Of(files["cpvp1.wav"]))
        << c.what << ": the cached copy is untouched";
    EXPECT_FALSE(fs::exists(cache.pathOf("cpvp1.wav.part"))) << c.what;
    // The cache folder is dir/host_7341, so "../cpvp1.wav" joined to it would land here.
    EXPECT_FALSE(fs::exists(dir.path() / "cpvp1.wav")) << c.what;
  }
}

}  // namespace
}  // namespace dm::term
