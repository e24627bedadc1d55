// A host plug-in module (pitboss.dll, topboard.dll) loaded once per process.
// It stays loaded until the process ends: its module-wide data is shared by
// all of its instances, and an instance may be running at any time.
#ifndef DM_HOST_PLUG_MODULE_H
#define DM_HOST_PLUG_MODULE_H

#include <memory>
#include <string>

#include "runtime_api/plugin_abi.h"

namespace dm::host {

// Entry points by name; those a module does not export are null.
struct PlugEntryPoints {
  PlugTypeFn type = nullptr;
  PlugProcessFn process = nullptr;
  PlugCommandFn command = nullptr;
  PlugDestroyFn destroy = nullptr;
  PlugDllSizeFn dllSize = nullptr;
  PlugNextDllFn nextDll = nullptr;
  PlugDllVerifyFn dllVerify = nullptr;
};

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
    return entry_.command && entry_.dllSize && entry_.nextDll && entry_.dllVerify;
  }

 private:
  std::string name_;
  std::string path_;
  PlugEntryPoints entry_;
};

}  // namespace dm::host

#endif
