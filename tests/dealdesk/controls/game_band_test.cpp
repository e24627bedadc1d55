#include <array>
#include <utility>

#include "dealdesk/controls/card_deck.h"
#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/controls/color_button.h"
#include "dealdesk/controls/graphic_panel.h"
#include "tests/dealdesk/controls/controls_fixture.h"

namespace dm::test {
namespace {

// The three controls laid out as the game window has them, with the module's
// own pictures: the table band, the fan of hearts and the two lamp buttons.
class GameBandTest : public ControlsTest {
protected:
  GameBandTest() {
    auto& table = form.add<TGraphicPanel>();
    table.setAlign(ui::Align::alTop);
    table.setHeight(145);
    table.setColor(gfx::clBlack);
    table.setBevelOuter(TPanelBevel::bvLowered);
    table.setBevelInner(TPanelBevel::bvLowered);
    for (int i = 0; i < 5; ++i) {
      auto& card = form.add<TCardDeck>();
      card.setBounds(24 + 92 * i, 8, 71, 96);
      card.setValue(58);
      tableCards[static_cast<std::size_t>(i)] = &card;
    }
    auto& felt = form.add<TGraphicPanel>();
    felt.setBounds(8, 208, 473, 129);
    felt.setColor(gfx::clBlack);
    felt.setBevelOuter(TPanelBevel::bvNone);
    const std::array<int, 5> fan = {23, 24, 25, 26, 14};
    for (int i = 0; i < 5; ++i) {
      auto& card = form.add<TCardDeck>();
      card.setBounds(328 + 16 * i, 224, 71, 96);
      card.setValue(static_cast<cdCardDeck>(fan[static_cast<std::size_t>(i)]));
      fanCards[static_cast<std::size_t>(i)] = &card;
    }
    gfx::Font red;
    red.style = gfx::FontStyle::Bold;
    red.color = gfx::clRed;
    for (auto [left, caption] : {std::pair{96, "DEAL"}, std::pair{320, "Top Ten"}}) {
      auto& b = form.add<TColorButton>();
      b.setBounds(left, 152, 97, 41);
      b.setColor(gfx::clBlack);
      b.setFont(red);
      b.setCaption(caption);
    }
    form.settle();
  }

  TestForm form{492, 351, gfx::clBtnFace};
  std::array<TCardDeck*, 5> tableCards{};
  std::array<TCardDeck*, 5> fanCards{};
};

TEST_F(GameBandTest, TableCardsOnTheBlackBandGetBlackCorners) {
  for (const TCardDeck* card : tableCards) {
    for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {70, 0}, {70, 95}, {0, 95}}}) {
      EXPECT_EQ(form.at(card->left() + x, card->top() + y), gfx::clBlack);
    }
    EXPECT_NE(form.at(card->left() + 35, card->top() + 48), gfx::clBlack);
  }
}

TEST_F(GameBandTest, FannedCardsCutTheirCornersAgainstTheCardBeneath) {
  const gfx::Picture& beneath = cardPicture("CDKINGOFHEARTS");
  // The Ace lies whole on top; its top-left pixel is over the King's column 16,
  // and all twelve corners take that colour, also those over the felt.
  const gfx::TColor corner = beneath.colorAt(16, 0);
  const TCardDeck& ace = *fanCards[4];
  for (auto [x, y] : std::array<std::pair<int, int>, 6>{{{0, 0}, {1, 0}, {0, 1}, {70, 95}, {69, 95}, {70, 94}}}) {
    EXPECT_EQ(form.at(ace.left() + x, ace.top() + y), corner) << x << "," << y;
  }
  ui::headless::savePng(form, ui::headless::artefactDir() / "controls-game-band.png");
}

}  // namespace
}  // namespace dm::test
