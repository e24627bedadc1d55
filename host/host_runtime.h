// The host runtime that pitboss.dll and topboard.dll run in: their modules,
// their instances (one per caller and module started), and the fifteen host
// services of runtime_api/duzirod.h, which host_services.cpp forwards here.
//
// [io-thread] Everything here runs on the host's one event-loop thread, and
// every plug-in entry point is called from here, one at a time. There is one
// HostRuntime per process (current()).
//
// Lifecycle of an instance:
//   game:    startGame (PLUGTYPE) -> client file checks -> PlugData (PLUGCOMMAND,
//            then PLUGPROCESS) ... -> ended by PLUGPROCESS returning 2, by the
//            terminal's InstanceEnd or by the link dropping (HostPoll 1, one more
//            PLUGPROCESS) -> PLUGDESTROY -> the caller is told (InstanceEnd).
//   started: HostStartPlug -> PLUGTYPE, PLUGPROCESS -> lives until its dialog is
//            closed or the link drops -> PLUGDESTROY. Only modules on the
//            startable list are started, and at most one instance of each per
//            caller: a request while one runs is ignored (its dialog is on the
//            caller's screen already).
#ifndef DM_HOST_HOST_RUNTIME_H
#define DM_HOST_HOST_RUNTIME_H

#include <asio/io_context.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/plug_module.h"
#include "net/messages.h"
#include "net/sliced_work.h"

namespace dm::host {

// What the runtime needs of a caller's link.
class CallerPort {
 public:
  virtual ~CallerPort() = default;
  virtual std::uint64_t id() const = 0;
  virtual const std::string& handle() const = 0;
  // "caller 3 alice@127.0.0.1:40312", for the log.
  virtual const std::string& describe() const = 0;
  virtual void sendToTerminal(const net::Message& message) = 0;
  // The instance is over; the port drops what it kept for it. The runtime
  // sends the terminal its InstanceEnd itself (after the result is safe).
  virtual void instanceEnded(std::uint32_t inst) = 0;
};

// HostPoll's answers.
enum class LinkStatus : std::uint16_t { Running = DM_POLL_RUNNING, Dropped = DM_POLL_DROPPED };

class HostRuntime {
 public:
  HostRuntime(asio::io_context& io, std::string modulesDir);
  ~HostRuntime();
  HostRuntime(const HostRuntime&) = delete;
  HostRuntime& operator=(const HostRuntime&) = delete;

  // The runtime the services talk to, or nullptr outside a host.
  static HostRuntime* current();

  // The module of that bare name in the modules folder, loaded on first use.
  // Nothing and `error` set for any other name or a module that will not load.
  PlugModule* module(const std::string& name, std::string& error);

  // The bare module names HostStartPlug may start (the default: topboard.dll).
  void setStartable(std::vector<std::string> names) { startable_ = std::move(names); }
  const std::vector<std::string>& startable() const { return startable_; }

  // A logged-in caller; instances may be started for it until callerGone().
  void attach(CallerPort& caller);

  struct GameStarted {
    std::uint32_t inst = 0;
    std::string title;
    std::string clientModule;  // what PLUGTYPE wrote into its buffer
  };
  // Starts `moduleName` as the caller's game (PLUGTYPE). Nothing and `error`
  // when the module is unusable.
  std::optional<GameStarted> startGame(CallerPort& caller, const std::string& moduleName, std::string& error);

  // PLUGDLLVERIFY with mode 1 and the terminal's record of its cached module.
  std::uint16_t verifyClient(std::uint32_t inst, const net::CacheReport& report);
  // PLUGDLLSIZE, and PLUGNEXTDLL until it returns 0 (at most 64 names).
  std::uint32_t clientSize(std::uint32_t inst);
  std::vector<std::string> clientFileNames(std::uint32_t inst);

  // A plug-in message from the caller's terminal: PLUGCOMMAND, then PLUGPROCESS.
  void deliver(std::uint32_t inst, const net::Bytes& message);
  // The terminal ended the instance: HostPoll 1, one more PLUGPROCESS, PLUGDESTROY.
  void endFromTerminal(std::uint32_t inst);
  // The caller closed the instance's dialog (its OK): PLUGDESTROY.
  void closeDialog(std::uint32_t inst);
  // The caller's link is gone: every instance of the caller sees HostPoll 1 in
  // one last PLUGPROCESS and is destroyed (which records a game's result), on
  // a later turn of the loop; the port is not used again.
  void callerGone(CallerPort& caller);
  // Ends every instance (host shutdown).
  void endAll();

  bool hasInstance(std::uint32_t inst) const { return instances_.count(inst) != 0; }
  std::size_t instanceCount() const { return instances_.size(); }

  // The services of runtime_api/duzirod.h.
  void showDialog(std::uint32_t inst);
  std::uint16_t createDialog(std::uint32_t inst, std::uint16_t templateId, const void* module);
  void setDialogText(std::uint32_t inst, std::uint16_t controlId, const char* text);
  void getUserHandle(std::uint32_t inst, char* buffer, std::uint16_t size);
  void setPlugName(std::uint32_t inst, const char* name);
  void setTitle(std::uint32_t inst, const char* title);
  void endInstance(std::uint32_t inst);
  std::int32_t beginCommand(std::uint32_t inst);
  void endCommand(std::uint32_t inst);
  void setCommandResult(std::uint32_t inst, std::uint16_t result);
  std::uint16_t poll(std::uint32_t inst);
  void startPlug(std::uint32_t inst, const char* moduleFile, const char* extra);
  void* getInstanceData(std::uint32_t inst);
  void setInstanceData(std::uint32_t inst, void* data);
  void sendData(std::uint32_t inst, const void* bytes, std::uint16_t length);

 private:
  struct Dialog {
    std::uint16_t templateId = 0;
    net::Bytes bytes;                       // the template as the module carries it
    std::vector<std::uint16_t> controlIds;  // in template order
    std::map<std::uint16_t, std::string> texts;
  };
  struct Instance {
    std::uint32_t id = 0;
    PlugModule* module = nullptr;
    CallerPort* caller = nullptr;  // null once the caller is gone
    std::uint64_t callerId = 0;
    bool started = false;  // by HostStartPlug
    std::string handle;    // kept: PLUGDESTROY asks for it after a link drop
    std::string who;       // the caller, for the log
    std::string title;
    std::string plugName;
    void* data = nullptr;
    LinkStatus status = LinkStatus::Running;
    bool endCalled = false;   // HostEndInstance seen
    bool destroying = false;  // inside PLUGDESTROY
    std::optional<Dialog> dialog;
  };

  struct CallerEntry {
    CallerPort* port = nullptr;
    std::vector<std::uint32_t> instances;  // its running instances, so a drop needs no scan
  };

  Instance* find(std::uint32_t inst, const char* service);
  // Runs one entry point of `instance`; the services it calls find the instance
  // without a lookup.
  template <typename Call>
  auto enter(Instance& instance, Call&& call);
  std::uint32_t newInstance(PlugModule& module, CallerPort& caller);
  void startStarted(std::uint64_t callerId, const std::string& moduleName);
  void endDropped(std::uint32_t inst);
  void process(Instance& instance);
  void destroy(std::uint32_t inst);
  void log(const Instance& instance, const std::string& what) const;

  asio::io_context& io_;
  std::string modulesDir_;
  // Made with the runtime, before any caller: the sessions' link ends queue there too.
  net::SlicedWork& endings_;
  std::map<std::string, std::unique_ptr<PlugModule>> modules_;
  std::unordered_map<std::uint32_t, Instance> instances_;
  std::unordered_map<std::uint64_t, CallerEntry> callers_;
  Instance* current_ = nullptr;  // the instance whose entry point runs now
  std::uint64_t erasures_ = 0;   // instances erased so far
  std::vector<std::string> startable_{"topboard.dll"};
  // Per caller and module, the started instance that runs or is about to; true
  // once a repeated request has been logged.
  std::map<std::pair<std::uint64_t, std::string>, bool> running_;
  std::uint32_t nextInstance_ = 1;
};

}  // namespace dm::host

#endif
