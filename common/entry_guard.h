// Keeps exceptions from crossing a module's C entry points.
#ifndef DM_COMMON_ENTRY_GUARD_H
#define DM_COMMON_ENTRY_GUARD_H

namespace dm {

// Runs `body`; when it throws, the entry point answers `fallback` instead. The
// runtimes that call us are C and cannot take an exception.
template <typename Result, typename Body>
Result guardEntry(Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// The same for entry points that return nothing.
template <typename Body>
void guardEntry(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace dm

#endif
