// dealdesk.dll loaded with dlopen, as the terminal loads it, with its four entry
// points looked up by name.
#ifndef DM_TESTS_DEALDESK_PLUG_DEALDESK_LIBRARY_H
#define DM_TESTS_DEALDESK_PLUG_DEALDESK_LIBRARY_H

#include <string>

#include "runtime_api/plugin_loader.h"

namespace dm::test {

class DealdeskLibrary : public DealdeskEntryPoints {
 public:
  // Loads the module once per test program and keeps it until the program ends;
  // its module-wide state (ExitScore, the window) therefore lives across tests.
  static DealdeskLibrary& instance();

  static const char* path();  // the built dealdesk.dll
  // Empty when the module loaded and every entry point was found.
  const std::string& error() const { return error_; }

 private:
  DealdeskLibrary();
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace dm::test

#endif
