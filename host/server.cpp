/*
 * Brings one host up, runs its event loop and takes it down. serve() settles what must be decided
 * once, the listening address and the number of workers, then calls serveOne() directly or hands
 * it to runWorkers(). serveOne() checks the data folder, accounts, certificate, results and
 * modules before it opens the listener, so a host that cannot work turns no caller away halfway.
 * Its locals are the host's state: the callbacks hold references to them, and they are destroyed
 * in reverse order, so one whose destructor needs another must be declared after it.
 */
#include "host/server.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unordered_map>

#include "common/top_ten_table.h"
#include "host/caller.h"
#include "host/control_socket.h"
#include "host/hash_pool.h"
#include "host/host_metrics.h"
#include "host/host_runtime.h"
#include "host/listen_address.h"
#include "host/log.h"
#include "host/login_throttle.h"
#include "host/metrics_endpoint.h"
#include "host/one_time_token.h"
#include "host/password_hash.h"
#include "host/pg_connection.h"
#include "host/pg_result_store.h"
#include "host/pool_gather.h"
#include "host/result_journal.h"
#include "host/result_writer.h"
#include "host/server_context.h"
#include "host/service_notify.h"
#include "host/status_report.h"
#include "host/store_choice.h"
#include "host/tls_files.h"
#include "host/top_ten_fold.h"
#include "host/top_ten_keeper.h"
#include "host/worker_pool.h"
#include "net/listener.h"
#include "net/sliced_work.h"
#include "net/tls.h"

namespace dm::host {

namespace {

// Password checks queued per hashing thread before a login is told to come back.
constexpr std::size_t kPendingHashesPerThread = 4;
// Descriptors kept back for what is not a caller: the listener, the data files,
// the accounts database, the modules, the event loop's own.
constexpr rlim_t kReservedDescriptors = 64;

int fail(const std::string& line) {
  std::cerr << "drawmaster-host: " << line << "\n";
  return 1;
}

// Tells whoever started the host that it listens: one line with the address on `fd`, which is then
// closed so the reader sees the end. With a negative `fd` only the log line is written. A failed
// write is ignored, as the host serves either way.
void announceReady(int fd, const asio::ip::tcp::endpoint& ep) {
  logLine("listening on " + endpointText(ep), {{"address", endpointText(ep)}});
  if (fd < 0) return;
  std::string line = endpointText(ep) + "\n";
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

// Raises the soft descriptor limit to the hard one, since every caller is one
// descriptor; says how many callers that allows and returns that number.
std::size_t callersTheDescriptorsAllow() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024 - kReservedDescriptors;
  rlim_t before = limit.rlim_cur;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = before;
  }
  // No limit at all is taken as 1048576, to leave a finite number to reckon with.
  rlim_t usable = limit.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_cur;
  // The reserve comes off only above 128: 1024 gives 960 callers, while 100 gives 50. Below 64 the
  // unsigned subtraction would wrap; at 128 both ways give 64.
  std::size_t callers = usable > 2 * kReservedDescriptors ? usable - kReservedDescriptors : usable / 2;
  logLine("descriptor limit " + std::to_string(usable) +
          (before < limit.rlim_cur ? " (raised from " + std::to_string(before) + ")" : "") + " allows " +
          std::to_string(callers) + " callers");
  return callers;
}

// "a.dll, b.dll" -> {"a.dll", "b.dll"}
std::vector<std::string> namesIn(const std::string& list) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  // Runs once more when `begin` equals the size, as for an empty list or after a trailing comma;
  // the empty name this yields is dropped.
  while (begin <= list.size()) {
    std::size_t end = std::min(list.find(',', begin), list.size());
    std::string name = list.substr(begin, end - begin);
    name.erase(0, name.find_first_not_of(' '));
    // For a name of spaces only, the line above has already emptied it; find_last_not_of() then
    // gives npos, and npos + 1 is 0, a valid position.
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
    begin = end + 1;
  }
  return names;
}

// A max-callers above 0 is used as given, even beyond what the descriptors allow, with a line in
// the log; otherwise the descriptors decide.
net::ConnectionLimits connectionLimits(const Settings& settings) {
  std::size_t allowed = callersTheDescriptorsAllow();
  net::ConnectionLimits limits;
  limits.total = settings.maxCallers > 0 ? static_cast<std::size_t>(settings.maxCallers) : allowed;
  if (limits.total > allowed) {
    logLine("max-callers " + std::to_string(limits.total) + " is more than the descriptor limit allows (" +
            std::to_string(allowed) + "): accepts will fail and pause beyond that");
  }
  limits.perAddress = static_cast<std::size_t>(settings.maxCallersPerAddress);
  limits.preLogin = static_cast<std::size_t>(settings.maxCallersLoggingIn);
  return limits;
}

std::optional<asio::ip::tcp::endpoint> listenEndpoint(const std::string& listen, std::string& error) {
  auto address = parseListenAddress(listen, error);
  return address ? resolveListenAddress(*address, error) : std::nullopt;
}

// The address a passed socket listens on; nothing when it is not a TCP socket.
std::optional<asio::ip::tcp::endpoint> boundAddress(int fd, std::string& error) {
  asio::ip::tcp::endpoint endpoint;
  socklen_t size = static_cast<socklen_t>(endpoint.capacity());
  int type = 0;
  socklen_t typeSize = sizeof type;
  if (::getsockname(fd, endpoint.data(), &size) != 0 || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 ||
      type != SOCK_STREAM || (endpoint.data()->sa_family != AF_INET && endpoint.data()->sa_family != AF_INET6)) {
    error = "the socket systemd passed is not a TCP listening socket: give the socket unit a ListenStream=";
    return std::nullopt;
  }
  // getsockname() wrote straight into the endpoint's storage, so its length has to be set here;
  // the checks above leave only IPv4 and IPv6.
  endpoint.resize(size);
  return endpoint;
}

using Callers = std::unordered_map<std::uint64_t, std::weak_ptr<Caller>>;

// The map holds weak pointers, so a caller already gone but not yet erased is left out of the
// report. `started` is on the steady clock, which keeps the uptime right when the machine's time
// is set.
HostStatus statusOf(const Callers& callers, std::chrono::steady_clock::time_point started, unsigned workers) {
  HostStatus status;
  status.workers = static_cast<int>(workers);
  status.uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  status.resultsToday = resultsToday().today();
  for (const auto& [id, weak] : callers) {
    if (auto c = weak.lock()) status.callers.push_back(c->status());
  }
  return status;
}

std::unique_ptr<MetricsEndpoint> openMetrics(asio::io_context& io, const std::string& where, MetricsEndpoint::Page page,
                                             std::string& error) {
  auto address = parseListenAddress(where, error);
  auto endpoint = address ? resolveListenAddress(*address, error) : std::nullopt;
  if (!endpoint) {
    error = "--metrics: " + error;
    return nullptr;
  }
  auto opened = MetricsEndpoint::open(io, *endpoint, std::move(page), error);
  if (opened) {
    const std::string url = "http://" + endpointText(opened->localEndpoint()) + "/metrics";
    logLine("metrics at " + url, {{"url", url}});
  }
  return opened;
}

int serveOne(const Settings& settings, const ServeRole& role) {
  if (role.worker) setLogWorker(role.worker);
  std::error_code fsError;
  // Made absolute before the chdir() below, after which a relative path would be looked up inside
  // the data folder; the modules folder gets the same treatment.
  std::string dataDir = std::filesystem::absolute(settings.dataDir, fsError).lexically_normal().string();
  if (!std::filesystem::is_directory(dataDir, fsError)) {
    return fail("the data folder " + dataDir + " does not exist: run 'drawmaster-host init' first");
  }
  std::string modulesDir = std::filesystem::absolute(settings.modulesDir, fsError).lexically_normal().string();
  std::string error;
  std::optional<asio::ip::tcp::endpoint> endpoint = role.sharedEndpoint;
  if (!endpoint) endpoint = listenEndpoint(settings.listen, error);
  if (!endpoint) return fail(error);

  std::optional<OneTimeToken> token;
  // Read before the chdir() too, so a relative path means the folder the host was started in.
  if (!settings.tokenFile.empty()) {
    token = OneTimeToken::fromFile(settings.tokenFile, error);
    if (!token) return fail(error);
  }
  // The modules find "TOPBOARD.DAT" and the client files by bare name here.
  if (::chdir(dataDir.c_str()) != 0) return fail("cannot enter the data folder " + dataDir);
  if (int stale = removeStaleTopTenTempsAtStart(kTopTenFileName)) {
    logLine("removed " + std::to_string(stale) + " temporary files of " + kTopTenFileName + " left by saves that died");
  }
  auto accounts = openAccounts(settings, dataDir, error);
  if (!accounts) return fail(error);
  if (storesAreShared(settings)) logLine("accounts and results in PostgreSQL at " + maskedUrl(settings.accountsUrl));

  std::unique_ptr<asio::ssl::context> tls;
  std::string tlsFingerprint;
  // With a certificate in place callers get TLS on any address, and one that cannot be loaded
  // stops the start rather than falling back to plain links. Without one only a loopback address
  // is served.
  if (std::filesystem::exists(tlsCertificatePath(dataDir), fsError)) {
    tls = net::makeServerTlsContext(tlsCertificatePath(dataDir), tlsKeyPath(dataDir), error);
    if (!tls) return fail(error);
    tlsFingerprint = net::certificateFileFingerprint(tlsCertificatePath(dataDir));
    logLine("TLS fingerprint " + tlsFingerprint, {{"fingerprint", tlsFingerprint}});
  } else if (!endpoint->address().is_loopback()) {
    return fail("no TLS certificate in " + dataDir +
                "/tls, which a host off loopback needs: run 'drawmaster-host init'");
  }

  auto journal = openResults(settings, dataDir, ResultJournal::Create::IfMissing, error);
  if (!journal) return fail(error);
  const std::string tablePath = dataDir + "/" + kTopTenFileName;
  std::unique_ptr<TopTenKeeper> keeper;
  // With a shared database the table is left to a TopTenKeeper, which gets a store of its own
  // beside the writer's. Otherwise this process brings the table up to the journal now, before the
  // ResultWriter below can append more.
  if (storesAreShared(settings)) {
    auto keeperStore = PgResultStore::open(settings.accountsUrl, error);
    if (!keeperStore) return fail(error);
    keeper = std::make_unique<TopTenKeeper>(std::move(keeperStore), tablePath);
  } else {
    switch (catchUpTopTen(*journal, tablePath, error)) {
      case CatchUp::AlreadyCurrent: break;
      case CatchUp::Saved: logLine(tablePath + " caught up with the results journal"); break;
      // Not fatal: the host goes on, and the journal still holds the results.
      case CatchUp::Failed: logLine("results: the table is not caught up with the journal: " + error); break;
    }
  }

  asio::io_context io;
  hostMetrics();
  net::ConnectionGate gate(io, connectionLimits(settings), [](const std::string& line) { logLine(line); });
  // Declared after the journal and `io`, so it is destroyed before them: its destructor still
  // commits what is queued and posts to the loop.
  ResultWriter results(
      *journal, tablePath, [&io](std::function<void()> f) { asio::post(io, std::move(f)); },
      storesAreShared(settings) ? ResultWriter::Sharing::Database : ResultWriter::Sharing::DataFolder);
  HostRuntime runtime(io, modulesDir);
  runtime.setStartable(namesIn(settings.startableModules));
  std::vector<std::string> modules = runtime.startable();
  // The game module is needed whether or not the settings name it. Asking the runtime for each
  // module before listening makes a missing one stop the start.
  modules.insert(modules.begin(), kGameModule);
  for (const auto& name : modules) {
    if (!runtime.module(name, error)) return fail(error);
  }
  // The setting wins, then the number the role brings, then one thread per processor;
  // hardware_concurrency() may return 0, hence the floor of 1. With 8 threads and no queue
  // setting, 8 * 4 = 32 checks may wait.
  std::size_t hashThreads = settings.hashThreads > 0 ? static_cast<std::size_t>(settings.hashThreads)
                            : role.hashThreads       ? role.hashThreads
                                                     : std::max<std::size_t>(1, std::thread::hardware_concurrency());
  std::size_t hashQueue =
      settings.hashQueue > 0 ? static_cast<std::size_t>(settings.hashQueue) : hashThreads * kPendingHashesPerThread;
  HashPool pool(hashThreads, hashQueue);
  LoginThrottle throttle;
  // The decoy costs a full password hash: made beside the start, not before the
  // first accept, and outside the pool so no caller's check waits behind it; a
  // refusal that needs it sooner waits for it.
  std::jthread decoyMaker([] { decoyHash(); });
  ServerContext context{io, settings, runtime, *accounts, pool, throttle, token, dataDir, {}, tlsFingerprint};

  Callers callers;
  // Without this the map would keep a dead entry for each caller that ever connected.
  context.callerClosed = [&callers](std::uint64_t id) { callers.erase(id); };
  std::uint64_t nextCaller = 1;
  net::ListenerOptions options;
  options.endpoint = *endpoint;
  options.adoptFd = role.adoptFd;
  options.tls = tls.get();
  // A login timeout of 5 s also bounds the handshake at 5 s; one of 60 s leaves it at 10 s.
  options.handshakeTimeout = std::min(settings.loginTimeout, std::chrono::milliseconds(10000));
  options.gate = &gate;
  options.sharePort = role.worker != 0;
  options.relayHeadersAtOnce = static_cast<std::size_t>(settings.maxCallersLoggingIn);
  options.spareDescriptors = static_cast<std::size_t>(settings.spareDescriptors);
  for (const auto& relay : settings.proxyRelays) options.proxyRelays.push_back(asio::ip::make_address(relay));
  std::shared_ptr<net::Listener> listener;
  try {
    listener = net::Listener::open(io, options,
                                   {[&](net::Link link, std::shared_ptr<net::Admission> admission) {
                                      auto session = net::Session::create(
                                          std::move(link), static_cast<std::size_t>(settings.maxLoginFrame));
                                      auto caller = Caller::create(nextCaller, session, context, std::move(admission));
                                      // Entered before start(), so a caller that closes at once
                                      // finds its entry to erase. The map does not keep the caller
                                      // alive.
                                      callers[nextCaller++] = caller;
                                      caller->start();
                                    },
                                    [](const std::string& peer, const std::string& reason) {
                                      boundHit("connections");
                                      logLine(peer + ": turned away: " + reason);
                                    },
                                    [](const std::string& line) { logLine(line); }});
  } catch (const std::system_error& e) {
    return fail("cannot listen on " + settings.listen + ": " + e.code().message());
  }
  listener->start();
  const auto started = std::chrono::steady_clock::now();
  // The control socket and the metrics page have one place each: in a pool the
  // first worker offers them and asks the others, each on a socket of its own.
  const bool firstWorker = role.worker <= 1;
  auto control = ControlSocket::open(
      io, controlSocketPath(dataDir, role.worker),
      controlAnswer(io, dataDir, role.worker, role.poolSize, [&] { return statusOf(callers, started, role.poolSize); }),
      error);
  // The host can serve without its control socket, so this is only logged; a metrics page that was
  // asked for and cannot open ends the start.
  if (!control) logLine("control socket: " + error + "; 'drawmaster-host status' will not reach this host");
  std::unique_ptr<MetricsEndpoint> metricsPage;
  if (firstWorker && !settings.metrics.empty() &&
      !(metricsPage = openMetrics(io, settings.metrics, poolMetricsPage(io, dataDir, role.poolSize), error))) {
    return fail(error);
  }
  ServiceNotify notify(io);

  // Registered before the host says it is ready, so a signal sent right after that is held for the
  // loop instead of killing the process.
  asio::signal_set signals(io, SIGINT, SIGTERM);
  // Runs on the loop. New callers are shut out first, then the open ones are stopped, the closes
  // still queued are run and the modules are ended. drain() comes after these so that a result
  // recorded on the way is committed too; it blocks the loop, so while the store keeps failing the
  // host does not stop. io.stop() then lets io.run() return.
  signals.async_wait([&](const asio::error_code& ec, int signal) {
    if (ec) return;
    logLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    notify.stopping();
    listener->close();
    // Strong pointers are collected first, since stop() may lead to callerClosed, which erases
    // from the map being walked.
    std::vector<std::shared_ptr<Caller>> open;
    for (auto& [id, weak] : callers) {
      if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    for (auto& c : open) c->stop("the host is shutting down");
    // Links that ended just before still have their close queued.
    net::SlicedWork::of(io).drainNow();
    runtime.endAll();
    results.drain();
    io.stop();
  });
  // The listener's own address is announced, which has the real port when port 0 was asked for.
  announceReady(role.worker ? role.readyFd : settings.readyFd, listener->localEndpoint());
  notify.ready(endpointText(listener->localEndpoint()));
  io.run();
  logLine("stopped");
  return 0;
}

}  // namespace

int serve(const Settings& settings) {
  std::error_code fsError;
  if (!std::filesystem::is_directory(settings.dataDir, fsError)) {
    return fail("the data folder " + std::filesystem::absolute(settings.dataDir, fsError).lexically_normal().string() +
                " does not exist: run 'drawmaster-host init' first");
  }
  std::string error;
  const int activated = activatedSocket();
  auto endpoint = activated >= 0 ? boundAddress(activated, error) : listenEndpoint(settings.listen, error);
  if (!endpoint) return fail(error);
  if (activated >= 0) logLine("taking the listening socket systemd passed; --listen is not used");
  // Asked once here, so an unreachable database is one line, not one per worker.
  if (storesAreShared(settings) && !PgConnection::open(settings.accountsUrl, error)) return fail(error);
  unsigned workers = settings.workers > 0 ? static_cast<unsigned>(settings.workers)
                                          : std::max(1u, std::thread::hardware_concurrency());
  // A one-time token admits one login; several workers would each admit it.
  if (!settings.tokenFile.empty()) workers = 1;
  if (workers == 1) {
    ServeRole one;
    // Set only for a passed socket; otherwise serveOne() resolves --listen itself.
    if (activated >= 0) one.sharedEndpoint = endpoint;
    one.adoptFd = activated;
    return serveOne(settings, one);
  }
  return runWorkers(settings, *endpoint, workers, serveOne, activated);
}

}  // namespace dm::host
