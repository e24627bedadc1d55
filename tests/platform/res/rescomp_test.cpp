// The resource compiler: what it builds from its inputs and how it refuses bad ones.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/res/dialog_template.h"
#include "platform/res/resources.h"
#include "tests/platform/res/test_files.h"
#include "tools/rescomp/resource_compiler.h"

namespace dm::rescomp {
namespace {

namespace fs = std::filesystem;

// Folder of the small BMP files, set by the build.
const std::string kArt = DM_RES_ART;

// Gives each test an empty folder of its own, named after the test, so tests do not see each
// other's files. It is cleared before the test as well as after, since a run that was cut short
// leaves its folder behind.
class Rescomp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() /
           ("rescomp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes an input file into the test's folder and returns its path, ready to be put into
  // ResourceInputs.
  std::string file(const std::string& name, const std::string& content) {
    const auto path = (dir_ / name).string();
    res::test::writeBytes(path, {content.begin(), content.end()});
    return path;
  }

  // Runs the real program; returns its exit status and fills `output` with stderr.
  int run(const std::string& arguments, std::string& output) {
    // popen captures standard output alone, so 2>&1 sends the error messages into the same pipe.
    // Anything printed on standard output ends up in the result too.
    const std::string command = std::string(DM_RESCOMP) + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[1024];
    // Text is appended to what the caller passed in, so a line longer than the buffer arrives
    // whole, in several pieces.
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
      output += buffer;
    }
    // The exit status comes from pclose, so it is called by hand here. release() gives up the pipe
    // first; otherwise the smart pointer would close it a second time.
    return WEXITSTATUS(pclose(pipe.release()));
  }

  fs::path dir_;
};

TEST_F(Rescomp, CompilesEveryKindIntoOneDirectory) {
  ResourceInputs inputs;
  inputs.bitmaps = {{"cdAceofSpades", kArt + "/ace.bmp"}, {"CdJoker", kArt + "/joker.bmp"}};
  inputs.dialogs = {{"18", DM_RES_DIALOG18}};
  inputs.version = file("v.ver", "FILEVERSION 1, 5, 0, 0\n");
  const auto bytes = compileResources(inputs);
  const auto r = res::Resources::view(bytes);
  // Names come back in upper case whatever their spelling in the inputs, and the lookup below
  // finds CDJOKER by "cdjoker".
  EXPECT_EQ(r.pictureNames(), (std::vector<std::string>{"CDACEOFSPADES", "CDJOKER"}));
  EXPECT_EQ(res::test::toVector(r.picture("cdjoker")), res::test::readBytes(kArt + "/joker.bmp"));
  std::string error;
  const auto text = res::test::readBytes(DM_RES_DIALOG18);
  EXPECT_EQ(res::decodeDialogTemplate(r.dialog(18)),
            res::parseDialogText(std::string(text.begin(), text.end()), error));
  EXPECT_FALSE(r.version().empty());
}

TEST_F(Rescomp, BadInputsAreNamedInTheError) {
  // The content is 37 bytes long, so it is the wrong signature and not a short file that gets it
  // refused.
  const auto notBmp = file("x.bmp", "GIF89a and more than twenty-six bytes");
  const auto badDialog = file("bad.dlg", "DIALOG 1, 2, 3, 4\nCONTROL \"\", 1\n");
  const auto badVersion = file("bad.ver", "FILEVERSION 1, 2\n");
  // The inputs are listed as bitmaps, dialogs, version. "a" and "A" clash because names are
  // compared without case, and 65536 is the first number above the 16-bit range.
  const struct {
    const char* what;
    ResourceInputs inputs;
    std::string error;
  } cases[] = {
      {"missing picture", {{{"A", kArt + "/none.bmp"}}, {}, {}}, "none.bmp: cannot be read"},
      {"not a BMP", {{{"A", notBmp}}, {}, {}}, "x.bmp: not a BMP file"},
      {"same name twice", {{{"a", kArt + "/ace.bmp"}, {"A", kArt + "/back.bmp"}}, {}, {}}, "A is given twice"},
      {"dialog number", {{}, {{"eighteen", DM_RES_DIALOG18}}, {}}, "dialog number 'eighteen'"},
      {"dialog number range", {{}, {{"65536", DM_RES_DIALOG18}}, {}}, "from 0 to 65535"},
      {"dialog text", {{}, {{"18", badDialog}}, {}}, "bad.dlg: line 2: CONTROL: expected ','"},
      {"version text", {{}, {}, badVersion}, "bad.ver: line 1: FILEVERSION: expected ','"},
  };
  for (const auto& c : cases) {
    try {
      compileResources(c.inputs);
      // Reached when compileResources did not throw. An exception of a type other than
      // CompileError is not caught here and fails the test by itself.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CompileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << " gave: " << e.what();
    }
  }
}

TEST_F(Rescomp, ProgramWritesTheDirectoryAndExitsZero) {
  // SetUp does not create "sub", so the program has to make the missing folder itself.
  const auto out = (dir_ / "sub" / "dir.bin").string();
  std::string output;
  EXPECT_EQ(run("--output " + out + " --bitmap cdCardBack5=" + kArt + "/back.bmp --dialog 18=" DM_RES_DIALOG18, output),
            0)
      << output;
  // Success is silent on both output streams.
  EXPECT_EQ(output, "");
  const auto bytes = res::test::readBytes(out);
  EXPECT_EQ(res::test::toVector(res::Resources::view(bytes).picture("CDCARDBACK5")),
            res::test::readBytes(kArt + "/back.bmp"));
}

TEST_F(Rescomp, ProgramRefusesBadCommandLinesWithOneLine) {
  const auto out = (dir_ / "dir.bin").string();
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"", "rescomp: no --output given"},
      {"--output", "rescomp: --output needs a value"},
      {"--output " + out + " --picture a=b", "rescomp: unknown option '--picture'"},
      {"--output " + out + " --help", "rescomp: unknown option '--help'"},
      {"--output " + out + " --bitmap noequals", "rescomp: --bitmap takes KEY=FILE"},
      {"--output " + out + " --bitmap A=" + kArt + "/none.bmp", "rescomp: " + kArt + "/none.bmp: cannot be read"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(run(c.arguments, output), 1) << c.arguments;
    // rfind with position 0 can match at the start alone, so this checks that the output begins
    // with the message.
    EXPECT_EQ(output.rfind(c.message, 0), 0u) << c.arguments << " gave: " << output;
    // The first newline must also be the last character, which means exactly one line. Empty
    // output would slip through, as both sides become npos, but the check above already fails for
    // it.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
    // A refused run must leave no output file, even when the command line is well formed and a
    // picture turns out to be missing.
    EXPECT_FALSE(fs::exists(out)) << c.arguments;
  }
}

}  // namespace
}  // namespace dm::rescomp
