/*
 * Makes the text printable, then sends it to stderr under the program's name, flushed at once.
 */
#include "terminal/log_line.h"

#include <iostream>

#include "net/printable.h"

namespace dm::term {

void logLine(std::string_view line) { std::cerr << "drawmaster: " << net::printable(line) << std::endl; }

}  // namespace dm::term
