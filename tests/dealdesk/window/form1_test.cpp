// The game window on the headless backend: its controls as the window
// description lays them out, what a player's clicks and keys do, and the
// controller's view carried out on the controls.
#include "dealdesk/window/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/project_version.h"
#include "dealdesk/controls/card_deck.h"
#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/game/connection_state.h"
#include "platform/res/resources.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "tests/dealdesk/window/paying_seed.h"
#include "tests/platform/sound/wave_file.h"

namespace dm {
namespace {

namespace headless = ui::headless;

// Shared fixture: opens the real form with a chosen seed and reads the state of its controls.
// Backends and card pictures are set up once per suite, before a form exists, while sound records
// and the modal handler are reset around each test so that nothing carries over.
class Form1Test : public ::testing::Test {
 protected:
  // Form1ScreenTest inherits this, so it runs again for that suite. The card pictures come from
  // the resources inside the module at DM_DEALDESK_DLL.
  static void SetUpTestSuite() {
    headless::use();
    snd::selectBackend(snd::BackendKind::Recording);
    setCardPictureStore(res::fileResources(DM_DEALDESK_DLL));
  }

  void SetUp() override { snd::clearRecorded(); }
  // Modal handlers capture locals of a test by reference, so one left installed would refer to
  // variables that are gone.
  void TearDown() override { headless::onModal({}); }

  // The caller owns the form. Opening it already records a sound, so tests that count plays clear
  // the record after this call.
  std::unique_ptr<TForm1> openForm(uint64_t seed = 1) {
    auto form = std::make_unique<TForm1>(fixedSeed(seed));
    form->show();
    return form;
  }

  // Goes by control number and reads the visible flag, not the pixels; showsMark() below looks at
  // the screen itself.
  static std::vector<bool> holdMarks(const TForm1& form) {
    return {form.Hold1->visible(), form.Hold2->visible(), form.Hold3->visible(), form.Hold4->visible(),
            form.Hold5->visible()};
  }

  static std::vector<int> tableCards(const TForm1& form) {
    return {form.CardDeck1->value(), form.CardDeck2->value(), form.CardDeck3->value(), form.CardDeck4->value(),
            form.CardDeck5->value()};
  }
};

// A width of -1 means that neither width nor height is compared.
struct Row {
  const char* name;
  int left, top, width, height;
  bool windowed;
};

TEST_F(Form1Test, EveryControlInTheWindowsOrderAndPlace) {
  // Rows are matched to the form's children by index, so a control that moves within the list
  // fails even when its coordinates are right. HoldButton5 comes before HoldButton4 here, and the
  // tab orders checked in the next test follow the same sequence.
  const Row rows[] = {
      {"Shape2", 8, 208, 473, 129, false},      {"CardDeck10", 328, 224, 71, 96, false},
      {"GraphicPanel1", 0, 0, 492, 145, false}, {"CardDeck1", 24, 8, 71, 96, false},
      {"CardDeck2", 116, 8, 71, 96, false},     {"CardDeck3", 208, 8, 71, 96, false},
      {"CardDeck4", 300, 8, 71, 96, false},     {"CardDeck5", 392, 8, 71, 96, false},
      {"Hold1", 32, 112, 49, 25, false},        {"Hold2", 128, 112, 49, 25, false},
      {"Hold3", 216, 112, 49, 25, false},       {"Hold4", 312, 112, 49, 25, false},
      {"Hold5", 408, 112, 49, 25, false},       {"Shape1", 205, 152, 101, 41, false},
      {"Pot", 213, 160, 84, 19, false},         {"Label1", 24, 216, -1, -1, false},
      {"Label2", 24, 240, -1, -1, false},       {"Label3", 24, 264, -1, -1, false},
      {"Label4", 24, 288, -1, -1, false},       {"Label5", 24, 312, -1, -1, false},
      {"Label6", 176, 224, -1, -1, false},      {"Label7", 176, 248, -1, -1, false},
      {"Label8", 176, 272, -1, -1, false},      {"Label9", 176, 296, -1, -1, false},
      {"CardDeck6", 344, 224, 71, 96, false},   {"SpeedButton1", 56, 159, 25, 25, false},
      {"CardDeck7", 360, 224, 71, 96, false},   {"CardDeck8", 376, 224, 71, 96, false},
      {"CardDeck9", 392, 224, 71, 96, false},   {"DealOrDraw", 96, 152, 97, 41, true},
      {"HoldButton1", 7, 108, 26, 25, true},    {"HoldButton2", 107, 108, 26, 25, true},
      {"HoldButton3", 191, 108, 26, 25, true},  {"HoldButton5", 383, 108, 26, 25, true},
      {"HoldButton4", 283, 108, 26, 25, true},  {"SoundButton", 14, 155, 35, 33, true},
      {"btnQuit", 424, 155, 65, 33, true},      {"ColorButton1", 320, 152, 97, 41, true},
  };
  auto form = openForm();
  const auto& children = form->children();
  // Fatal, because the loop uses one index for both lists.
  ASSERT_EQ(children.size(), std::size(rows));
  for (size_t i = 0; i < children.size(); ++i) {
    const Row& row = rows[i];
    const ui::Control& control = *children[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(control.name(), row.name);
    EXPECT_EQ(control.left(), row.left);
    EXPECT_EQ(control.top(), row.top);
    // The pay table labels size themselves to their captions and are measured with a tolerance in
    // PayTableLabelsTakeTheSizeOfTheirCaptions.
    if (row.width >= 0) {
      EXPECT_EQ(control.width(), row.width);
      EXPECT_EQ(control.height(), row.height);
    }
    EXPECT_EQ(control.isWindowed(), row.windowed);
  }
}

TEST_F(Form1Test, EveryControlsSettings) {
  auto form = openForm();
  // A default-constructed Font stands for the expected font of the form and of the band.
  const gfx::Font systemFont{};
  const gfx::Font hold{"Arial", gfx::FontStyle::Bold, 16, gfx::clRed};
  const gfx::Font payTable{"Arial", gfx::FontStyle::Bold, 13, gfx::clRed};
  const gfx::Font lamp{std::string(gfx::systemFontName), gfx::FontStyle::Bold, 13, gfx::clRed};
  EXPECT_TRUE(form->font() == systemFont);
  EXPECT_EQ(form->color(), gfx::clBtnFace);

  for (auto [shape, type] :
       {std::pair{form->Shape2, ui::ShapeType::stRectangle}, std::pair{form->Shape1, ui::ShapeType::stRoundRect}}) {
    EXPECT_EQ(shape->shape(), type);
    EXPECT_EQ(shape->brushColor(), gfx::clBlack);
  }

  const TGraphicPanel& band = *form->GraphicPanel1;
  EXPECT_EQ(band.align(), ui::Align::alTop);
  EXPECT_EQ(band.color(), gfx::clBlack);
  EXPECT_EQ(band.bevelOuter(), TPanelBevel::bvLowered);
  EXPECT_EQ(band.bevelInner(), TPanelBevel::bvLowered);
  EXPECT_EQ(band.alignment(), ui::Alignment::taCenter);
  EXPECT_TRUE(band.font() == systemFont);

  // The font member refers to the locals above, which have to outlive the rows.
  struct LabelRow {
    ui::Label* label;
    const gfx::Font& font;
    bool autoSize, transparent, shown;
    ui::Alignment alignment;
  };
  // Pot is the one transparent label in the list, so the background colour check below passes over
  // it. The Hold marks start hidden, and the pay table lines are the ones that size themselves.
  std::vector<LabelRow> labels = {{form->Pot, hold, false, true, true, ui::Alignment::taCenter}};
  for (ui::Label* mark : {form->Hold1, form->Hold2, form->Hold3, form->Hold4, form->Hold5}) {
    labels.push_back({mark, hold, false, false, false, ui::Alignment::taCenter});
  }
  for (ui::Label* line : {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5, form->Label6,
                          form->Label7, form->Label8, form->Label9}) {
    labels.push_back({line, payTable, true, false, true, ui::Alignment::taLeftJustify});
  }
  for (const LabelRow& row : labels) {
    SCOPED_TRACE(row.label->name());
    EXPECT_TRUE(row.label->font() == row.font);
    EXPECT_EQ(row.label->autoSize(), row.autoSize);
    EXPECT_EQ(row.label->transparent(), row.transparent);
    EXPECT_EQ(row.label->alignment(), row.alignment);
    EXPECT_EQ(row.label->visible(), row.shown);
    if (!row.transparent) {
      EXPECT_EQ(row.label->color(), gfx::clBlack);
    }
  }
  EXPECT_EQ(form->Hold3->caption(), "Hold");

  for (TColorButton* lampButton : {form->DealOrDraw, form->ColorButton1}) {
    SCOPED_TRACE(lampButton->name());
    EXPECT_FALSE(lampButton->value());
    EXPECT_EQ(lampButton->color(), gfx::clBlack);
    EXPECT_EQ(lampButton->lightColor(), gfx::clBtnHighlight);
    EXPECT_EQ(lampButton->shadowColor(), gfx::clBtnShadow);
    EXPECT_FALSE(lampButton->lightOn());
    EXPECT_FALSE(lampButton->lightOff());
    EXPECT_EQ(lampButton->style(), TToggleStyle::Normal);
    EXPECT_EQ(lampButton->groupIndex(), 0);
    EXPECT_EQ(lampButton->ALign(), TAlignStyle::Center);
    EXPECT_TRUE(lampButton->font() == lamp);
  }
  EXPECT_EQ(form->ColorButton1->caption(), "Top Ten");

  EXPECT_EQ(form->SpeedButton1->caption(), "");
  EXPECT_EQ(form->SpeedButton1->numGlyphs(), 2);
  EXPECT_EQ(form->SoundButton->caption(), "");
  EXPECT_EQ(form->SoundButton->numGlyphs(), 2);
  EXPECT_EQ(form->btnQuit->caption(), "Exit");
  EXPECT_EQ(form->btnQuit->glyph().height(), 18);
  EXPECT_EQ(form->btnQuit->numGlyphs(), 2);

  // Tab order and tab stop are separate settings: the five hold buttons have places 1 to 5 here,
  // yet are checked below not to be tab stops.
  const std::pair<ui::WinControl*, int> tabOrders[] = {
      {form->DealOrDraw, 0},  {form->HoldButton1, 1}, {form->HoldButton2, 2},
      {form->HoldButton3, 3}, {form->HoldButton5, 4}, {form->HoldButton4, 5},
      {form->SoundButton, 6}, {form->btnQuit, 7},     {form->ColorButton1, 8}};
  for (auto [control, order] : tabOrders) {
    SCOPED_TRACE(control->name());
    EXPECT_EQ(control->tabOrder(), order);
  }
  for (ui::Button* button :
       {form->HoldButton1, form->HoldButton2, form->HoldButton3, form->HoldButton4, form->HoldButton5}) {
    EXPECT_FALSE(button->tabStop());
    EXPECT_EQ(button->caption(), "");
  }
}

TEST_F(Form1Test, PayTableLabelsTakeTheSizeOfTheirCaptions) {
  const std::pair<const char*, int> widths[] = {{"Label1", 122}, {"Label2", 121}, {"Label3", 122},
                                                {"Label4", 124}, {"Label5", 123}, {"Label6", 127},
                                                {"Label7", 123}, {"Label8", 123}, {"Label9", 124}};
  auto form = openForm();
  for (auto [name, width] : widths) {
    SCOPED_TRACE(name);
    // A cast to a reference throws if the control is not a label, which fails the test instead of
    // reading a wrong type.
    auto& label = dynamic_cast<ui::Label&>(*form->findControl(name));
    // Text measurement may differ by a few pixels, so Label1 passes with a width from 119 to 125.
    EXPECT_NEAR(label.width(), width, 3);
    EXPECT_NEAR(label.height(), 16, 2);
    EXPECT_EQ(label.font().name, "Arial");
    EXPECT_EQ(label.font().style, gfx::FontStyle::Bold);
    EXPECT_EQ(label.font().height, 13);
  }
  // The run of spaces belongs to the caption, and so to the width measured for it above.
  EXPECT_EQ(form->Label6->caption(), "Straight              120");
}

TEST_F(Form1Test, TheWindowAsItOpens) {
  auto form = openForm();
  EXPECT_EQ(form->caption(), "Drawmaster");
  EXPECT_EQ(form->clientWidth(), 492);
  EXPECT_EQ(form->clientHeight(), 351);
  EXPECT_EQ(form->borderStyle(), ui::BorderStyle::bsSingle);
  EXPECT_EQ(form->borderIcons(), ui::BorderIcons::none);
  EXPECT_EQ(form->position(), ui::Position::poScreenCenter);
  EXPECT_EQ(form->icon().width(), 32);
  EXPECT_EQ(form->icon().height(), 32);
  // Centred by integer division: a screen 1024 wide would put the left edge at (1024 - 492) / 2 =
  // 266.
  EXPECT_EQ(form->left(), (ui::app().screenWidth() - 492) / 2);

  // 58 is the value of a card back, so the table starts with five cards face down.
  EXPECT_EQ(tableCards(*form), (std::vector<int>{58, 58, 58, 58, 58}));
  EXPECT_EQ(holdMarks(*form), std::vector<bool>(5, false));
  for (ui::Button* button :
       {form->HoldButton1, form->HoldButton2, form->HoldButton3, form->HoldButton4, form->HoldButton5}) {
    EXPECT_FALSE(button->visible());
    EXPECT_FALSE(button->enabled());
  }
  EXPECT_EQ(form->DealOrDraw->caption(), "DEAL");
  EXPECT_EQ(form->DealOrDraw->lines(), std::vector<std::string>{"DEAL"});
  EXPECT_EQ(form->ColorButton1->lines(), std::vector<std::string>{"Top Ten"});
  EXPECT_EQ(form->Pot->caption(), "200");
  EXPECT_EQ(form->GraphicPanel1->caption(), "");
  // Listed from left to right on the screen, where CardDeck10 lies first. Value 23 is rank (23 -
  // 1) % 13 + 1 = 10 of hearts and 14 is the ace, so the fan shows ten to ace of hearts.
  EXPECT_EQ((std::vector<int>{form->CardDeck10->value(), form->CardDeck6->value(), form->CardDeck7->value(),
                              form->CardDeck8->value(), form->CardDeck9->value()}),
            (std::vector<int>{23, 24, 25, 26, 14}));
  EXPECT_TRUE(form->Timer1->enabled());
  EXPECT_EQ(form->Timer1->interval(), 1000);
  EXPECT_EQ(form->ConnectionState, 0);
  // Fatal if nothing was recorded, as the next line reads the first entry.
  ASSERT_FALSE(snd::recorded().empty());
  EXPECT_EQ(snd::recorded()[0].name, "cpvp6.wav");
}

TEST_F(Form1Test, TabMovesOnlyBetweenSoundAndExit) {
  auto form = openForm();
  // DealOrDraw and ColorButton1 have tab order numbers 0 and 8 but are absent from the stops, so
  // Tab passes them by.
  EXPECT_EQ(form->tabStops(), (std::vector<ui::WinControl*>{form->SoundButton, form->btnQuit}));
  form->SoundButton->setFocus();
  headless::key(*form, ui::Key::Tab);
  EXPECT_EQ(form->activeControl(), form->btnQuit);
  headless::key(*form, ui::Key::Tab);
  EXPECT_EQ(form->activeControl(), form->SoundButton);
  // Going backwards from the first stop has to wrap round to the last one.
  headless::key(*form, ui::Key::Tab, ui::Modifiers::shift);
  EXPECT_EQ(form->activeControl(), form->btnQuit);
}

TEST_F(Form1Test, ClickingATableCardBetweenDealAndDrawTogglesItsHold) {
  auto form = openForm();
  headless::click(*form, {60, 50});  // before the deal: nothing at all
  EXPECT_EQ(holdMarks(*form), std::vector<bool>(5, false));
  headless::click(*form->DealOrDraw);
  // Focus is moved away first; otherwise the check that a card click brings it back to DealOrDraw
  // would prove nothing.
  form->SoundButton->setFocus();

  snd::clearRecorded();
  headless::click(*form, {150, 50});  // CardDeck2
  EXPECT_EQ(holdMarks(*form), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(form->activeControl(), form->DealOrDraw);
  // One click makes exactly one sound, cpvp3.wav when the card is held and cpvp4.wav when it is
  // released.
  ASSERT_EQ(snd::recorded().size(), 1u);
  EXPECT_EQ(snd::recorded()[0].name, "cpvp3.wav");

  headless::click(*form, {150, 50});
  EXPECT_EQ(holdMarks(*form), std::vector<bool>(5, false));
  EXPECT_EQ(snd::recorded().back().name, "cpvp4.wav");
}

TEST_F(Form1Test, KeysPlayAWholeHandWhereverTheFocusIs) {
  auto form = openForm();
  headless::type(*form, "3");  // before the deal: nothing at all
  EXPECT_EQ(holdMarks(*form), std::vector<bool>(5, false));
  headless::type(*form, "d");
  EXPECT_EQ(form->DealOrDraw->caption(), "Draw");
  // The deal takes a bet of 10 from the opening 200.
  EXPECT_EQ(form->Pot->caption(), "190");
  // With the focus on another button, the digits and the D that follow must still reach the game.
  form->SoundButton->setFocus();
  headless::type(*form, "13");
  EXPECT_EQ(holdMarks(*form), (std::vector<bool>{true, false, true, false, false}));
  headless::type(*form, "3");
  EXPECT_EQ(holdMarks(*form), (std::vector<bool>{true, false, false, false, false}));
  // Taken after the holds are settled, when position 1 alone is held, so the draw has to replace
  // the other four.
  const std::vector<int> dealt = tableCards(*form);
  headless::type(*form, "D");
  const std::vector<int> drawn = tableCards(*form);
  // The caption reads DEAL in capitals until the first deal, then Draw, and Deal once the hand is
  // over.
  EXPECT_EQ(form->DealOrDraw->caption(), "Deal");
  EXPECT_EQ(drawn[0], dealt[0]) << "the held card stays";
  for (int i = 1; i < 5; ++i) EXPECT_NE(drawn[i], dealt[i]) << "position " << i + 1 << " was drawn anew";
}

TEST_F(Form1Test, PlayKeysWithCtrlOrAltAndOtherLettersDoNothing) {
  auto form = openForm();
  headless::key(*form, ui::Key::Character, ui::Modifiers::ctrl, U'd');
  headless::key(*form, ui::Key::Character, ui::Modifiers::alt, U'd');
  // 6 and 0 are the digits just outside the hold positions 1 to 5.
  headless::type(*form, "x60");
  // The capitals show that no hand has been started, since a finished one would leave Deal.
  EXPECT_EQ(form->DealOrDraw->caption(), "DEAL");
  EXPECT_EQ(form->Pot->caption(), "200");
}

TEST_F(Form1Test, ClicksOffTheTableCardsChangeNothing) {
  auto form = openForm();
  headless::click(*form->DealOrDraw);
  const std::vector<int> cards = tableCards(*form);
  snd::clearRecorded();
  // The clicks come after the deal, when a click on a table card would toggle its hold. The last
  // spot, x = 200, lies between CardDeck2, which ends before 187, and CardDeck3, which starts at
  // 208.
  const ui::Point spots[] = {
      {50, 120},   // Hold1's place (hidden)
      {335, 270},  // the fan's 10 of Hearts
      {430, 270},  // the fan's Ace
      {60, 220},   // the pay table
      {255, 168},  // the credits
      {200, 60},   // the black band between two cards
  };
  for (ui::Point spot : spots) {
    headless::click(*form, spot);
  }
  EXPECT_EQ(holdMarks(*form), std::vector<bool>(5, false));
  EXPECT_EQ(tableCards(*form), cards);
  EXPECT_EQ(form->Pot->caption(), "190");
  EXPECT_TRUE(snd::recorded().empty());
}

TEST_F(Form1Test, TheHiddenHoldButtonsToggleThePositionOfTheirLastDigit) {
  auto form = openForm();
  headless::click(*form->DealOrDraw);
  form->HoldButton4->click();
  // The handler of the first button is called with HoldButton5 as its sender and has to hold
  // position 5, so the position comes from the sender and not from the handler's name.
  form->HoldButton1Click(*form->HoldButton5);
  EXPECT_EQ(holdMarks(*form), (std::vector<bool>{false, false, false, true, true}));
  EXPECT_TRUE(form->HoldButton4->enabled()) << "enabled during the draw phase";
  EXPECT_FALSE(form->HoldButton4->visible());
}

TEST_F(Form1Test, ASoundToggleLeavesTheFocusOnDealOrDraw) {
  auto form = openForm();
  // Exit gets the focus first, so that the move to DealOrDraw can be observed.
  form->btnQuit->setFocus();
  headless::click(*form->SoundButton);
  EXPECT_EQ(form->activeControl(), form->DealOrDraw);
  EXPECT_FALSE(form->Controller().SoundOn());
}

TEST_F(Form1Test, HoldMarksShowOnTheScreenWhenToggled) {
  auto form = openForm();
  headless::click(*form->DealOrDraw);
  auto redPixels = [&] {
    int red = 0;
    // The bounds are the rectangle of Hold2: left 128, width 49, top 112, height 25. The cards end
    // above row 104, so red pips cannot be counted by mistake.
    for (int y = 112; y < 137; ++y) {
      for (int x = 128; x < 177; ++x) red += headless::pixel(*form, x, y) == gfx::clRed;
    }
    return red;
  };
  EXPECT_EQ(redPixels(), 0);
  headless::click(*form->CardDeck2);
  EXPECT_GT(redPixels(), 40) << "the Hold mark is drawn before the next event";
}

TEST_F(Form1Test, APayingHandIsCountedUpAndFlashes) {
  const uint64_t seed = test::seedOfAPayingHand();
  // The test takes seed 0 to mean that no paying hand was found.
  ASSERT_NE(seed, 0u);
  auto form = openForm(seed);
  headless::click(*form->DealOrDraw);
  // The second press draws with nothing held; the seed is chosen so that the resulting hand pays.
  headless::click(*form->DealOrDraw);
  const std::vector<int> hand = tableCards(*form);
  ASSERT_TRUE(form->Controller().Counting());
  EXPECT_EQ(form->Timer1->interval(), 200);
  EXPECT_EQ(form->DealOrDraw->caption(), "Deal");

  // The first step came at once; one step of 20 every 200 ms until the end step.
  int credits = std::stoi(form->Pot->caption());
  // The opening 200 less the bet of 10, plus the first counting step.
  EXPECT_EQ(credits, 190 + 20);
  // There is no limit on the steps, so the loop depends on the controller bringing PendingWin down
  // to zero.
  while (form->Controller().PendingWin() > 0) {
    headless::advance(200);
    EXPECT_EQ(std::stoi(form->Pot->caption()), credits + 20);
    credits += 20;
  }
  headless::advance(200);  // the end step
  EXPECT_FALSE(form->Controller().Counting());
  EXPECT_EQ(form->Timer1->interval(), 1000);

  // From then on the five cards show back and face by turns, once a second.
  std::vector<std::vector<int>> shown;
  for (int i = 0; i < 4; ++i) {
    headless::advance(1000);
    shown.push_back(tableCards(*form));
  }
  // Four ticks show two full turns: the first and third views must match, and so must the second
  // and fourth. Either the backs or the hand may come first, so both orders are accepted.
  const std::vector<int> backs(5, 58);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(shown[0], shown[2]);
  EXPECT_EQ(shown[1], shown[3]);
  EXPECT_TRUE((shown[0] == backs && shown[1] == hand) || (shown[0] == hand && shown[1] == backs));
}

TEST_F(Form1Test, TheCloseRequestHidesTheWindowAndAsksToEndTheGame) {
  auto form = openForm();
  form->close();
  // Closing hides the form and leaves the object alive, which is why it can be shown again below.
  EXPECT_FALSE(form->visible());
  EXPECT_EQ(form->ConnectionState, csClosePending);
  // Made visible once more so that a close request from outside the form can be seen to hide it
  // too.
  form->show();
  headless::requestClose(*form);
  EXPECT_FALSE(form->visible());
}

TEST_F(Form1Test, TimerTicksGoOnWhileTheExitBoxIsOpen) {
  const uint64_t seed = test::seedOfAPayingHand();
  auto form = openForm(seed);
  headless::click(*form->DealOrDraw);
  headless::click(*form->DealOrDraw);
  // Read while the win is still being counted up, so the timer has something left to add during
  // the box.
  const int atExit = std::stoi(form->Pot->caption());
  std::string inBox;
  bool refused = false;
  bool answered = false;
  // Runs inside the click on btnQuit, while the exit box is open. The answered flag lets it act on
  // the first box and ignore later calls.
  headless::onModal([&](ui::Form& box) {
    if (answered) return;
    answered = true;
    // One counting step is due after 200 ms, so the credits must rise by 20 although a modal box
    // is up.
    headless::advance(200);
    inBox = form->Pot->caption();
    headless::click(*form->DealOrDraw);  // refused while the box is up
    // Had the click gone through, a new hand would have been dealt and the caption would read
    // Draw.
    refused = form->DealOrDraw->caption() == "Deal";
    headless::requestClose(box);
  });
  headless::click(*form->btnQuit);
  // The score is the one at the moment Exit was pressed, without the 20 added while the box was
  // open.
  EXPECT_EQ(ExitScore, atExit);
  EXPECT_EQ(form->ConnectionState, csScorePending);
  EXPECT_EQ(std::stoi(inBox), atExit + 20);
  EXPECT_TRUE(refused);
}

// What a player sees, read back from the screen: the five card faces and the five
// Hold marks, left to right, against the controller's hand and holds.
class Form1ScreenTest : public Form1Test {
 protected:
  void TearDown() override {
    // One test of this suite loads real wave files, which must not give lengths to the plays of
    // later tests. The base version is called explicitly because this override replaces it.
    snd::setSounds({});
    Form1Test::TearDown();
  }

  // The table cards and the Hold marks in screen order, left to right.
  static std::vector<const ui::Control*> leftToRight(std::vector<const ui::Control*> controls) {
    // Sorting by the left edge makes index 0 the leftmost control whatever its name, so results
    // can be compared with the controller's positions.
    std::sort(controls.begin(), controls.end(),
              [](const ui::Control* a, const ui::Control* b) { return a->left() < b->left(); });
    return controls;
  }
  static std::vector<const ui::Control*> cardsOnScreen(const TForm1& form) {
    return leftToRight({form.CardDeck1, form.CardDeck2, form.CardDeck3, form.CardDeck4, form.CardDeck5});
  }
  static std::vector<const ui::Control*> marksOnScreen(const TForm1& form) {
    return leftToRight({form.Hold1, form.Hold2, form.Hold3, form.Hold4, form.Hold5});
  }

  // Whether the window shows the picture of `value` where `card` lies; the four
  // cut corners take the band's colour and are left out.
  static bool showsCard(const TForm1& form, const ui::Control& card, TCardValue value) {
    const gfx::Picture& picture = cardPicture(CardPictureName(value));
    // A value without a picture counts as not shown, since the loops below would otherwise compare
    // nothing and report success.
    if (picture.empty()) return false;
    // The margin of 3 pixels leaves columns 3 to 67 and rows 3 to 92 of a 71 by 96 card, clear of
    // the corners.
    for (int y = 3; y < picture.height() - 3; ++y) {
      for (int x = 3; x < picture.width() - 3; ++x) {
        if (headless::pixel(form, card.left() + x, card.top() + y) != picture.colorAt(x, y)) return false;
      }
    }
    return true;
  }

  // Whether the Hold mark at `mark` is on the screen: its red text is drawn.
  static bool showsMark(const TForm1& form, const ui::Control& mark) {
    int red = 0;
    for (int y = mark.top(); y < mark.top() + mark.height(); ++y) {
      for (int x = mark.left(); x < mark.left() + mark.width(); ++x) red += headless::pixel(form, x, y) == gfx::clRed;
    }
    // A threshold instead of a test for one red pixel asks for a good part of the text to be
    // drawn.
    return red > 40;
  }
};

TEST_F(Form1ScreenTest, EachCardOnTheScreenIsTheControllersCardAtThatPosition) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto form = openForm(seed);
    for (int press = 0; press < 2; ++press) {  // the deal, then the draw
      headless::click(*form->DealOrDraw);
      const THand& hand = form->Controller().Hand();
      // Sorted by screen place, so index p is the card at position p + 1 and is compared with
      // entry p of the controller's hand.
      const auto cards = cardsOnScreen(*form);
      for (int p = 0; p < kHandSize; ++p) {
        EXPECT_TRUE(showsCard(*form, *cards[p], hand[p])) << "position " << p + 1 << " after press " << press;
      }
    }
  }
}

TEST_F(Form1ScreenTest, TogglingAHoldShowsExactlyThatPositionsMarkAtOnce) {
  for (int position = 1; position <= kHandSize; ++position) {
    SCOPED_TRACE("position " + std::to_string(position));
    // A fresh form for each position, so a mark left over from the round before cannot hide a
    // wrong one.
    auto form = openForm();
    headless::click(*form->DealOrDraw);
    // Straight into the handler, with no event loop after it to paint: what is
    // on the screen now is what the handler itself presented.
    form->HoldButton1Click(*form->findControl("HoldButton" + std::to_string(position)));
    const auto marks = marksOnScreen(*form);
    for (int p = 0; p < kHandSize; ++p) {
      const bool held = p + 1 == position;
      EXPECT_EQ(form->Controller().Held()[p], held) << "controller, position " << p + 1;
      EXPECT_EQ(showsMark(*form, *marks[p]), held) << "screen, position " << p + 1;
    }
  }
}

// The deal and the draw put their cards down one by one, each with a click sound
// that is waited for: on the UI clock each starts when the one before has ended.
TEST_F(Form1ScreenTest, EachCardOfTheDealWaitsForItsSound) {
  // Real wave files give the recorded plays a length; the start and end times checked below depend
  // on it.
  snd::setSounds(snd::test::wavesIn(DM_SOUNDS_DIR));
  auto form = openForm();
  snd::clearRecorded();
  // Read after opening, so the first card's sound is expected to start at exactly this time.
  const ui::Millis before = ui::app().now();
  headless::click(*form->DealOrDraw);
  std::vector<snd::PlayRecord> plays = snd::recorded();
  // The press's own click goes unwaited and is cut off by the first card's.
  ASSERT_EQ(plays.size(), static_cast<std::size_t>(kHandSize + 1));
  EXPECT_EQ(plays[0].wait, snd::Wait::No);
  EXPECT_TRUE(plays[0].cutOff);
  // With the click of the press removed, five records remain, one for each card.
  plays.erase(plays.begin());
  ui::Millis expectedStart = before;
  for (const snd::PlayRecord& play : plays) {
    SCOPED_TRACE(play.name + " at " + std::to_string(play.startMs));
    EXPECT_EQ(play.wait, snd::Wait::Yes);
    ASSERT_TRUE(play.found);
    ASSERT_GT(play.lengthMs, 0);
    // The end of one play is the expected start of the next: from time 0, with lengths of 80 and
    // 80, the cards would start at 0 and 80 and the clock would then stand at 160.
    EXPECT_EQ(play.startMs, expectedStart);
    EXPECT_EQ(play.endMs, play.startMs + play.lengthMs) << "played to its end";
    expectedStart = play.endMs;
  }
  EXPECT_EQ(ui::app().now(), expectedStart) << "the deal took the five sounds' time";
}

// Used both for what a box showed and for what a case expects, so the two can be compared field by
// field.
struct ShownBox {
  std::string caption;
  ui::MessageKind kind;
  std::string text;
  bool pictureOnScreen;
};

// Every box the window opens, as it appears: its caption, its kind and its
// picture read back from the screen, its text; each is answered with OK.
std::vector<ShownBox> watchBoxes(std::function<void()> action) {
  std::vector<ShownBox> shown;
  headless::onModal([&shown](ui::Form& modal) {
    // The cast throws if the window opens a modal form other than a message box.
    auto& box = dynamic_cast<ui::MessageBox&>(modal);
    const gfx::Rect p = box.pictureRect();
    // Compares a pixel 16 in from the picture's corner with one near the box's own corner, taken
    // as background. Equal colours mean that no picture was painted there.
    const bool drawn = !p.empty() && headless::pixel(box, p.left + 16, p.top + 16) != headless::pixel(box, 2, 2);
    // Caption and text are copied, as the box may be gone by the time the caller looks at them.
    shown.push_back({std::string(box.caption()), box.kind(), std::string(box.text()), drawn});
    // Without an answer the box would stay open and the action would not return.
    headless::click(box.okButton());
  });
  action();
  // The handler refers to the local vector, so it is removed before that goes out of scope.
  headless::onModal({});
  return shown;
}

TEST_F(Form1ScreenTest, EveryBoxOfTheWindowAsThePlayerSeesIt) {
  auto form = openForm();
  struct Case {
    const char* what;
    std::function<void()> action;
    ShownBox expected;
  };
  // The cases run in this order on one form, so each starts from the state the one before left.
  // The last one uses up the credits.
  const Case cases[] = {
      {"Exit",
       [&] { headless::click(*form->btnQuit); },
       {"Information", ui::MessageKind::Information, "Exiting ... Adds your name to High Score List. ", true}},
      {"About",
       [&] { headless::click(*form->SpeedButton1); },
       {"Information", ui::MessageKind::Information,
        "Drawmaster " DM_PROJECT_VERSION
        " - five-card draw video poker by Brightlane. Click a card to hold it, then press Draw.",
        true}},
      {"no money left",
       [&] {
         // Deal and draw until the credits are gone; the press after that asks for money.
         const THandController& game = form->Controller();
         // Zero credits are not enough: a win may still be waiting to be added, or the hand may
         // still need its draw, and a further press would then not ask for money.
         auto broke = [&] { return game.Credits() == 0 && game.PendingWin() == 0 && game.Phase() == AwaitingDeal; };
         // At 10 a deal the opening 200 lasts 20 hands without a win, or 40 presses; wins prolong
         // it. The limit ends the loop even if the credits never run out.
         for (int press = 0; press < 4000 && !broke(); ++press) headless::click(*form->DealOrDraw);
         // A failed assertion leaves just this lambda; the caller then finds no box and stops at
         // its own size check.
         ASSERT_TRUE(broke());
         headless::click(*form->DealOrDraw);
       },
       {"Warning", ui::MessageKind::Warning, "Sorry, You have no money left to bet!", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ShownBox> shown = watchBoxes(c.action);
    // One box for the whole action, so the presses that spend the credits must not open any
    // either.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, c.expected.caption);
    EXPECT_EQ(shown[0].kind, c.expected.kind);
    EXPECT_EQ(shown[0].text, c.expected.text);
    EXPECT_TRUE(shown[0].pictureOnScreen);
  }
}

// The band as the window itself draws it: the table cards' cut corners take the
// band's black, and the Ace on top of the fan cuts its corners against the King
// beneath it, also where they lie over the felt.
TEST_F(Form1ScreenTest, TableCardsOnTheBandGetBlackCorners) {
  auto form = openForm();
  // Lets outstanding paints run before pixels are read.
  ui::app().processPending();
  for (const ui::Control* card : cardsOnScreen(*form)) {
    SCOPED_TRACE(card->name());
    // 70 and 95 are the last column and row of a 71 by 96 card.
    for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {70, 0}, {70, 95}, {0, 95}}}) {
      EXPECT_EQ(headless::pixel(*form, card->left() + x, card->top() + y), gfx::clBlack) << x << "," << y;
    }
    // No hand has been dealt, so the picture compared here is the back.
    EXPECT_TRUE(showsCard(*form, *card, dynamic_cast<const TCardDeck&>(*card).value())) << "inside, its picture";
  }
}

TEST_F(Form1ScreenTest, TheFansTopCardCutsItsCornersAgainstTheCardBeneath) {
  auto form = openForm();
  ui::app().processPending();
  const gfx::Picture& beneath = cardPicture(CardPictureName(form->CardDeck8->value()));
  ASSERT_FALSE(beneath.empty());
  // The Ace starts at 392 and the King at 376, so the Ace's top left corner lies over column 16 in
  // the King's top row, and that colour is the one expected.
  const gfx::TColor corner = beneath.colorAt(form->CardDeck9->left() - form->CardDeck8->left(), 0);
  const ui::Control& top = *form->CardDeck9;
  // Three pixels at the top left corner and three at the bottom right. The latter lie to the right
  // of the King, which ends before 447, and still have to take the King's colour.
  for (auto [x, y] : std::array<std::pair<int, int>, 6>{{{0, 0}, {1, 0}, {0, 1}, {70, 95}, {69, 95}, {70, 94}}}) {
    EXPECT_EQ(headless::pixel(*form, top.left() + x, top.top() + y), corner) << x << "," << y;
  }
}

}  // namespace
}  // namespace dm
