// topboard.dll in the test host runtime: its dialog, its ten rows, its constants.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "platform/res/dialog_template.h"
#include "platform/res/resources.h"
#include "runtime_api/plugin_abi.h"
#include "runtime_api/plugin_loader.h"
#include "tests/common/host_runtime/loaded_module.h"
#include "tests/common/host_runtime/test_host_runtime.h"
#include "tests/common/top_ten_fixture.h"

namespace dm::test {
namespace {

using S = HostService;

// Members are built in the order they are declared: the temporary folder, then the module, then
// the entry points looked up in it. Moving `module_` below the function pointers would make them
// read a module that is not loaded yet.
class TopboardTest : public ::testing::Test {
 protected:
  // The reset runs after the module is loaded, so each test starts with an empty call record even
  // if loading made calls.
  TopboardTest() : module_(TOPBOARD_MODULE_PATH) { runtime().reset(); }

  static TestHostRuntime& runtime() { return TestHostRuntime::current(); }

  void writeTable(const TTopTenTable& table) { writeBytes("TOPBOARD.DAT", bytesOf(table)); }

  // The texts PLUGPROCESS gave controls 600 to 619, by control id.
  std::map<uint32_t, std::string> shownTexts() {
    // Earlier calls are cleared first, so the map holds only what this one run of PLUGPROCESS set.
    // If a control were set twice, the later text would win.
    runtime().clearCalls();
    EXPECT_EQ(PLUGPROCESS(1), 0);
    std::map<uint32_t, std::string> texts;
    for (const HostCall& call : runtime().callsOf(S::SetDialogText)) texts[call.value] = call.text;
    return texts;
  }

  InTempDir hostDir_;
  LoadedModule module_;
  PlugTypeFn PLUGTYPE = module_.entry<PlugTypeFn>("PLUGTYPE");
  PlugProcessFn PLUGPROCESS = module_.entry<PlugProcessFn>("PLUGPROCESS");
};

TEST_F(TopboardTest, PlugTypeNamesThePlugInAndLeavesTheBufferAlone) {
  // The text and its terminator fill all eight bytes, so a name written into the buffer would
  // show.
  char buffer[8] = "abcdefg";
  EXPECT_EQ(PLUGTYPE(1, buffer), 1);
  EXPECT_STREQ(buffer, "abcdefg");
  ASSERT_EQ(runtime().services(), std::vector<S>{S::SetPlugName});
  EXPECT_EQ(runtime().calls()[0].text, "Video Pokr Top 10");
}

TEST_F(TopboardTest, ProcessCreatesFillsAndShowsDialog18InOrder) {
  writeTable(tableOf({{"amy", 9}}));
  EXPECT_EQ(PLUGPROCESS(1), 0);
  const std::vector<HostCall>& calls = runtime().calls();
  // One call creates the dialog, one sets the title, twenty fill the rows and one shows it: 23 in
  // all.
  ASSERT_EQ(calls.size(), 23u);
  EXPECT_EQ(calls[0].service, S::CreateDialog);
  EXPECT_EQ(calls[0].value, 18u);
  // The address passed along with the dialog number must lie in the plug-in's own file, not in the
  // host's.
  EXPECT_EQ(objectFileOf(calls[0].address), module_.path());
  EXPECT_EQ(calls[1].service, S::SetTitle);
  EXPECT_EQ(calls[1].text, "Video Poker Top 10");
  // Each row sets its handle and then its score, so row n uses calls 2 + 2n and 3 + 2n. The last
  // row, n = 9, uses 20 and 21, just before the show call at 22.
  for (uint32_t n = 0; n < 10; ++n) {
    EXPECT_EQ(calls[2 + 2 * n].service, S::SetDialogText);
    EXPECT_EQ(calls[2 + 2 * n].value, 600 + n);
    EXPECT_EQ(calls[3 + 2 * n].value, 610 + n);
  }
  EXPECT_EQ(calls[2].text, "amy");
  EXPECT_EQ(calls[3].text, "9");
  EXPECT_EQ(calls[22].service, S::ShowDialog);
}

TEST_F(TopboardTest, NoDialogMeansNothingFilledOrShown) {
  // A zero result stands for a dialog that could not be created. PLUGPROCESS still returns 0, but
  // makes no further call.
  runtime().setCreateDialogResult(0);
  writeTable(tableOf({{"amy", 9}}));
  EXPECT_EQ(PLUGPROCESS(1), 0);
  EXPECT_EQ(runtime().services(), std::vector<S>{S::CreateDialog});
}

TEST_F(TopboardTest, FreshModuleWithoutAFileShowsTenFreePlaces) {
  const auto texts = shownTexts();
  ASSERT_EQ(texts.size(), 20u);
  for (uint32_t n = 0; n < 10; ++n) {
    EXPECT_EQ(texts.at(600 + n), "");
    EXPECT_EQ(texts.at(610 + n), "0");
  }
}

TEST_F(TopboardTest, ScoresAndHandlesAsTheFileHoldsThem) {
  // The scores cover a negative number, one beyond 16-bit signed range and the lowest 32-bit
  // value, so a narrower or unsigned reading would show.
  TTopTenTable table = tableOf({{"ABCDE", 2460}, {"neg", -1}, {"max", 65535}, {"min", INT32_MIN}});
  std::memcpy(table.entries[4].handleChars, "FIFTEENCHARSXYZ", 15);
  // The length byte claims more than the 15 characters stored. The text shown must stop at 15,
  // both for 200 and for 16, which is just one too many.
  table.entries[4].handleLength = 200;
  std::memcpy(table.entries[5].handleChars, "ABCDEFGHIJKLMNO", 15);
  table.entries[5].handleLength = 16;
  writeTable(table);
  const auto texts = shownTexts();
  EXPECT_EQ(texts.at(600), "ABCDE");
  EXPECT_EQ(texts.at(610), "2460");
  EXPECT_EQ(texts.at(611), "-1");
  EXPECT_EQ(texts.at(612), "65535");
  EXPECT_EQ(texts.at(613), "-2147483648");
  EXPECT_EQ(texts.at(604), "FIFTEENCHARSXYZ");
  EXPECT_EQ(texts.at(605), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(texts.at(619), "0");
}

TEST_F(TopboardTest, FileThatBecameUnreadableShowsTheLastGoodTable) {
  writeTable(tableOf({{"first", 100}}));
  // The result is not needed; this run makes the module read the good table, which it must then
  // remember.
  shownTexts();
  // These 659 bytes are not accepted as a table, so the rows read before stay on show. Removing
  // the file afterwards gives the same result.
  writeBytes("TOPBOARD.DAT", std::vector<uint8_t>(659, 0x33));
  auto texts = shownTexts();
  EXPECT_EQ(texts.at(600), "first");
  EXPECT_EQ(texts.at(610), "100");
  std::filesystem::remove("TOPBOARD.DAT");
  texts = shownTexts();
  EXPECT_EQ(texts.at(600), "first");
}

TEST_F(TopboardTest, StubsAnswerTheirConstantsAndCallNothing) {
  // The answer is 2 whatever the second argument is.
  EXPECT_EQ(module_.entry<PlugDialogFn>("PLUGDIALOG")(1, 0), 2);
  EXPECT_EQ(module_.entry<PlugDialogFn>("PLUGDIALOG")(1, 99), 2);
  EXPECT_EQ(module_.entry<TopboardMouseFn>("PLUGMOUSE")(1, 3, 4), 0);
  EXPECT_EQ(module_.entry<PlugUniqueFn>("PLUGUNIQUE")(1, 3, 4), 0);
  EXPECT_EQ(module_.entry<PlugButtonFn>("PLUGBUTTON")(1, 1), 0);
  EXPECT_EQ(module_.entry<PlugDataFn>("PLUGDATA")(1, 3, 4), 0);
  module_.entry<PlugDestroyFn>("PLUGDESTROY")(1);
  EXPECT_TRUE(runtime().calls().empty());
}

TEST_F(TopboardTest, ExportsExactlyItsEntryPoints) {
  std::set<std::string> expected;
  for (const ExportRow& e : TopboardEntryPoints::exports) expected.insert(e.name);
  // Comparing whole sets catches an export too many as well as one that is missing.
  EXPECT_EQ(definedDynamicSymbols(module_.path()), expected);
  // RTLD_NOLOAD gives a handle only if the module is already loaded, so the lookup is made in the
  // fixture's copy. It also adds a reference, which the `dlclose` below must give back or the
  // module would stay loaded after the test.
  void* handle = ::dlopen(module_.path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(TopboardEntryPoints::lookUp(handle).firstMissing(), nullptr);
  ::dlclose(handle);
}

// Dialog 18 as the module file carries it, checked against the layout table.
TEST(TopboardDialog, Template18HasTheTablesLayout) {
  using namespace dm::res;
  const res::Resources resources = fileResources(TOPBOARD_MODULE_PATH);
  const std::optional<DialogTemplate> dialog = decodeDialogTemplate(resources.dialog(18));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->rect, (DialogRect{141, 34, 145, 219}));
  EXPECT_EQ(dialog->className, "bordlg");
  EXPECT_EQ(dialog->caption, "Video Poker Top Ten");
  EXPECT_EQ(dialog->fontName, "MS Sans Serif");
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_EQ(dialog->style, uint32_t{dsPopup | dsVisible | dsCaption | dsSysMenu | dsModalFrame});

  const uint32_t child = dsChild | dsVisible;
  const uint32_t edit = child | dsBorder | dsTabStop | dsReadOnly;
  // The list is in template order, because the controls are compared by position.
  std::vector<DialogControl> expected = {
      {"BorShade", -1, {0, 188, 145, 3}, child | dsShadeLine, ""},
      {"BorBtn", 1, {54, 192, 37, 25}, child | dsTabStop | dsDefPushButton, ""},
  };
  // Rows are 14 units apart, so the last field starts at 19 + 126 = 145. The cast is needed
  // because the sum is an `int`, which braces do not narrow to `int16_t`.
  for (int16_t k = 0; k < 10; ++k) expected.push_back({"edit", 600 + k, {25, int16_t(19 + 14 * k), 57, 14}, edit, ""});
  for (int16_t k = 0; k < 10; ++k) expected.push_back({"edit", 610 + k, {83, int16_t(19 + 14 * k), 49, 14}, edit, ""});
  expected.push_back({"BorShade", -1, {8, 7, 132, 180}, child | dsShadeFrame, ""});
  expected.push_back({"static", -1, {28, 9, 52, 8}, child | dsCenter, "Handle"});
  expected.push_back({"static", -1, {92, 9, 25, 8}, child | dsCenter, "Score"});
  for (int16_t k = 0; k < 10; ++k) {
    expected.push_back({"static", -1, {13, int16_t(20 + 14 * k), 11, 14}, child | dsCenter, std::to_string(k + 1)});
  }
  // This stops the test on a count other than 35, so the loop cannot index past the end of the
  // shorter list.
  ASSERT_EQ(dialog->controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DialogControl& c = dialog->controls[i];
    EXPECT_EQ(c, expected[i]) << "control " << i << ": " << c.className << " " << c.id << " at " << c.rect.x << ","
                              << c.rect.y;
  }
}

}  // namespace
}  // namespace dm::test
