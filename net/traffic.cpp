/*
 * Holds the one process-wide set of totals, built on first use.
 */
#include "net/traffic.h"

namespace dm::net {

Traffic& traffic() {
  static Traffic totals;
  return totals;
}

}  // namespace dm::net
