/*
 * Tries seeds in rising order, each on a fresh window, and clicks twice until the controller
 * reports counting.
 */
#include "tests/dealdesk/window/paying_seed.h"

#include "dealdesk/window/form1.h"

namespace dm::test {

uint64_t seedOfAPayingHand() {
  for (uint64_t seed = 1; seed < 1000; ++seed) {
    TForm1 form(fixedSeed(seed));
    form.DealOrDrawClick(*form.DealOrDraw);
    form.DealOrDrawClick(*form.DealOrDraw);
    if (form.Controller().Counting()) return seed;
  }
  return 0;
}

}  // namespace dm::test
