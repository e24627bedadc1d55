// The values of the game window's ConnectionState. The hand controller writes
// some of them through its view; the client entry points act on all of them.
#ifndef DM_DEALDESK_GAME_CONNECTION_STATE_H
#define DM_DEALDESK_GAME_CONNECTION_STATE_H

#include <cstdint>

namespace dm {

enum TConnectionState : uint16_t {
  csOpenAcked = 2,
  csScorePending = 5100,
  csTopTenPending = 5103,
  csOpenPending = 6002,
  csIdle = 6003,
  csClosePending = 6004,
  csSending = 6005,
};

}  // namespace dm

#endif
