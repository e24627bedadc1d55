/*
 * Runs plug-in modules on behalf of callers. A module is loaded once and shared; each start makes
 * an instance with its own number, and enter wraps the calls into module code so that services
 * called back from there find their instance. Data from the terminal goes through deliver to
 * PLUGCOMMAND and then PLUGPROCESS, whose result may end the instance; the ways to end one meet in
 * destroy. Module code may change the instance table while it runs, so instances are mostly looked
 * up again by number after a call.
 */
#include "host/host_runtime.h"

#include <dlfcn.h>

#include <algorithm>
#include <asio/post.hpp>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "host/log.h"
#include "host/result_writer.h"
#include "net/printable.h"
#include "platform/res/dialog_template.h"
#include "platform/res/resources.h"

namespace dm::host {

namespace {

// Set by the constructor and cleared by the destructor only if it still points to that same
// runtime, so a later one is not unset by an earlier one going away.
HostRuntime* theRuntime = nullptr;

// What PLUGTYPE and PLUGNEXTDLL get: far more than any name they write.
constexpr std::size_t kNameBuffer = 256;
// The build fails if a module interface ever allows longer names than the buffers here hold.
static_assert(kNameBuffer >= DM_PLUGTYPE_BUFFER_SIZE && kNameBuffer >= DM_NEXTDLL_BUFFER_SIZE);
constexpr std::size_t kVersionText = DM_VERIFY_TEXT_MAX;
constexpr std::size_t kFixedInfoSize = DM_FIXED_INFO_SIZE;
constexpr int kMaxClientFiles = 64;
constexpr std::size_t kMaxDialogText = 255;

// A bare file name: no folder part, not "." or "..", nothing unprintable.
bool isBareName(const std::string& name) {
  // The name is appended to the modules folder to make a path, so anything that could lead out of
  // that folder is turned down.
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return net::isPrintable(c) && c != ' ' && c != '/' && c != '\\'; });
}

// Takes text from module memory: null gives an empty string, and without a terminator the copy
// stops at max bytes.
std::string boundedText(const char* text, std::size_t max) {
  if (!text) return {};
  return std::string(text, ::strnlen(text, max));
}

// The buffer must hold kVersionText + 1 bytes; longer text is cut to leave room for the null.
void fillVersionText(char* buffer, const std::string& text) {
  std::size_t n = std::min(text.size(), kVersionText);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

HostRuntime::HostRuntime(asio::io_context& io, std::string modulesDir)
    : io_(io), modulesDir_(std::move(modulesDir)), endings_(net::SlicedWork::of(io)) {
  theRuntime = this;
}

HostRuntime::~HostRuntime() {
  if (theRuntime == this) theRuntime = nullptr;
}

HostRuntime* HostRuntime::current() { return theRuntime; }

// Returns the loaded module or loads it on first request. A failed load is not remembered, so a
// later request tries again. The map owns the module, and instances keep plain pointers to it.
PlugModule* HostRuntime::module(const std::string& name, std::string& error) {
  if (auto it = modules_.find(name); it != modules_.end()) return it->second.get();
  if (!isBareName(name)) {
    error = "'" + name + "' is not a bare module file name";
    return nullptr;
  }
  std::string path = modulesDir_ + "/" + name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no module " + name + " in " + modulesDir_;
    return nullptr;
  }
  auto loaded = PlugModule::load(path, error);
  if (!loaded) return nullptr;
  logLine("loaded " + path);
  return modules_.emplace(name, std::move(loaded)).first->second.get();
}

void HostRuntime::attach(CallerPort& caller) { callers_[caller.id()].port = &caller; }

// Runs one call into a module with current_ set to its instance, then restores the previous one.
// The erasure count tells whether that previous pointer can still be trusted: if it was 5 before
// and 6 after, some instance went away, so current_ becomes null and find falls back to the table.
// For the same reason the caller must not assume that its own instance still exists afterwards.
template <typename Call>
auto HostRuntime::enter(Instance& instance, Call&& call) {
  Instance* outer = current_;
  const std::uint64_t erasures = erasures_;
  current_ = &instance;
  // An instance erased meanwhile may be the outer one: then the next service looks it up.
  auto leave = [&] { current_ = erasures == erasures_ ? outer : nullptr; };
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    leave();
  } else {
    auto result = call();
    leave();
    return result;
  }
}

std::uint32_t HostRuntime::newInstance(PlugModule& module, CallerPort& caller) {
  std::uint32_t id = nextInstance_++;
  // When the counter wraps round, 0 is skipped.
  if (nextInstance_ == 0) nextInstance_ = 1;
  Instance& i = instances_[id];
  i.id = id;
  i.module = &module;
  i.caller = &caller;
  i.callerId = caller.id();
  CallerEntry& entry = callers_[caller.id()];
  entry.port = &caller;
  entry.instances.push_back(id);
  // Kept in the instance because its caller pointer is cleared when the link drops, while log
  // lines and getUserHandle still need these.
  i.handle = caller.handle();
  i.who = caller.describe();
  return id;
}

void HostRuntime::log(const Instance& instance, const std::string& what) const {
  logLine(instance.who + " inst " + std::to_string(instance.id) + " (" + instance.module->name() + "): " + what);
}

// The running instance is tried first, which spares a table lookup for services called from its
// own entry point. An unknown number is logged under the service's name and gives null, which
// callers must check.
HostRuntime::Instance* HostRuntime::find(std::uint32_t inst, const char* service) {
  if (current_ && current_->id == inst) return current_;
  auto it = instances_.find(inst);
  if (it != instances_.end()) return &it->second;
  logLine(std::string(service) + " for unknown instance " + std::to_string(inst) + " ignored");
  return nullptr;
}

std::optional<HostRuntime::GameStarted> HostRuntime::startGame(CallerPort& caller, const std::string& moduleName,
                                                               std::string& error) {
  PlugModule* m = module(moduleName, error);
  if (!m) return std::nullopt;
  if (!m->deliversClientFiles()) {
    error = moduleName + " is not a game with client files";
    return std::nullopt;
  }
  std::uint32_t inst = newInstance(*m, caller);
  char buffer[kNameBuffer] = {};
  // The instance is registered before PLUGTYPE runs, so services the module calls from there, such
  // as setting the title, already find it.
  std::uint16_t type = enter(instances_.at(inst), [&] { return m->entry().PLUGTYPE(inst, buffer); });
  GameStarted g;
  g.inst = inst;
  g.clientModule = boundedText(buffer, sizeof buffer - 1);
  // Looked up again because the module has run. The title is whatever it set during PLUGTYPE, or
  // empty.
  if (auto it = instances_.find(inst); it != instances_.end()) {
    g.title = it->second.title;
    log(it->second, "started (PLUGTYPE " + std::to_string(type) + ", client module '" + g.clientModule + "')");
  }
  return g;
}

std::uint16_t HostRuntime::verifyClient(std::uint32_t inst, const net::CacheReport& report) {
  Instance* i = find(inst, "PLUGDLLVERIFY");
  if (!i) return DM_VERIFY_NOT_COMPARED;
  // Zeroed first, so a report with less fixed information is padded with zeros; a longer one is
  // cut.
  std::uint8_t fixed[kFixedInfoSize] = {};
  std::copy_n(report.fixedInfo.begin(), std::min(report.fixedInfo.size(), sizeof fixed), fixed);
  // Writable copies of bounded size, each with one byte more for the null.
  char company[kVersionText + 1], internal[kVersionText + 1], version[kVersionText + 1], description[kVersionText + 1];
  fillVersionText(company, report.companyName);
  fillVersionText(internal, report.internalName);
  fillVersionText(version, report.fileVersion);
  fillVersionText(description, report.fileDescription);
  std::uint16_t code = enter(*i, [&] {
    return i->module->entry().PLUGDLLVERIFY(inst, DM_VERIFY_MODE_COMPARE, fixed, company, internal, version,
                                            description);
  });
  if (auto* again = find(inst, "PLUGDLLVERIFY")) log(*again, "client module check gives " + std::to_string(code));
  return code;
}

std::uint32_t HostRuntime::clientSize(std::uint32_t inst) {
  Instance* i = find(inst, "PLUGDLLSIZE");
  return i ? enter(*i, [&] { return i->module->entry().PLUGDLLSIZE(inst); }) : 0;
}

std::vector<std::string> HostRuntime::clientFileNames(std::uint32_t inst) {
  std::vector<std::string> names;
  Instance* i = find(inst, "PLUGNEXTDLL");
  if (!i) return names;
  auto next = i->module->entry().PLUGNEXTDLL;
  // The cap ends the loop for a module that never says it has handed out everything. Each call
  // also fills a second name, which is not used.
  for (int n = 0; n < kMaxClientFiles; ++n) {
    char first[kNameBuffer] = {}, second[kNameBuffer] = {};
    auto handedOut = enter(*i, [&] { return next(inst, first, kNameBuffer - 1, second, kNameBuffer - 1); });
    if (handedOut == DM_NEXTDLL_ALL_HANDED_OUT) break;
    names.push_back(boundedText(first, kNameBuffer - 1));
  }
  return names;
}

void HostRuntime::deliver(std::uint32_t inst, const net::Bytes& message) {
  Instance* i = find(inst, "PlugData");
  // PLUGCOMMAND is optional: without it the message is dropped and PLUGPROCESS is not run either.
  if (!i || !i->module->entry().PLUGCOMMAND) return;
  enter(*i, [&] { i->module->entry().PLUGCOMMAND(inst, message.data(), static_cast<std::uint16_t>(message.size())); });
  // The command may have ended the instance, so it is found again before processing.
  if (Instance* again = find(inst, "PLUGPROCESS")) process(*again);
}

void HostRuntime::process(Instance& instance) {
  // The number is copied first, since the reference may no longer be valid once the module has
  // run.
  std::uint32_t inst = instance.id;
  std::uint16_t result = enter(instance, [&] { return instance.module->entry().PLUGPROCESS(inst); });
  if (result == DM_PLUG_END) {
    if (Instance* i = find(inst, "PLUGPROCESS")) log(*i, "PLUGPROCESS returned 2: the instance ends");
    destroy(inst);
  }
}

void HostRuntime::endFromTerminal(std::uint32_t inst) {
  Instance* i = find(inst, "InstanceEnd");
  if (!i) return;
  // Set before PLUGPROCESS so that a module polling the link there sees the drop and can finish
  // its game. The destroy that follows does nothing if PLUGPROCESS has already ended the instance.
  i->status = LinkStatus::Dropped;
  log(*i, "ended by the terminal");
  process(*i);
  destroy(inst);
}

void HostRuntime::closeDialog(std::uint32_t inst) {
  Instance* i = find(inst, "DialogClosed");
  if (!i) return;
  log(*i, "dialog closed by the caller");
  // Unlike an end from the terminal, this leaves the link status alone and gives the module no
  // last PLUGPROCESS.
  destroy(inst);
}

void HostRuntime::callerGone(CallerPort& caller) {
  auto entry = callers_.find(caller.id());
  if (entry == callers_.end()) return;
  // The list is moved out and the caller's entry erased before any instance ends, so destroy finds
  // no entry and cannot alter the list being walked.
  std::vector<std::uint32_t> mine = std::move(entry->second.instances);
  callers_.erase(entry);
  for (std::uint32_t inst : mine) {
    Instance* i = find(inst, "link drop");
    if (!i) continue;
    i->status = LinkStatus::Dropped;
    // From here on showDialog, sendData and destroy send nothing for this instance, even though
    // its end may run later.
    i->caller = nullptr;
    log(*i, "the caller's link dropped");
    // Thousands of links may drop at once: their games end a slice at a time,
    // so the callers that stay are not kept waiting behind all of them.
    endings_.push([this, inst] { endDropped(inst); });
  }
}

void HostRuntime::endDropped(std::uint32_t inst) {
  // It may have ended meanwhile (its own PLUGPROCESS saw the drop first).
  auto it = instances_.find(inst);
  if (it == instances_.end()) return;
  process(it->second);
  destroy(inst);
}

void HostRuntime::endAll() {
  // Collected first because callerGone erases from callers_, which would upset a loop over it.
  std::vector<CallerPort*> all;
  for (auto& [id, c] : callers_) all.push_back(c.port);
  for (CallerPort* c : all) callerGone(*c);
  // Runs the endings just queued now instead of in slices. What remains afterwards is destroyed
  // without a PLUGPROCESS.
  endings_.drainNow();
  std::vector<std::uint32_t> rest;
  for (auto& [id, i] : instances_) rest.push_back(id);
  for (std::uint32_t inst : rest) destroy(inst);
}

// Quietly does nothing for an instance that has already ended.
void HostRuntime::destroy(std::uint32_t inst) {
  auto it = instances_.find(inst);
  // The flag stops a second PLUGDESTROY when module code running inside the first one leads back
  // here.
  if (it == instances_.end() || it->second.destroying) return;
  it->second.destroying = true;
  ResultWriter* results = ResultWriter::current();
  // Compared again after PLUGDESTROY to tell whether a result was queued meanwhile: 41 before and
  // 42 after means the end is announced once 42 is durable; 41 both times means at once.
  const std::uint64_t resultsBefore = results ? results->lastQueued() : 0;
  enter(it->second, [&] { it->second.module->entry().PLUGDESTROY(inst); });
  it = instances_.find(inst);
  if (it == instances_.end()) return;
  log(it->second, it->second.endCalled ? "destroyed" : "destroyed (no HostEndInstance)");
  // Copied out because the entry is erased before the caller is told.
  CallerPort* caller = it->second.caller;
  if (auto entry = callers_.find(it->second.callerId); entry != callers_.end())
    std::erase(entry->second.instances, inst);
  // current_ must not keep pointing at an erased instance; a later find would read through it.
  if (current_ == &it->second) current_ = nullptr;
  // Frees the caller's slot for this module, so startPlug accepts it again.
  if (it->second.started) running_.erase({it->second.callerId, it->second.module->name()});
  instances_.erase(it);
  // Tells each enter still on the stack that its saved outer pointer may be stale.
  ++erasures_;
  if (!caller) return;
  caller->instanceEnded(inst);
  // The caller hears of the end once the result the instance recorded is safe:
  // that InstanceEnd is the host's acknowledgement of the result.
  if (!results || results->lastQueued() == resultsBefore) return caller->sendToTerminal(net::InstanceEnd{inst});
  // Holds the caller's number, not its pointer: the link may be gone by the time the result is
  // durable, and then nothing is sent.
  results->whenDurable(results->lastQueued(), [this, callerId = caller->id(), inst] {
    if (auto c = callers_.find(callerId); c != callers_.end()) c->second.port->sendToTerminal(net::InstanceEnd{inst});
  });
}

void HostRuntime::showDialog(std::uint32_t inst) {
  Instance* i = find(inst, "HostShowDialog");
  if (!i || !i->dialog || !i->caller) return;
  net::DialogShow show;
  show.instance = inst;
  show.templateId = i->dialog->templateId;
  show.title = i->title;
  show.dialogTemplate = i->dialog->bytes;
  // Texts go out in the template's control order, and controls without a text set are left out.
  for (std::uint16_t id : i->dialog->controlIds) {
    auto t = i->dialog->texts.find(id);
    if (t != i->dialog->texts.end()) show.texts.push_back({id, t->second});
  }
  log(*i, "dialog " + std::to_string(show.templateId) + " shown with " + std::to_string(show.texts.size()) + " texts");
  i->caller->sendToTerminal(show);
}

std::uint16_t HostRuntime::createDialog(std::uint32_t inst, std::uint16_t templateId, const void* module) {
  Instance* i = find(inst, "HostCreateDialog");
  if (!i) return DM_NO_DIALOG;
  // Any address inside the module will do: dladdr gives the file it was loaded from, and the
  // dialog is read from that file's resources.
  Dl_info info{};
  if (!module || ::dladdr(module, &info) == 0 || !info.dli_fname) {
    log(*i, "HostCreateDialog: the address lies in no module");
    return DM_NO_DIALOG;
  }
  res::Resources resources = res::fileResources(info.dli_fname);
  res::ByteView bytes = resources.dialog(templateId);
  auto decoded = res::decodeDialogTemplate(bytes);
  if (bytes.empty() || !decoded) {
    log(*i, "HostCreateDialog: no dialog " + std::to_string(templateId) + " in " + info.dli_fname);
    return DM_NO_DIALOG;
  }
  Dialog d;
  d.templateId = templateId;
  d.bytes.assign(bytes.begin(), bytes.end());
  for (const auto& c : decoded->controls) {
    // Controls whose id does not fit 16 bits, such as -1, cannot be addressed by setDialogText and
    // are not listed.
    if (c.id >= 0 && c.id <= 0xFFFF) d.controlIds.push_back(static_cast<std::uint16_t>(c.id));
  }
  // Replaces an earlier dialog along with the texts set for it. Nothing reaches the terminal until
  // showDialog.
  i->dialog = std::move(d);
  return 1;
}

void HostRuntime::setDialogText(std::uint32_t inst, std::uint16_t controlId, const char* text) {
  Instance* i = find(inst, "HostSetDialogText");
  if (!i || !i->dialog) return;
  const auto& ids = i->dialog->controlIds;
  // A text for a control the template does not have is ignored.
  if (std::find(ids.begin(), ids.end(), controlId) == ids.end()) return;
  i->dialog->texts[controlId] = boundedText(text, kMaxDialogText);
}

void HostRuntime::getUserHandle(std::uint32_t inst, char* buffer, std::uint16_t size) {
  if (!buffer || size == 0) return;
  Instance* i = find(inst, "HostGetUserHandle");
  std::string handle = i ? i->handle : std::string();
  // A size of 8 lets through at most 7 bytes and the null. An unknown instance gives an empty
  // string, so the buffer is filled either way.
  std::size_t n = std::min<std::size_t>(handle.size(), size - 1u);
  std::memcpy(buffer, handle.data(), n);
  buffer[n] = '\0';
}

void HostRuntime::setPlugName(std::uint32_t inst, const char* name) {
  if (Instance* i = find(inst, "HostSetPlugName")) i->plugName = boundedText(name, 255);
}

void HostRuntime::setTitle(std::uint32_t inst, const char* title) {
  if (Instance* i = find(inst, "HostSetTitle")) i->title = boundedText(title, 255);
}

void HostRuntime::endInstance(std::uint32_t inst) {
  // Only marks the instance. It lives on until destroy, which uses the mark for its log line.
  if (Instance* i = find(inst, "HostEndInstance")) i->endCalled = true;
}

std::int32_t HostRuntime::beginCommand(std::uint32_t inst) {
  // The lookup serves only to log an unknown instance number.
  find(inst, "HostBeginCommand");
  return 0;
}

void HostRuntime::endCommand(std::uint32_t inst) { find(inst, "HostEndCommand"); }

void HostRuntime::setCommandResult(std::uint32_t inst, std::uint16_t result) {
  if (Instance* i = find(inst, "HostSetCommandResult"); i && result == DM_COMMAND_CLOSING) {
    log(*i, "command result 1: the client is closing");
  }
}

std::uint16_t HostRuntime::poll(std::uint32_t inst) {
  Instance* i = find(inst, "HostPoll");
  // An instance that no longer exists reads as a dropped link.
  return static_cast<std::uint16_t>(i ? i->status : LinkStatus::Dropped);
}

void HostRuntime::startPlug(std::uint32_t inst, const char* moduleFile, const char* extra) {
  (void)extra;
  Instance* i = find(inst, "HostStartPlug");
  if (!i) return;
  std::string name = boundedText(moduleFile, 255);
  // The name must match an entry exactly; this is checked before any attempt to load the module.
  if (std::find(startable_.begin(), startable_.end(), name) == startable_.end()) {
    log(*i, "HostStartPlug refused: '" + name + "' is not on the list of modules that may be started");
    return;
  }
  std::string error;
  if (!module(name, error)) {
    log(*i, "HostStartPlug refused: " + error);
    return;
  }
  if (!i->caller) return;
  std::uint64_t callerId = i->caller->id();
  // One slot per caller and module, taken now so that a second request arriving before the posted
  // start is caught too. Its value tells whether the notice about ignored requests was logged,
  // which keeps repeats out of the log.
  auto [slot, fresh] = running_.try_emplace({callerId, name}, false);
  if (!fresh) {
    if (!slot->second) log(*i, name + " runs for this caller already: further requests are ignored until it ends");
    slot->second = true;
    return;
  }
  // Started after the calling entry point has returned: entry points never nest.
  asio::post(io_, [this, callerId, name] { startStarted(callerId, name); });
}

void HostRuntime::startStarted(std::uint64_t callerId, const std::string& moduleName) {
  auto c = callers_.find(callerId);
  std::string error;
  // The caller may have left between the request and this run; the slot is then released.
  PlugModule* m = c == callers_.end() ? nullptr : module(moduleName, error);
  if (!m) {
    running_.erase({callerId, moduleName});
    return;
  }
  std::uint32_t inst = newInstance(*m, *c->second.port);
  // Lets destroy know that it must release the slot in running_.
  instances_[inst].started = true;
  char buffer[kNameBuffer] = {};
  enter(instances_.at(inst), [&] { m->entry().PLUGTYPE(inst, buffer); });
  if (Instance* i = find(inst, "PLUGTYPE")) {
    log(*i, "started for the caller");
    // In contrast to startGame, PLUGPROCESS follows at once, without waiting for a message from
    // the terminal.
    process(*i);
  }
}

void* HostRuntime::getInstanceData(std::uint32_t inst) {
  Instance* i = find(inst, "HostGetInstanceData");
  return i ? i->data : nullptr;
}

void HostRuntime::setInstanceData(std::uint32_t inst, void* data) {
  // Only the pointer is kept. destroy does not free what it points to, so that stays the module's
  // task.
  if (Instance* i = find(inst, "HostSetInstanceData")) i->data = data;
}

void HostRuntime::sendData(std::uint32_t inst, const void* bytes, std::uint16_t length) {
  Instance* i = find(inst, "HostSendData");
  // Null bytes are accepted only with length 0, which sends an empty message.
  if (!i || !i->caller || (!bytes && length)) return;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // The bytes are copied, so the module may reuse its buffer after the call.
  i->caller->sendToTerminal(net::PlugData{inst, net::Bytes(p, p + length)});
}

}  // namespace dm::host
