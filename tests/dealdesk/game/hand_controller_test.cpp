/*
 * Plays whole games through THandController against a RecordingView, which logs each call as text
 * with its time and feeds timer ticks back when a test advances its clock. Most tests bring a game
 * to some point, clear the log, perform one action and compare the calls in exact order, since
 * order is what the player sees and hears. Hands come from fixed seeds; where a test needs a
 * certain outcome, it searches for a seed that gives it. ExitScore is a global shared by the
 * tests, so those that read it set it first.
 */
#include "dealdesk/game/hand_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/dealdesk/game/recording_view.h"

namespace dm {
namespace {

using test::RecordingView;
using test::ViewCall;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These strings must match the recorder's text exactly. The click and the card sound use the same
// file and differ only in whether the call waits for the sound to end.
const std::string kClick = R"(PlaySound("cpvp1.wav", nowait))";
const std::string kCardSound = R"(PlaySound("cpvp1.wav", wait))";
const std::string kNoMoney = R"(ShowMessageBox(warning, "Sorry, You have no money left to bet!"))";
const std::string kExitBox = R"(ShowMessageBox(information, "Exiting ... Adds your name to High Score List. "))";

// Positions count from 1, as in the view's calls, while hands are indexed from 0.
std::string showCard(int position, int value) {
  return "ShowCard(" + std::to_string(position) + ", " + std::to_string(value) + ")";
}

// A game on a recording view whose Timer1 ticks the controller.
struct Game {
  // The timer callback captures this, so a Game must stay where it was built; a copy's timer would
  // tick the controller of the original.
  explicit Game(uint64_t seed) : controller(view, fixedSeed(seed)) {
    view.connectTimer([this] { controller.TimerTick(); });
    controller.StartGame();
  }
  // Deal and draw, holding nothing; returns what the drawn hand pays.
  int32_t playHand() {
    // Needs a game that awaits its deal and has credits: the first call deals and the second
    // draws. Without credits, both calls would only show the warning.
    controller.DealOrDrawStep();
    controller.DealOrDrawStep();
    // The win is worked out from the cards because the credits do not show it yet: after a win of
    // 40, only the first 20 has been added at this point.
    return EvaluateHand(controller.Hand()).Win;
  }

  // Declared before the controller, which is built on it, so the view is constructed first and
  // destroyed last.
  RecordingView view;
  THandController controller;
};

// The first seed, counting from 1, whose first hand (no holds) pays `win`.
// Searching keeps the tests independent of the generator's exact output.
uint64_t seedWhoseFirstHandPays(int32_t win) {
  for (uint64_t seed = 1; seed < 100000; ++seed) {
    // Each seed gets a fresh game, so the hand found is the one a test sees when it starts a new
    // Game with the same seed.
    if (Game(seed).playHand() == win) {
      return seed;
    }
  }
  // Not fatal: the caller carries on with seed 0, and its own checks are likely to fail as well.
  ADD_FAILURE() << "no seed deals a first hand paying " << win;
  return 0;
}

// Plays hands holding nothing until every credit is lost; false when the game
// is still going after 500 hands or has reached 1000 credits.
bool playUntilBroke(Game& game) {
  for (int hands = 0; hands < 500 && game.controller.Credits() < 1000; ++hands) {
    game.playHand();
    // Credits start at 200, each deal costs 10 and wins are multiples of 20, so a losing game
    // arrives at exactly 0. A win still being counted up would be paid by the next deal, so it
    // must be 0 too.
    if (game.controller.Credits() == 0 && game.controller.PendingWin() == 0) {
      return true;
    }
  }
  return false;
}

uint64_t seedThatGoesBroke() {
  for (uint64_t seed = 1; seed < 1000; ++seed) {
    // The game found is thrown away; the caller gets only the seed and has to play the same hands
    // again to reach the same state.
    Game game(seed);
    if (playUntilBroke(game)) {
      return seed;
    }
  }
  ADD_FAILURE() << "no seed loses all credits";
  return 0;
}

// The calls from the first one equal to `from` onwards.
std::vector<std::string> callsFrom(const RecordingView& view, const std::string& from) {
  std::vector<std::string> calls = view.calls();
  // If the call was never made, find returns the end and the whole list is erased, so a comparison
  // with a non-empty list fails.
  calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), from));
  return calls;
}

// The five calls that show the hand face up. Flashing alternates between these and the calls from
// backs().
std::vector<std::string> faces(const THand& hand) {
  std::vector<std::string> calls;
  for (int p = 1; p <= kHandSize; ++p) {
    calls.push_back(showCard(p, hand[p - 1]));
  }
  return calls;
}

std::vector<std::string> backs() {
  std::vector<std::string> calls;
  for (int p = 1; p <= kHandSize; ++p) {
    calls.push_back(showCard(p, kCardBack));
  }
  return calls;
}

// Joins the lists in the order given, so an expected sequence can mix single calls with the five
// calls of faces() or backs().
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(HandControllerStart, PlaysTheOpeningSoundShowsTwoHundredAndSeedsOnce) {
  RecordingView view;
  int seedRequests = 0;
  // Counts how often a seed is asked for: not by the constructor, once by StartGame, and not again
  // by a deal and a draw.
  THandController controller(view, [&seedRequests] {
    ++seedRequests;
    return fixedSeed(1)();
  });
  EXPECT_EQ(seedRequests, 0);
  controller.StartGame();
  EXPECT_EQ(seedRequests, 1);
  EXPECT_THAT(view.calls(), ElementsAre(R"(PlaySound("cpvp6.wav", nowait))", R"(ShowCredits("200"))"));
  EXPECT_EQ(controller.Phase(), AwaitingDeal);
  EXPECT_EQ(controller.Credits(), 200);
  controller.DealOrDrawStep();
  controller.DealOrDrawStep();
  EXPECT_EQ(seedRequests, 1);
}

TEST(HandControllerStart, TicksBeforeTheFirstDealOnlyFlipTheFlashPhase) {
  Game game(1);
  game.view.clearCalls();
  // Three ticks at one a second. The phase starts false, so an odd number of ticks leaves it true,
  // and the fourth turns it back.
  game.view.advance(3000);
  EXPECT_THAT(game.view.calls(), IsEmpty());
  EXPECT_TRUE(game.controller.FlashPhase());
  game.view.advance(1000);
  EXPECT_FALSE(game.controller.FlashPhase());
}

TEST(HandControllerDeal, FirstDealTakesTheStakeAndShowsFiveDistinctCards) {
  Game game(3);
  game.view.clearCalls();
  game.controller.DealOrDrawStep();
  const THand& hand = game.controller.Hand();
  // Everything before the first card: the timer is stopped, the button renamed and the stake of 10
  // taken from 200. Each position is then finished, up to the end of its card sound, before the
  // next one begins.
  std::vector<std::string> expected = {kClick, "SetTimerEnabled(false)", R"(SetDealDrawCaption("Draw"))",
                                       R"(ShowCredits("190"))"};
  for (int p = 1; p <= kHandSize; ++p) {
    for (const std::string& call :
         {"EnableHoldButton(" + std::to_string(p) + ", true)", "ShowHoldMark(" + std::to_string(p) + ", false)",
          showCard(p, hand[p - 1]), kCardSound}) {
      expected.push_back(call);
    }
  }
  EXPECT_EQ(game.view.calls(), expected);
  // A set drops duplicates, so a size of 5 means that no card was dealt twice.
  EXPECT_EQ(std::set<TCardValue>(hand.begin(), hand.end()).size(), 5u);
  EXPECT_TRUE(std::all_of(hand.begin(), hand.end(), [](TCardValue c) { return c >= 1 && c <= 52; }));
  EXPECT_EQ(game.view.caption(), "Draw");
  EXPECT_EQ(game.view.credits(), "190");
  EXPECT_EQ(game.controller.Phase(), AwaitingDraw);
  EXPECT_FALSE(game.view.timerEnabled());
}

TEST(HandControllerPayment, FortyCountsUpInTwoStepsAndEndsFourHundredMsAfterTheFirst) {
  Game game(seedWhoseFirstHandPays(40));
  game.controller.DealOrDrawStep();
  game.view.clearCalls();
  game.controller.DealOrDrawStep();
  const THand hand = game.controller.Hand();
  // Starts at the caption change and so leaves out the replacement of the cards. The first 20 is
  // added during the draw itself, taking 190 to 210, before the timer is started.
  EXPECT_EQ(callsFrom(game.view, R"(SetDealDrawCaption("Deal"))"),
            concat({{R"(SetDealDrawCaption("Deal"))", R"(PlaySound("cpvp2.wav", wait))", "SetTimerInterval(200)"},
                    faces(hand),
                    {R"(PlaySound("cpvp7.wav", nowait))", R"(ShowCredits("210"))", "SetTimerEnabled(true)"}}));

  game.view.clearCalls();
  // The first tick adds the second 20 and shows the backs, because the draw has just shown the
  // faces.
  game.view.advance(200);
  EXPECT_EQ(game.view.calls(), concat({backs(), {R"(PlaySound("cpvp7.wav", nowait))", R"(ShowCredits("230"))"}}));
  game.view.clearCalls();
  // Nothing is left to pay at this tick, so it ends the count: the faces return, the interval goes
  // back to a second and the closing sound plays.
  game.view.advance(200);
  EXPECT_EQ(game.view.calls(), concat({faces(hand), {"SetTimerInterval(1000)", R"(PlaySound("cpvp5.wav", nowait))"}}));
  EXPECT_EQ(game.view.timeline().front().at, 400u);
  EXPECT_EQ(game.controller.Credits(), 230);
  EXPECT_FALSE(game.controller.Counting());

  // From then on the cards flash once a second and nothing else happens.
  game.view.clearCalls();
  // The new interval runs from the tick that ended the count, so the next flash comes exactly 1000
  // ms after it.
  game.view.advance(999);
  EXPECT_THAT(game.view.calls(), IsEmpty());
  game.view.advance(1);
  EXPECT_EQ(game.view.calls(), backs());
  EXPECT_EQ(game.view.credits(), "230");
}

TEST(HandControllerPayment, FirstStepShowsWhatEarlierTicksLeftTheFlashPhaseAt) {
  Game game(seedWhoseFirstHandPays(40));
  game.view.advance(1000);  // one tick before the deal: the next shows backs
  game.controller.DealOrDrawStep();
  game.view.clearCalls();
  game.controller.DealOrDrawStep();
  const std::vector<std::string> calls = callsFrom(game.view, "SetTimerInterval(200)");
  // Fatal, because the next line takes the five calls after the interval change and would
  // otherwise read past the end of the list.
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.begin() + 6), backs());
}

TEST(HandControllerPayment, DealDuringCountUpPaysTheRestAtOnceThenTakesTheStake) {
  Game game(seedWhoseFirstHandPays(40));
  game.playHand();
  ASSERT_EQ(game.controller.Credits(), 210);
  ASSERT_EQ(game.controller.PendingWin(), 20);
  game.view.clearCalls();
  // Two credit displays are expected from this one step: the pending 20 brings 210 to 230, then
  // the new stake leaves 220.
  game.controller.DealOrDrawStep();
  EXPECT_THAT(game.view.callsStartingWith("ShowCredits"),
              ElementsAre(R"(ShowCredits("230"))", R"(ShowCredits("220"))"));
  EXPECT_EQ(game.controller.PendingWin(), 0);
  EXPECT_FALSE(game.view.timerEnabled());
  game.view.clearCalls();
  // Long enough for several ticks at either interval. Silence shows that the interrupted count
  // does not resume and pay the 20 again.
  game.view.advance(5000);
  EXPECT_THAT(game.view.calls(), IsEmpty());
  EXPECT_EQ(game.controller.Credits(), 220);
}

TEST(HandControllerPayment, DrawThatPaysNothingLeavesTheTimerStopped) {
  Game game(seedWhoseFirstHandPays(0));
  game.playHand();
  EXPECT_EQ(game.controller.Credits(), 190);
  EXPECT_FALSE(game.view.timerEnabled());
  game.view.clearCalls();
  game.view.advance(5000);
  EXPECT_THAT(game.view.calls(), IsEmpty());
}

TEST(HandControllerPayment, SoundOffKeepsTheCountUpAndItsTiming) {
  Game game(seedWhoseFirstHandPays(40));
  game.view.clearCalls();
  // Switching the sound changes nothing on the view except the focus, which goes to the Deal/Draw
  // button.
  game.controller.ToggleSound();
  EXPECT_THAT(game.view.calls(), ElementsAre("FocusDealDraw()"));
  game.view.clearCalls();
  game.playHand();
  game.view.advance(400);
  EXPECT_THAT(game.view.callsStartingWith("PlaySound"), IsEmpty());
  const std::vector<ViewCall> credits = game.view.timelineStartingWith("ShowCredits");
  ASSERT_EQ(credits.size(), 3u);  // the stake, then two steps
  EXPECT_EQ(credits[1].text, R"(ShowCredits("210"))");
  EXPECT_EQ(credits[2].text, R"(ShowCredits("230"))");
  // Times are compared as differences, so the test does not depend on when the hand was played.
  // The steps must keep their spacing even though no sound is played.
  EXPECT_EQ(credits[2].at - credits[1].at, 200u);
  const std::vector<ViewCall> endStep = game.view.timelineStartingWith("SetTimerInterval(1000)");
  ASSERT_EQ(endStep.size(), 1u);
  EXPECT_EQ(endStep[0].at - credits[1].at, 400u);
}

TEST(HandControllerExit, DuringCountUpScoresTheCreditsShownAndTheCountGoesOn) {
  struct Case {
    bool leftWithOk;
    std::vector<std::string> states;
  } const cases[] = {
      {true, {"SetConnectionState(5100)", "SetConnectionState(6004)"}},
      {false, {"SetConnectionState(5100)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftWithOk);
    Game game(seedWhoseFirstHandPays(40));
    game.playHand();
    // No game ends with this score, so reading 210 later proves that ExitGame wrote it.
    ExitScore = -1;
    game.view.queueBoxAnswer(c.leftWithOk);
    int32_t scoreWhileOpen = 0;
    // Runs while the exit box is open, when the score must already be set. The 600 ms cover the
    // tick that brings the credits to 230 and the one that ends the count, yet the score stays at
    // the 210 shown when the player chose to leave.
    game.view.whileBoxOpen([&] {
      scoreWhileOpen = ExitScore;
      EXPECT_EQ(game.view.connectionState(), csScorePending);
      game.view.advance(600);
    });
    game.view.clearCalls();
    game.controller.ExitGame();
    EXPECT_EQ(scoreWhileOpen, 210);
    EXPECT_EQ(ExitScore, 210);
    // State 5100 is set however the box is closed; 6004 follows only when it is left with OK.
    EXPECT_EQ(game.view.callsStartingWith("SetConnectionState"), c.states);
    EXPECT_THAT(game.view.callsStartingWith("ShowMessageBox"), ElementsAre(kExitBox));
    EXPECT_EQ(game.view.credits(), "230");
    EXPECT_EQ(game.controller.Phase(), AwaitingDeal);
  }
}

TEST(HandControllerHold, RefusedBeforeTheDealAfterTheDrawAndOutsideOneToFive) {
  Game game(5);
  game.view.clearCalls();
  // A refused hold must leave no trace at all: no mark, no sound and no change of focus.
  for (int p = 1; p <= kHandSize; ++p) {
    game.controller.ToggleHold(p);
  }
  EXPECT_THAT(game.view.calls(), IsEmpty());

  game.controller.DealOrDrawStep();
  game.view.clearCalls();
  // The phase now allows holds, so only the position can be the reason for refusing these.
  game.controller.ToggleHold(0);
  game.controller.ToggleHold(6);
  game.controller.ToggleHold(-1);
  EXPECT_THAT(game.view.calls(), IsEmpty());

  game.controller.DealOrDrawStep();
  game.view.clearCalls();
  for (int p = 1; p <= kHandSize; ++p) {
    game.controller.ToggleHold(p);
  }
  EXPECT_THAT(game.view.calls(), IsEmpty());
  // A value-initialised array is all false, so none of the refused calls was stored either.
  EXPECT_EQ(game.controller.Held(), (std::array<bool, kHandSize>{}));
}

TEST(HandControllerHold, TogglesMarkWithItsSoundAndFocusesDealDraw) {
  Game game(5);
  game.controller.DealOrDrawStep();
  game.view.clearCalls();
  // Setting and removing a hold play different sounds, and both end by returning the focus to the
  // Deal/Draw button.
  game.controller.ToggleHold(2);
  EXPECT_THAT(game.view.calls(),
              ElementsAre("ShowHoldMark(2, true)", R"(PlaySound("cpvp3.wav", nowait))", "FocusDealDraw()"));
  game.view.clearCalls();
  game.controller.ToggleHold(2);
  EXPECT_THAT(game.view.calls(),
              ElementsAre("ShowHoldMark(2, false)", R"(PlaySound("cpvp4.wav", nowait))", "FocusDealDraw()"));
}

TEST(HandControllerDraw, EachPositionInTurnIsDisabledThenReplacedUnlessHeld) {
  Game game(5);
  game.controller.DealOrDrawStep();
  game.controller.ToggleHold(2);
  game.controller.ToggleHold(4);
  game.view.clearCalls();
  game.controller.DealOrDrawStep();
  const THand& drawn = game.controller.Hand();
  // Held positions 2 and 4 have their buttons disabled but show no card and play no sound.
  // Positions 1, 3 and 5 are each completed before the next is touched.
  const std::vector<std::string> expected = {
      kClick,     "SetTimerEnabled(false)",       "EnableHoldButton(1, false)", showCard(1, drawn[0]),
      kCardSound, "EnableHoldButton(2, false)",   "EnableHoldButton(3, false)", showCard(3, drawn[2]),
      kCardSound, "EnableHoldButton(4, false)",   "EnableHoldButton(5, false)", showCard(5, drawn[4]),
      kCardSound, R"(SetDealDrawCaption("Deal"))"};
  const std::vector<std::string> calls = game.view.calls();
  ASSERT_GE(calls.size(), expected.size());
  // Only the start of the log is compared, because the calls after the caption depend on whether
  // this hand pays.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
}

TEST(HandControllerHold, AllFiveHeldDrawsNothingAndPaysTheDealtHand) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    Game game(seed);
    game.controller.DealOrDrawStep();
    // A copy, so that the hand after the draw can be compared with the one before it.
    const THand dealt = game.controller.Hand();
    for (int p = 1; p <= kHandSize; ++p) {
      game.controller.ToggleHold(p);
    }
    game.view.clearCalls();
    game.controller.DealOrDrawStep();
    const std::vector<std::string> calls = game.view.calls();
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 8),
              (std::vector<std::string>{kClick, "SetTimerEnabled(false)", "EnableHoldButton(1, false)",
                                        "EnableHoldButton(2, false)", "EnableHoldButton(3, false)",
                                        "EnableHoldButton(4, false)", "EnableHoldButton(5, false)",
                                        R"(SetDealDrawCaption("Deal"))"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kCardSound), 0);
    EXPECT_EQ(game.controller.Hand(), dealt);
    // The sum holds however much of the win has been counted: for a win of 40 it is 210 + 20, and
    // for none it is 190 + 0.
    EXPECT_EQ(game.controller.Credits() + game.controller.PendingWin(), 190 + EvaluateHand(dealt).Win);
  }
}

TEST(HandControllerHold, MarksStayAfterTheDrawAndGoOneByOneDuringTheNextDeal) {
  Game game(seedWhoseFirstHandPays(0));
  game.controller.DealOrDrawStep();
  const THand dealt = game.controller.Hand();
  game.controller.ToggleHold(2);
  game.controller.ToggleHold(4);
  game.controller.DealOrDrawStep();
  const THand drawn = game.controller.Hand();
  // Hold marks are still visible after the draw although the hold buttons are disabled by then;
  // removing them is left to the next deal.
  EXPECT_TRUE(game.view.holdMarkShown(2));
  EXPECT_TRUE(game.view.holdMarkShown(4));
  EXPECT_FALSE(game.view.holdMarkShown(1));
  EXPECT_EQ(drawn[1], dealt[1]);
  EXPECT_EQ(drawn[3], dealt[3]);

  game.view.clearCalls();
  game.controller.DealOrDrawStep();
  const std::vector<std::string> calls = game.view.calls();
  // Gives the index of the first matching call, or the size of the list if there is none. Each
  // mark is checked from both sides below, so a missing removal fails the second comparison.
  const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  const THand next = game.controller.Hand();
  EXPECT_LT(at(showCard(1, next[0])), at("ShowHoldMark(2, false)"));
  EXPECT_LT(at("ShowHoldMark(2, false)"), at(showCard(2, next[1])));
  EXPECT_LT(at(showCard(3, next[2])), at("ShowHoldMark(4, false)"));
  EXPECT_LT(at("ShowHoldMark(4, false)"), at(showCard(4, next[3])));
  for (int p = 1; p <= kHandSize; ++p) {
    EXPECT_FALSE(game.view.holdMarkShown(p));
  }
}

TEST(HandControllerDraw, ReplacementsAreNeverAnyOfTheHandsDealtCards) {
  Game game(11);
  // Stops when the credits run out, since a refused deal would leave no hand to draw to.
  for (int round = 0; round < 300 && game.controller.Credits() > 0; ++round) {
    game.controller.DealOrDrawStep();
    const THand dealt = game.controller.Hand();
    // Each bit stands for one position, and 32 rounds go through every choice of holds. Round 5 is
    // binary 00101 and holds positions 1 and 3.
    const int heldMask = round % 32;
    for (int p = 1; p <= kHandSize; ++p) {
      if (heldMask >> (p - 1) & 1) {
        game.controller.ToggleHold(p);
      }
    }
    game.controller.DealOrDrawStep();
    const THand drawn = game.controller.Hand();
    for (int i = 0; i < kHandSize; ++i) {
      if (heldMask >> i & 1) {
        EXPECT_EQ(drawn[i], dealt[i]);
      } else {
        // Looks through the whole dealt hand, so a discarded card may not come back in another
        // position either.
        EXPECT_EQ(std::find(dealt.begin(), dealt.end(), drawn[i]), dealt.end())
            << "round " << round << " position " << i + 1;
      }
    }
    EXPECT_EQ(std::set<TCardValue>(drawn.begin(), drawn.end()).size(), 5u);
  }
}

TEST(HandControllerNoCredits, EveryDealWarnsAndExitAndTopTenStillWork) {
  Game game(seedThatGoesBroke());
  // Replays the game found by the search up to the same hand, the one that took the last credits.
  ASSERT_TRUE(playUntilBroke(game));
  for (int press = 0; press < 3; ++press) {
    game.view.clearCalls();
    game.controller.DealOrDrawStep();
    EXPECT_THAT(game.view.calls(), ElementsAre(kClick, "SetTimerEnabled(false)", kNoMoney));
    // The phase has to stay as it was; otherwise the next press would be taken for a draw on a
    // hand never dealt.
    EXPECT_EQ(game.controller.Phase(), AwaitingDeal);
  }
  game.view.clearCalls();
  game.controller.RequestTopTen();
  EXPECT_THAT(game.view.calls(), ElementsAre("SetConnectionState(5103)"));
  game.view.clearCalls();
  ExitScore = -1;
  game.controller.ExitGame();
  // A score of 0 is valid here, and the -1 set above tells it apart from a score that was never
  // written. No answer was queued for the box, which then counts as left with OK, hence the 6004
  // below.
  EXPECT_EQ(ExitScore, 0);
  EXPECT_THAT(game.view.calls(), ElementsAre("SetConnectionState(5100)", kExitBox, "SetConnectionState(6004)"));
}

TEST(HandControllerAbout, ShowsTheInformationBoxWhileTheTimerGoesOn) {
  Game game(1);
  // One tick falls while the box is open. Before the first deal a tick only flips the flash phase,
  // so the box remains the only call in the log and the phase shows that the timer ran.
  game.view.whileBoxOpen([&] { game.view.advance(1000); });
  game.view.clearCalls();
  game.controller.ShowAbout();
  EXPECT_THAT(game.view.calls(),
              ElementsAre("ShowMessageBox(information, \"Drawmaster 1.50 - five-card draw video poker by "
                          "Brightlane. Click a card to hold it, then press Draw.\")"));
  EXPECT_TRUE(game.controller.FlashPhase());
}

}  // namespace
}  // namespace dm
