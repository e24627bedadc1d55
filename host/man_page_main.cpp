// Writes drawmaster-host(8) to stdout, made from the host's option table.
#include <iostream>

#include "host/options.h"

int main() {
  std::cout << dm::cfg::renderManPage(dm::host::hostManPage());
  return 0;
}
