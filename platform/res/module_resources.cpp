/*
 * Finds the resource directory of a module loaded in this process from an address inside it.
 * dl_iterate_phdr calls visit for the loaded modules; the one whose PT_LOAD segments cover the
 * address has its PT_NOTE segments searched in place. The result is a view, not a copy.
 */
#include <link.h>

#include <cstdint>

#include "platform/res/resource_note.h"
#include "platform/res/resources.h"

namespace dm::res {

namespace {

struct Search {
  std::uintptr_t address;
  ByteView directory;
  bool found = false;
};

bool contains(const dl_phdr_info& info, std::uintptr_t address) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const auto& ph = info.dlpi_phdr[i];
    const std::uintptr_t start = info.dlpi_addr + ph.p_vaddr;
    // Comparing the distance from start avoids a sum that could wrap; the segment's end is
    // exclusive.
    if (ph.p_type == PT_LOAD && address >= start && address - start < ph.p_memsz) {
      return true;
    }
  }
  return false;
}

// The loader maps every PT_NOTE inside a PT_LOAD segment, so the bytes can be
// read in place for as long as the module stays loaded.
int visit(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  if (!contains(*info, search.address)) {
    // Zero lets dl_iterate_phdr go on to the next module.
    return 0;
  }
  search.found = true;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) {
      continue;
    }
    const ByteView notes(reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz);
    search.directory = findResourceNote(notes, ph.p_align);
    if (!search.directory.empty()) {
      break;
    }
  }
  // Nonzero ends the walk, even without a directory, since the owning module has been found.
  return 1;
}

}  // namespace

Resources moduleResources(const void* address) {
  Search search{reinterpret_cast<std::uintptr_t>(address), {}};
  if (address == nullptr) {
    return {};
  }
  dl_iterate_phdr(visit, &search);
  return search.found ? Resources::view(search.directory) : Resources{};
}

}  // namespace dm::res
