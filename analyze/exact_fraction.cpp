/*
 * Reduces fractions of 128-bit unsigned integers and prints them by hand-made digit conversion,
 * without passing through floating point.
 */
#include "analyze/exact_fraction.h"

#include <algorithm>

namespace dm::analyze {

namespace {

Wide gcd(Wide a, Wide b) {
  while (b != 0) {
    const Wide rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

}  // namespace

ExactFraction reduced(Wide numerator, Wide denominator) {
  // A zero numerator gives gcd = denominator, hence 0/1. The denominator must not be zero.
  const Wide common = gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

std::string wideText(Wide value) {
  std::string digits;
  // The body runs before the test so that zero yields "0", not an empty string.
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string fractionText(const ExactFraction& value) {
  std::string text = wideText(value.numerator);
  if (value.denominator != 1) {
    text.push_back('/');
    text.append(wideText(value.denominator));
  }
  return text;
}

std::string decimalText(const ExactFraction& value, int places, unsigned scale) {
  Wide unit = 1;
  for (int i = 0; i < places; ++i) {
    unit *= 10;
  }
  // Adding half the divisor rounds half up: 2/3 to two places is (400 + 3) / 6 = 67, shown as
  // 0.67. The products must fit in 128 bits.
  const Wide scaled = (value.numerator * scale * unit * 2 + value.denominator) / (value.denominator * 2);
  std::string text = wideText(scaled / unit);
  if (places > 0) {
    const std::string fraction = wideText(scaled % unit);
    text.push_back('.');
    // Restores the zeros an integer drops: 1/20 to two places scales to 5 and needs "05".
    text.append(static_cast<size_t>(places) - fraction.size(), '0');
    text.append(fraction);
  }
  return text;
}

}  // namespace dm::analyze
