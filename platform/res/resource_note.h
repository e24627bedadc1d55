#pragma once

#include <cstddef>

#include "platform/res/resources.h"

namespace dm::res {

// The descriptor of the resource note among the ELF notes in `notes`, whose
// entries are padded to `alignment` (4 or 8); empty when there is none.
ByteView findResourceNote(ByteView notes, std::size_t alignment);

}  // namespace dm::res
