// The client files the host copies to a caller's terminal, in list order.
#ifndef DM_PITBOSS_CLIENT_FILES_H
#define DM_PITBOSS_CLIENT_FILES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dm {

inline constexpr std::size_t kClientFileCount = 8;

inline constexpr std::array<std::string_view, kClientFileCount> kClientFiles = {
    "dealdesk.dll", "cpvp1.wav", "cpvp2.wav", "cpvp3.wav", "cpvp4.wav", "cpvp5.wav", "cpvp6.wav", "cpvp7.wav",
};

// Bytes in the regular file `name` (matched ignoring case) as a 32-bit signed
// size; 0 when it cannot be opened or is no regular file.
int32_t measureHostFile(std::string_view name);

}  // namespace dm

#endif
