// Dialog 18 as topboard.dll carries it, shown by the terminal: every control
// where the template puts it in dialog units, the host's texts in the edits,
// and OK ending the dialog once.
#include <gtest/gtest.h>

#include "platform/res/resources.h"
#include "platform/ui/headless/headless.h"
#include "terminal/host_dialog.h"

namespace dm::term {
namespace {

class HostDialogTest : public ::testing::Test {
 protected:
  // Runs once before the first test of this class, as the headless backend must be chosen before a
  // form is built.
  static void SetUpTestSuite() { ui::headless::use(); }

  void SetUp() override {
    auto decoded = res::decodeDialogTemplate(res::fileResources(DM_TOPBOARD_DLL).dialog(18));
    // A fatal failure in SetUp keeps the test body from running, so the dereference below and the
    // tests themselves can count on a decoded template.
    ASSERT_TRUE(decoded) << "dialog 18 of " << DM_TOPBOARD_DLL;
    dialog = *decoded;
    // Ids 600 to 609 take the handles and 610 to 619 the scores, so k = 3 puts "player3" in 603
    // and "997" in 613.
    for (int k = 0; k < 10; ++k) {
      texts[600 + k] = "player" + std::to_string(k);
      texts[610 + k] = std::to_string(1000 - k);
    }
  }

  res::DialogTemplate dialog;
  std::map<std::int32_t, std::string> texts;
};

TEST_F(HostDialogTest, ControlsSitWhereTheTemplatePutsThemInDialogUnits) {
  HostDialog form(dialog, "Video Poker Top 10", texts);
  int baseX = 0, baseY = 0;
  // The base units come from the form's own font, so the expected pixels follow whatever font the
  // machine provides. A dialog unit is a quarter of baseX across and an eighth of baseY down: with
  // 8 and 16, 145 by 219 units would be 290 by 438 pixels.
  HostDialog::baseUnits(form.font(), baseX, baseY);
  ASSERT_GT(baseX, 2);
  ASSERT_GT(baseY, 8);
  const res::PixelRect size = res::toPixels({0, 0, 145, 219}, baseX, baseY);
  EXPECT_EQ(form.clientWidth(), size.width);
  EXPECT_EQ(form.clientHeight(), size.height);
  EXPECT_EQ(form.caption(), "Video Poker Top 10");

  for (const auto& c : dialog.controls) {
    // Controls with a negative id are skipped, as they are not looked up by id.
    if (c.id < 0) continue;
    ui::Control* item = form.item(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    const res::PixelRect r = res::toPixels(c.rect, baseX, baseY);
    EXPECT_EQ(item->left(), r.left) << c.id;
    EXPECT_EQ(item->top(), r.top) << c.id;
    EXPECT_EQ(item->width(), r.width) << c.id;
    EXPECT_EQ(item->height(), r.height) << c.id;
  }
  // Rows touch: each handle field starts where the one above ends.
  for (int k = 1; k < 10; ++k) {
    // For k = 1 this is field 600, whose bottom edge must be the top of 601.
    const ui::Control* above = form.item(599 + k);
    EXPECT_EQ(form.item(600 + k)->top(), above->top() + above->height()) << k;
  }
}

TEST_F(HostDialogTest, EditsHoldTheHostsTextsReadOnly) {
  HostDialog form(dialog, "", texts);
  EXPECT_EQ(form.caption(), "Video Poker Top Ten") << "without a title the template's caption";
  std::vector<std::int32_t> edits;
  for (std::int32_t id : form.itemIds()) {
    auto* edit = dynamic_cast<ui::Edit*>(form.item(id));
    if (!edit) continue;
    edits.push_back(id);
    EXPECT_TRUE(edit->readOnly()) << id;
    EXPECT_EQ(edit->text(), texts[id]) << id;
  }
  // Ten handles and ten scores; without this count the loop would pass even if it met no edit at
  // all.
  EXPECT_EQ(edits.size(), 20u);
  ASSERT_NE(form.okButton(), nullptr);
  EXPECT_TRUE(form.okButton()->isDefault());
  EXPECT_EQ(form.okButton()->caption(), "OK");
}

TEST_F(HostDialogTest, OkAndTheCloseCommandEachEndTheDialogOnce) {
  for (bool viaOk : {true, false}) {
    // A fresh form each round, because the first one is already closed.
    HostDialog form(dialog, "", texts);
    int done = 0;
    form.onDone = [&] { ++done; };
    form.show();
    if (viaOk) {
      ui::headless::click(*form.okButton());
    } else {
      ui::headless::requestClose(form);
    }
    EXPECT_EQ(done, 1) << viaOk;
    EXPECT_FALSE(form.visible()) << viaOk;
    form.close();
    EXPECT_EQ(done, 1) << "a second close is not a second answer";
  }
}

}  // namespace
}  // namespace dm::term
