// Seeds that make the game window's first hand pay, so tests can watch a count-up.
#ifndef DM_TESTS_DEALDESK_WINDOW_PAYING_SEED_H
#define DM_TESTS_DEALDESK_WINDOW_PAYING_SEED_H

#include <cstdint>

namespace dm::test {

// The first seed from 1 on whose first hand, dealt and drawn without holds in a
// TForm1 seeded with fixedSeed(seed), pays; 0 if none of the first thousand does.
uint64_t seedOfAPayingHand();

}  // namespace dm::test

#endif
