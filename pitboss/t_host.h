// THost: one caller's client file list and how far its delivery has got.
#ifndef DM_PITBOSS_T_HOST_H
#define DM_PITBOSS_T_HOST_H

#include <array>
#include <cstdint>

#include "pitboss/client_files.h"
#include "pitboss/short_string.h"

namespace dm {

// The fields keep their historical order, which is neither list order nor
// hand-out order; the delivery code maps between them.
class THost {
 public:
  // `names` in list order ("dealdesk.dll" first); each keeps its first 255 characters.
  THost(uint32_t instanceHandle, const std::array<std::string_view, kClientFileCount>& names);

  // PLUGDLLSIZE: measures all eight files anew, keeps the seven wave sizes and
  // returns the sum, wrapping at 32 bits. A file that cannot be opened counts 0.
  uint32_t measureClientFiles();

  // PLUGNEXTDLL: writes the next file of the hand-out order into both buffers
  // (zero-terminated, 13 bytes suffice), marks it handed out and returns true;
  // when all are out, writes empty texts and returns false. Null buffers are skipped.
  bool handOutNext(char* name, char* name2);

  uint32_t instanceHandle;
  std::array<ShortString<255>, kClientFileCount> fileNames;
  int32_t reserved = 0;
  int32_t sizeCpvp5 = 0;
  int32_t sizeCpvp1 = 0;
  int32_t sizeCpvp2 = 0;
  int32_t sizeCpvp3 = 0;
  int32_t sizeCpvp4 = 0;
  int32_t sizeCpvp6 = 0;
  int32_t sizeCpvp7 = 0;
  uint16_t sentDealdesk = 0;
  uint16_t sentCpvp2 = 0;
  uint16_t sentCpvp1 = 0;
  uint16_t sentCpvp3 = 0;
  uint16_t sentCpvp4 = 0;
  uint16_t sentCpvp5 = 0;
  uint16_t sentCpvp6 = 0;
  uint16_t sentCpvp7 = 0;
};

}  // namespace dm

#endif
