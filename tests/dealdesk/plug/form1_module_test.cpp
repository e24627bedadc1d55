// The connection logic over the real game window in this program's own copy,
// where the module-wide ExitScore can be reached: a caller whose credits have
// outgrown the score field leaves through the real Exit box.
#include <gtest/gtest.h>

#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/game/hand_controller.h"
#include "dealdesk/plug/client_module.h"
#include "dealdesk/plug/form1_window.h"
#include "platform/res/resources.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"
#include "tests/dealdesk/plug/test_terminal.h"

namespace dm {
namespace {

using test::TestTerminal;

constexpr uint32_t kInst = 11;

TEST(Form1ModuleTest, ALeavingScoreAboveTheFieldSaturates) {
  ui::headless::use();
  snd::selectBackend(snd::BackendKind::Recording);
  setCardPictureStore(res::fileResources(DM_DEALDESK_DLL));
  const std::pair<int32_t, uint16_t> cases[] = {
      {70000, 65535}, {40000, 40000}, {65535, 65535}, {65536, 65535}};
  for (auto [credits, sent] : cases) {
    SCOPED_TRACE(testing::Message() << "credits " << credits);
    TestTerminal::instance().reset();
    ClientModule module(&createForm1Window);
    module.init(kInst);
    auto& game = *static_cast<ui::Form*>(TestTerminal::instance().instanceData(kInst));

    ui::headless::onModal([&, answered = false](ui::Form& box) mutable {
      if (answered) return;
      answered = true;
      // Exit has just taken the credits shown; no test plays its way past 65535,
      // so the score Exit took is raised to what such a caller would have.
      EXPECT_EQ(ExitScore, 200);
      ExitScore = credits;
      module.process(kInst);
      ui::headless::click(dynamic_cast<ui::MessageBox&>(box).okButton());
    });
    ui::headless::click(*game.findControl("btnQuit"));
    ui::headless::onModal({});
    module.process(kInst);

    const auto& sentMessages = TestTerminal::instance().sent();
    ASSERT_EQ(TestTerminal::instance().sentCodes(), (std::vector<uint16_t>{smScore, smClose}));
    EXPECT_EQ(sentMessages[0].score(), sent);
    EXPECT_EQ(sentMessages[0].bytes.size(), 45u);
    module.destroy(kInst);
  }
  TestTerminal::instance().reset();
}

}  // namespace
}  // namespace dm
