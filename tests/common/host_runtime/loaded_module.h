// A host module loaded afresh for one test, and what its file exports.
#ifndef DM_TESTS_COMMON_HOST_RUNTIME_LOADED_MODULE_H
#define DM_TESTS_COMMON_HOST_RUNTIME_LOADED_MODULE_H

#include <set>
#include <stdexcept>
#include <string>

#include "tests/common/temp_dir.h"

namespace dm::test {

// Loads a private copy of the module file, so module-wide data starts as a fresh
// load has it even when an earlier test loaded the same module.
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& modulePath);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The entry point `name`; throws std::runtime_error when it is not exported.
  template <typename Fn>
  Fn entry(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

  // The file the module was loaded from.
  const std::string& path() const { return path_; }

 private:
  void* symbol(const char* name) const;

  TempDir dir_;
  std::string path_;
  void* handle_ = nullptr;
};

// Names of the symbols `modulePath` defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const std::string& modulePath);

// The file of the loaded object that contains `address`; empty when none does.
std::string objectFileOf(const void* address);

}  // namespace dm::test

#endif
