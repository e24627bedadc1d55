// A host plug-in module (pitboss.dll, topboard.dll) loaded once per process.
// It stays loaded until the process ends: its module-wide data is shared by
// all of its instances, and an instance may be running at any time.
#ifndef DM_HOST_PLUG_MODULE_H
#define DM_HOST_PLUG_MODULE_H

#include <memory>
#include <string>

#include "runtime_api/plugin_loader.h"

namespace dm::host {

// Entry points by name, looked up by pitboss.dll's table; those a module does not
// export are null. topboard.dll exports a subset of those names (its PLUGMOUSE has
// another type, but the host never calls a mouse entry point).
using PlugEntryPoints = PitbossEntryPoints;

class PlugModule {
 public:
  // dlopen()s `path` and looks up the entry points. A module without PLUGTYPE,
  // PLUGPROCESS and PLUGDESTROY is refused. Nothing and `error` set on failure.
  static std::unique_ptr<PlugModule> load(const std::string& path, std::string& error);

  const std::string& name() const { return name_; }  // the bare file name
  const std::string& path() const { return path_; }
  const PlugEntryPoints& entry() const { return entry_; }
  // True when it can be a game with client files: it names, measures and checks them.
  bool deliversClientFiles() const {
    return entry_.PLUGCOMMAND && entry_.PLUGDLLSIZE && entry_.PLUGNEXTDLL && entry_.PLUGDLLVERIFY;
  }

 private:
  std::string name_;
  std::string path_;
  PlugEntryPoints entry_;
};

}  // namespace dm::host

#endif
