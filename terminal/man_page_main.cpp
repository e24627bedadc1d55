// Writes drawmaster(1) to stdout, made from the terminal's option table.
#include <iostream>

#include "terminal/options.h"

int main() {
  std::cout << dm::cfg::renderManPage(dm::term::terminalManPage());
  return 0;
}
