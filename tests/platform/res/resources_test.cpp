/*
 * Exercises the resource directory from two sides. The LoadedFixture tests open a shared object
 * with dlopen and find its directory through the address of a function inside it, then compare the
 * result with the art files on disk and with what fileResources reads from the same path. The
 * ResourceDirectory tests build a small directory in memory with ResourceWriter, overwrite single
 * fields and expect the parser to refuse the whole of it. Lookups hand back spans, so the module
 * or byte vector behind them has to stay alive while they are read.
 */
#include "platform/res/resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/res/dialog_template.h"
#include "tests/platform/res/test_files.h"

namespace dm::res {
namespace {

using test::readBytes;
using test::toVector;

using ProbeFn = std::uint32_t (*)(const char*);

// Loads the fixture module anew for each test. The test body's locals are gone before TearDown
// closes the handle, so no Resources object made there outlives the mapping.
class LoadedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(DM_RES_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // The symbol serves twice: the tests call it, and they pass its address to moduleResources as
    // a place inside the module.
    probe_ = reinterpret_cast<ProbeFn>(dlsym(handle_, "PLUGPROBE"));
    ASSERT_NE(probe_, nullptr);
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so the handle may still be null
    // here.
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
  }
  void* handle_ = nullptr;
  ProbeFn probe_ = nullptr;
};

TEST_F(LoadedFixture, PicturesComeBackByteForByteWhateverTheCaseOfTheName) {
  const auto resources = moduleResources(reinterpret_cast<const void*>(probe_));
  ASSERT_FALSE(resources.empty());
  const auto ace = readBytes(std::string(DM_RES_ART) + "/ace.bmp");
  const auto back = readBytes(std::string(DM_RES_ART) + "/back.bmp");
  const auto joker = readBytes(std::string(DM_RES_ART) + "/joker.bmp");
  // Picture names match in any mix of cases. The span is copied to a vector because std::span has
  // no comparison of its own.
  for (const char* name : {"cdAceofSpades", "CDACEOFSPADES", "cdaceofspades"}) {
    EXPECT_EQ(toVector(resources.picture(name)), ace) << name;
  }
  EXPECT_EQ(toVector(resources.picture("cdCardBack5")), back);
  // The table writes "CdJoker"; the store keeps it upper-case.
  EXPECT_EQ(toVector(resources.picture("CdJoker")), joker);
  // Comparing the whole list also catches an extra name or another order.
  EXPECT_EQ(resources.pictureNames(), (std::vector<std::string>{"CDACEOFSPADES", "CDCARDBACK5", "CDJOKER"}));
}

TEST_F(LoadedFixture, MissingNamesAndNumbersAreNotFound) {
  const auto resources = moduleResources(reinterpret_cast<const void*>(probe_));
  // Near misses: a name cut short by its last digit, one with a digit too many and one with a
  // trailing space. Only the whole name may match, never a prefix or a trimmed form.
  for (const char* name : {"", "cdCardBack", "cdCardBack55", "$0000003f", "cdAceofSpades "}) {
    EXPECT_TRUE(resources.picture(name).empty()) << '"' << name << '"';
  }
  // 17 lies right beside the dialog that does exist, 18.
  EXPECT_TRUE(resources.dialog(17).empty());
  EXPECT_TRUE(resources.dialog(0).empty());
}

TEST_F(LoadedFixture, DialogAndVersionAreCarried) {
  const auto resources = moduleResources(reinterpret_cast<const void*>(probe_));
  const auto dialog = decodeDialogTemplate(resources.dialog(18));
  // A template that cannot be decoded tests false, so this must stop the test before the
  // pointer-like access below.
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->caption, "Video Poker Top Ten");
  EXPECT_EQ(dialog->controls.size(), 35u);
  EXPECT_FALSE(resources.version().empty());
}

TEST_F(LoadedFixture, ModuleFindsItsOwnResourcesFromInside) {
  // The probe does the lookup from within the module and returns the picture's size in bytes, or 0
  // for an unknown name.
  EXPECT_EQ(probe_("cdcardback5"), readBytes(std::string(DM_RES_ART) + "/back.bmp").size());
  EXPECT_EQ(probe_("nothing"), 0u);
}

TEST_F(LoadedFixture, FileReaderSeesTheSameDirectoryAsTheRunningModule) {
  const auto running = moduleResources(reinterpret_cast<const void*>(probe_));
  const auto file = fileResources(DM_RES_FIXTURE);
  // Without this check two empty directories would compare equal and the picture loop would pass
  // without running.
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.pictureNames(), running.pictureNames());
  for (const auto& name : running.pictureNames()) {
    EXPECT_EQ(toVector(file.picture(name)), toVector(running.picture(name))) << name;
  }
  EXPECT_EQ(toVector(file.dialog(18)), toVector(running.dialog(18)));
  EXPECT_EQ(toVector(file.version()), toVector(running.version()));
}

TEST_F(LoadedFixture, ResourcesExportNoSymbols) {
  // pclose is the deleter, so the pipe is closed on every way out; unique_ptr does not call it for
  // a null pointer. The path macro is a string literal joined to the command at compile time.
  std::unique_ptr<FILE, int (*)(FILE*)> nm(popen("nm -D --defined-only " DM_RES_FIXTURE, "r"), pclose);
  ASSERT_TRUE(nm);
  std::vector<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, nm.get()) != nullptr) {
    std::string text(line);
    // Takes the text after the last space without the newline. In "0000000000001139 T PLUGPROBE\n"
    // the last space is at 18 and the last letter at 27, which gives substr(19, 9).
    names.push_back(text.substr(text.find_last_of(' ') + 1, text.find_last_not_of("\n") - text.find_last_of(' ')));
  }
  EXPECT_EQ(names, std::vector<std::string>{"PLUGPROBE"});
}

// Only its address matters: it lies in the test program itself, not in a loaded library.
int localFunction() { return 7; }

TEST(ModuleResources, TheAddressChoosesTheModule) {
  const auto own = moduleResources(reinterpret_cast<const void*>(&localFunction));
  // The program carries a directory of its own, so the fixture's pictures must not show up through
  // this address.
  EXPECT_EQ(own.pictureNames(), std::vector<std::string>{"EXEONLY"});
  EXPECT_TRUE(own.picture("cdAceofSpades").empty());
}

TEST(ModuleResources, AddressesOutsideAModuleWithResourcesFindNothing) {
  void* bare = dlopen(DM_RES_BARE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(bare, nullptr) << dlerror();
  // A heap address belongs to no loaded module, while fclose and PLUGBARE below belong to modules
  // without a resource directory.
  const auto heap = std::make_unique<int>(0);
  EXPECT_TRUE(moduleResources(nullptr).empty());
  EXPECT_TRUE(moduleResources(heap.get()).empty());
  EXPECT_TRUE(moduleResources(reinterpret_cast<const void*>(&std::fclose)).empty());
  EXPECT_TRUE(moduleResources(dlsym(bare, "PLUGBARE")).empty());
  dlclose(bare);
}

// A directory with one entry of each kind, and where each field lies.
struct Sample {
  std::vector<std::uint8_t> bytes;
  // Entries come out in the order added: 0 is the picture, 1 the dialog, 2 the version. The damage
  // cases below rely on these indexes.
  static Sample make() {
    ResourceWriter writer;
    const std::vector<std::uint8_t> bmp{'B', 'M', 1, 2, 3};
    const std::vector<std::uint8_t> dialog{9, 9};
    const std::vector<std::uint8_t> version{7, 7, 7};
    writer.addPicture("cdJoker", bmp);
    writer.addDialog(18, dialog);
    writer.setVersion(version);
    return {writer.finish()};
  }
  // Writes the low byte first, as the directory stores its numbers: put32(8, 20) leaves 14 00 00
  // 00 in hex at bytes 8 to 11.
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  void put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  // A 16-byte header comes first, then 20 bytes per entry: entry(1) is 36, entry(2) is 56 and the
  // three-entry table ends at 76. Within an entry the kind is at 0, the number at 2, the name's
  // offset at 4 and length at 8, the data's offset at 12 and size at 16.
  static constexpr std::size_t entry(int i) { return 16 + 20 * i; }
};

TEST(ResourceDirectory, WriterOutputParses) {
  const auto sample = Sample::make();
  const auto r = Resources::view(sample.bytes);
  EXPECT_EQ(toVector(r.picture("CDJOKER")), (std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}));
  EXPECT_EQ(toVector(r.dialog(18)), (std::vector<std::uint8_t>{9, 9}));
  EXPECT_EQ(toVector(r.version()), (std::vector<std::uint8_t>{7, 7, 7}));
}

TEST(ResourceDirectory, CopyOutlivesItsSource) {
  Resources r;
  {
    auto sample = Sample::make();
    r = Resources::copy(sample.bytes);
    // Zeroing the source shows that the lookup below reads memory owned by the copy.
    std::fill(sample.bytes.begin(), sample.bytes.end(), 0);
  }
  EXPECT_EQ(toVector(r.picture("cdjoker")), (std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}));
}

TEST(ResourceDirectory, DamagedDirectoriesFindNothing) {
  // Each case spoils one thing in a fresh sample. The huge values aim at 32-bit sums: a data size
  // of 0xFFFFFFFF added to an offset wraps to one less than that offset, which would look in
  // range. A total of 20 lies inside the table, which needs 76 bytes.
  const struct {
    const char* fault;
    void (*damage)(Sample&);
  } cases[] = {
      {"magic", [](Sample& s) { s.bytes[0] ^= 1; }},
      {"format", [](Sample& s) { s.put16(4, 2); }},
      {"count beyond the table", [](Sample& s) { s.put16(6, 0xFFFF); }},
      {"total beyond the bytes", [](Sample& s) { s.put32(8, static_cast<std::uint32_t>(s.bytes.size() + 1)); }},
      {"total inside the table", [](Sample& s) { s.put32(8, 20); }},
      {"unknown kind", [](Sample& s) { s.put16(Sample::entry(0), 9); }},
      {"kind zero", [](Sample& s) { s.put16(Sample::entry(0), 0); }},
      {"name past the end", [](Sample& s) { s.put32(Sample::entry(0) + 4, 0xFFFFFFF0); }},
      {"name length past the end", [](Sample& s) { s.put16(Sample::entry(0) + 8, 0xFFFF); }},
      {"picture without a name", [](Sample& s) { s.put16(Sample::entry(0) + 8, 0); }},
      {"data past the end", [](Sample& s) { s.put32(Sample::entry(1) + 12, 0xFFFFFFFC); }},
      {"data size wraps", [](Sample& s) { s.put32(Sample::entry(1) + 16, 0xFFFFFFFF); }},
      {"empty data", [](Sample& s) { s.put32(Sample::entry(2) + 16, 0); }},
      {"numbered version", [](Sample& s) { s.put16(Sample::entry(2) + 2, 1); }},
      {"numbered picture", [](Sample& s) { s.put16(Sample::entry(0) + 2, 1); }},
      {"two dialogs 18",
       [](Sample& s) {
         // Rewrites the picture as a dialog numbered 18 and clears its name length, leaving the
         // clash with entry 1 as the thing to find.
         s.put16(Sample::entry(0), 2);
         s.put16(Sample::entry(0) + 2, 18);
         s.put16(Sample::entry(0) + 8, 0);
       }},
  };
  for (const auto& c : cases) {
    auto sample = Sample::make();
    c.damage(sample);
    const auto r = Resources::copy(sample.bytes);
    // One bad entry empties the whole directory; the sound entries beside it are not served
    // either.
    EXPECT_TRUE(r.empty()) << c.fault;
    EXPECT_TRUE(r.pictureNames().empty()) << c.fault;
    EXPECT_TRUE(r.picture("CDJOKER").empty()) << c.fault;
    EXPECT_TRUE(r.dialog(18).empty()) << c.fault;
    EXPECT_TRUE(r.version().empty()) << c.fault;
  }
}

TEST(ResourceDirectory, NamesThatDifferOnlyInCaseMakeItAmbiguous) {
  auto sample = Sample::make();
  // Turn the dialog into a second picture whose name is the first one's, lower-case.
  sample.bytes.insert(sample.bytes.end(), {'c', 'd', 'j', 'o', 'k', 'e', 'r'});
  // The header's total has to take in the seven appended name bytes, or the new name would lie
  // beyond it.
  sample.put32(8, static_cast<std::uint32_t>(sample.bytes.size()));
  sample.put16(Sample::entry(1), 1);
  sample.put16(Sample::entry(1) + 2, 0);
  // The appended name is the last seven bytes, so it starts at size minus 7. The entry keeps its
  // data offset and size.
  sample.put32(Sample::entry(1) + 4, static_cast<std::uint32_t>(sample.bytes.size() - 7));
  sample.put16(Sample::entry(1) + 8, 7);
  EXPECT_TRUE(Resources::copy(sample.bytes).empty());
}

TEST(ResourceDirectory, EveryTruncationFindsNothing) {
  const auto sample = Sample::make();
  // Stops one short of the full size, which is the one length that parses.
  for (std::size_t size = 0; size < sample.bytes.size(); ++size) {
    const std::vector<std::uint8_t> part(sample.bytes.begin(), sample.bytes.begin() + size);
    EXPECT_TRUE(Resources::copy(part).empty()) << size;
  }
}

TEST(ResourceDirectory, AnySingleByteChangeStaysInsideTheBytes) {
  const auto sample = Sample::make();
  for (std::size_t at = 0; at < sample.bytes.size(); ++at) {
    for (std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      auto bytes = sample.bytes;
      bytes[at] = value;
      // Uses view, not copy, so that the returned pointers can be compared with the bounds of
      // bytes. Many changes still parse, for instance one inside the picture's data, so the test
      // asks only where the spans lie, not what they hold.
      const auto r = Resources::view(bytes);
      for (const auto& part : {r.picture("CDJOKER"), r.dialog(18), r.version()}) {
        EXPECT_TRUE(part.empty() ||
                    (part.data() >= bytes.data() && part.data() + part.size() <= bytes.data() + bytes.size()))
            << "byte " << at << " = " << int(value);
      }
    }
  }
}

TEST(ResourceWriter, RefusesWhatWouldMakeLookupsAmbiguousOrEmpty) {
  const std::vector<std::uint8_t> data{1};
  ResourceWriter w;
  w.addPicture("cdJoker", data);
  w.addDialog(18, data);
  w.setVersion(data);
  // Clashes with "cdJoker" because names are compared without regard to case.
  EXPECT_THROW(w.addPicture("CDJOKER", data), std::invalid_argument);
  EXPECT_THROW(w.addDialog(18, data), std::invalid_argument);
  EXPECT_THROW(w.setVersion(data), std::invalid_argument);
  EXPECT_THROW(w.addPicture("", data), std::invalid_argument);
  EXPECT_THROW(w.addPicture(std::string(256, 'A'), data), std::invalid_argument);
  EXPECT_THROW(w.addPicture("cdCardBack1", {}), std::invalid_argument);
  // A new number is still taken, so the refusals before it leave the writer usable.
  EXPECT_NO_THROW(w.addDialog(19, data));
}

}  // namespace
}  // namespace dm::res
