/*
 * Keeps one caller's file list, adds up the files' sizes and hands out one name per call. The
 * names sit in list order, while the hand-out follows a table of its own. The sent flags carry the
 * progress from call to call, so the ninth call is the first to report the end.
 */
#include "pitboss/t_host.h"

#include <algorithm>

namespace dm {
namespace {

void writeName(char* buffer, std::string_view name) {
  if (!buffer) return;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = '\0';
}

}  // namespace

THost::THost(uint32_t handle, const std::array<std::string_view, kClientFileCount>& names) : instanceHandle(handle) {
  for (std::size_t i = 0; i < kClientFileCount; ++i) fileNames[i].assign(names[i]);
}

uint32_t THost::measureClientFiles() {
  std::array<int32_t, kClientFileCount> sizes;
  for (std::size_t i = 0; i < kClientFileCount; ++i) sizes[i] = measureHostFile(fileNames[i].view());
  sizeCpvp1 = sizes[1];
  sizeCpvp2 = sizes[2];
  sizeCpvp3 = sizes[3];
  sizeCpvp4 = sizes[4];
  sizeCpvp5 = sizes[5];
  sizeCpvp6 = sizes[6];
  sizeCpvp7 = sizes[7];
  uint32_t total = 0;
  // Added as unsigned, where wrapping is defined: a size held as -1 adds 4294967295.
  for (int32_t size : sizes) total += static_cast<uint32_t>(size);
  return total;
}

bool THost::handOutNext(char* name, char* name2) {
  struct Step {
    uint16_t THost::*sent;
    std::size_t listPosition;
  };
  // "cpvp1.wav" goes sixth, after "cpvp5.wav".
  static constexpr Step kHandOutOrder[] = {
      {&THost::sentDealdesk, 0}, {&THost::sentCpvp2, 2}, {&THost::sentCpvp3, 3}, {&THost::sentCpvp4, 4},
      {&THost::sentCpvp5, 5},    {&THost::sentCpvp1, 1}, {&THost::sentCpvp6, 6}, {&THost::sentCpvp7, 7},
  };
  // The first step whose flag is still 0 wins: after five calls that is cpvp1.wav, at list
  // position 1.
  for (const Step& step : kHandOutOrder) {
    if (this->*step.sent != 0) continue;
    const std::string_view file = fileNames[step.listPosition].view();
    writeName(name, file);
    writeName(name2, file);
    this->*step.sent = 1;
    return true;
  }
  // An empty name still writes its terminator, so the buffers never keep the previous file's name.
  writeName(name, {});
  writeName(name2, {});
  return false;
}

}  // namespace dm
