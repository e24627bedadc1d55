// Delivery of the eight client files as the host and the terminal do it, beside
// a raw TCP copy of the same bytes, interleaved and repeated in one run on
// loopback.
//
// Host: net::Listener and net::Session, host::FileDelivery from host::ClientFiles,
// pumped to the caller's high water as the host's Caller does.
// Terminal: net::Connector; its events go to a second thread (the terminal's UI
// thread), which runs the terminal's own receiving code: an IncomingFile per
// file (SHA-256 on the terminal's hashing threads as the bytes arrive, checked
// against the signed manifest and the host's hash, written once into a cache
// folder), and at GameStart every file of the manifest must be among the
// checked ones.
// Raw copy: the same bytes from memory down a bare TCP socket in 64 KiB writes,
// read into one buffer.
// TLS records alone: the same bytes encrypted and decrypted in memory by the
// host's and the terminal's TLS settings, each half timed ("encrypt",
// "decrypt"); the raw copy's time plus encrypting bounds what a TLS delivery
// can reach, as one host thread does both.
//
// Each copy is timed in the thread that asks for the bytes and reads them;
// each delivery on the terminal's UI thread, from its StartGame to its start
// of the game, as the terminal's own wait; "written" on the main thread.
//
// Each round times every kind once, in a shuffled order; the ratio of a round
// is raw time / delivery time of that round. The last lines give the median
// and range of the rounds' ratios with their targets.
//
//   bench_net [ROUNDS [DELIVERIES_PER_ROUND]]   (default 11 rounds of 20)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <openssl/ssl.h>

#include "host/delivery.h"
#include "net/connector.h"
#include "net/listener.h"
#include "net/manifest.h"
#include "net/session.h"
#include "net/sha256.h"
#include "net/tls.h"
#include "terminal/bundle_cache.h"
#include "terminal/cache_writer.h"

namespace {

using namespace dm;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// What the host's Caller keeps queued ahead of the socket while it delivers.
constexpr std::size_t kHighWater = 512 * 1024;

std::vector<std::string> bundleNames() { return {net::kBundleFiles.begin(), net::kBundleFiles.end()}; }

net::Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return net::Bytes(std::istreambuf_iterator<char>(in), {});
}

net::Bytes bundleBytes() {
  net::Bytes all;
  for (const auto& n : bundleNames()) {
    net::Bytes one = readFile(fs::path(DM_BUNDLE_DIR) / n);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

net::BundleManifest bundleManifest() {
  std::string error;
  auto manifest = net::parseManifest(readFile(fs::path(DM_BUNDLE_DIR) / net::kManifestFile), error);
  if (!manifest) throw std::runtime_error("the built bundle's manifest: " + error);
  return *manifest;
}

// Answers each StartGame with the whole delivery and a GameStart, as the host does.
class DeliveryHost {
 public:
  explicit DeliveryHost(asio::ssl::context* tls) {
    net::ListenerOptions o;
    o.endpoint = {asio::ip::make_address("127.0.0.1"), 0};
    o.tls = tls;
    listener_ = net::Listener::open(
        io_, o,
        {[this](net::Link link, std::shared_ptr<net::Admission>) { accept(std::move(link)); }, nullptr, nullptr});
    listener_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~DeliveryHost() {
    asio::post(io_, [this] {
      listener_->close();
      if (session_) session_->stop();
    });
    work_.reset();
    thread_.join();
  }
  std::uint16_t port() const { return listener_->localEndpoint().port(); }

 private:
  void accept(net::Link link) {
    session_ = net::Session::create(std::move(link));
    session_->start({[this](net::Message&& m) {
                       if (std::holds_alternative<net::Hello>(m)) session_->send(net::Hello{});
                       if (std::holds_alternative<net::StartGame>(m)) begin();
                     },
                     nullptr, [this] { pump(); }});
  }
  void begin() {
    std::string problem;
    delivery_ = host::FileDelivery::open(DM_BUNDLE_DIR, bundleNames(), files_, problem);
    if (!delivery_) throw std::runtime_error(problem);
    {
      // As the host does: the announcement and the first chunk in one write.
      net::Session::Batch batch(*session_);
      session_->send(net::DeliveryBegin{0, delivery_->fileCount()});
      pump(net::kFileChunkSize);
    }
    pump();
  }
  void pump(std::size_t upTo = kHighWater) {
    while (delivery_ && session_->queuedBytes() < upTo) {
      auto frame = delivery_->nextFrame();
      if (!frame) {
        delivery_.reset();
        session_->send(net::GameStart{1, "bench", "dealdesk.dll", net::Delivery::Delivered});
        return;
      }
      session_->sendRaw(std::move(*frame));
    }
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  std::shared_ptr<net::Listener> listener_;
  std::shared_ptr<net::Session> session_;
  std::unique_ptr<host::FileDelivery> delivery_;
  host::ClientFiles files_;  // as the host keeps them: each file read and hashed once
  std::thread thread_;
};

// The terminal's side: the network thread queues every event, the "UI thread"
// takes them in order and runs the terminal's receiving code.
class DeliveryTerminal {
 public:
  DeliveryTerminal(std::uint16_t port, bool tls, const fs::path& cacheFolder)
      : manifest_(bundleManifest()),
        cache_(cacheFolder),
        ui_([this] { run(); }),
        connector_(options(port, tls), [this](net::LinkEvent&& e) { queue(std::move(e)); }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return up_ || !problem_.empty(); });
  }
  ~DeliveryTerminal() {
    connector_.close();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    ui_.join();
  }
  // One StartGame to a GameStart with every file checked; the problem otherwise.
  // The UI thread sends the StartGame and starts the game, as in the terminal.
  std::string deliverOnce() {
    std::unique_lock lock(mutex_);
    started_ = false;
    startWanted_ = true;
    queued_.notify_one();
    changed_.wait(lock, [this] { return started_ || !problem_.empty(); });
    return problem_;
  }
  // The last delivery on the UI thread's clock: from its StartGame to the game's start.
  double lastSeconds() {
    std::lock_guard lock(mutex_);
    return std::chrono::duration<double>(startedAt_ - sentAt_).count();
  }
  // Once the files of every delivery so far are in the cache folder.
  std::string written() {
    writer_.waitIdle();
    std::lock_guard lock(mutex_);
    return problem_;
  }

 private:
  static net::ConnectOptions options(std::uint16_t port, bool tls) {
    net::ConnectOptions o;
    o.host = "127.0.0.1";
    o.port = port;
    o.transport = tls ? net::TransportChoice::Tls : net::TransportChoice::Auto;
    o.checkCertificate = [](const std::string&, std::string&) { return net::CertificateVerdict::Accept; };
    return o;
  }
  void queue(net::LinkEvent&& e) {
    const auto* m = std::get_if<net::Message>(&e);
    const bool chunk = m && std::holds_alternative<net::FileChunk>(*m);
    {
      std::lock_guard lock(mutex_);
      if (chunk && firstChunkAt_ < sentAt_) firstChunkAt_ = SteadyClock::now();
      events_.push_back(std::move(e));
    }
    queued_.notify_one();
  }
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      queued_.wait(lock, [this] { return stopping_ || startWanted_ || !events_.empty(); });
      if (startWanted_) {
        startWanted_ = false;
        sentAt_ = SteadyClock::now();
        connector_.send(net::StartGame{});
        continue;
      }
      if (events_.empty()) return;
      net::LinkEvent e = std::move(events_.front());
      events_.pop_front();
      lock.unlock();
      const auto* m = std::get_if<net::Message>(&e);
      bool wake = !m || std::holds_alternative<net::GameStart>(*m);
      std::string problem = handle(e);
      lock.lock();
      if (!problem.empty() && problem_.empty()) problem_ = problem, wake = true;
      if (wake) changed_.notify_all();
    }
  }
  // On the UI thread; the problem, or nothing.
  std::string handle(net::LinkEvent& e) {
    if (std::holds_alternative<net::LinkDown>(e)) return "link down: " + std::get<net::LinkDown>(e).reason;
    if (std::holds_alternative<net::LinkUp>(e)) {
      std::lock_guard lock(mutex_);
      up_ = true;
      return {};
    }
    auto& m = std::get<net::Message>(e);
    std::string error;
    if (std::holds_alternative<net::DeliveryBegin>(m)) {
      hashers_.expectFiles();
    } else if (auto* begin = std::get_if<net::FileBegin>(&m)) {
      incoming_ = term::IncomingFile::open(manifest_, begin->name, begin->size, hashers_, error);
    } else if (auto* chunk = std::get_if<net::FileChunk>(&m)) {
      if (incoming_ && !incoming_->write(std::move(chunk->data), error)) incoming_.reset();
    } else if (auto* end = std::get_if<net::FileEnd>(&m)) {
      if (incoming_) {
        ended_.emplace_back(std::move(incoming_), end->sha256);
        // As the terminal posts a check to its UI loop once a file's hash is done.
        const bool module = ended_.back().first->name() == net::kBundleFiles[0];
        ended_.back().first->whenHashed([this, module] {
          if (module) moduleHashedAt_ = SteadyClock::now();
          queue(net::Message{net::Ping{}});
        });
      }
    } else if (std::holds_alternative<net::Ping>(m)) {
      takeHashedFiles(false, error);
    } else if (std::holds_alternative<net::GameStart>(m)) {
      if (!takeHashedFiles(true, error)) return error;
      for (const auto& entry : manifest_.files) {
        if (!verified_.contains(entry.name)) return "not checked: " + entry.name;
      }
      verified_.clear();
      std::lock_guard lock(mutex_);
      startedAt_ = SteadyClock::now();
      started_ = true;
      auto us = [this](SteadyClock::time_point t) {
        return std::chrono::duration<double, std::micro>(t - sentAt_).count();
      };
      // The hashing thread says so just after the hash is done: the check may have come first.
      const auto hashed =
          std::min(moduleHashedAt_.load() < sentAt_ ? moduleCheckedAt_ : moduleHashedAt_.load(), moduleCheckedAt_);
      timeline_.push_back({us(firstChunkAt_), us(hashed), us(startedAt_)});
    }
    return error;
  }

  // As the terminal does: a file's check waits for its hash only when it must.
  bool takeHashedFiles(bool wait, std::string& error) {
    while (!ended_.empty()) {
      auto& [file, hostHash] = ended_.front();
      if (!wait && !file->hashed()) return true;
      auto bytes = file->finish(hostHash, error);
      if (!bytes) return false;
      if (file->name() == net::kBundleFiles[0]) moduleCheckedAt_ = SteadyClock::now();
      writer_.store(cache_.pathOf(file->name()), bytes);
      verified_[file->name()] = std::move(bytes);
      ended_.pop_front();
    }
    return true;
  }

  const net::BundleManifest manifest_;
  const term::BundleCache cache_;
  term::FileHashers hashers_;
  std::unique_ptr<term::IncomingFile> incoming_;
  std::deque<std::pair<std::unique_ptr<term::IncomingFile>, net::Sha256>> ended_;
  term::VerifiedFiles verified_;
  std::mutex mutex_;
  std::condition_variable queued_, changed_;
  std::deque<net::LinkEvent> events_;
  bool up_ = false, started_ = false, stopping_ = false, startWanted_ = false;
  SteadyClock::time_point sentAt_, startedAt_, firstChunkAt_;
  std::atomic<SteadyClock::time_point> moduleHashedAt_{};  // set on a hashing thread
  SteadyClock::time_point moduleCheckedAt_;

 public:
  // Microseconds after each delivery's StartGame: the first chunk at the
  // network thread, the module's hash done, the game started.
  struct Timeline {
    double firstChunk, moduleHashed, started;
  };
  std::vector<Timeline> timeline() {
    std::lock_guard lock(mutex_);
    return timeline_;
  }

 private:
  std::vector<Timeline> timeline_;
  std::string problem_;
  term::CacheWriter writer_{[this](const std::string& line) {
    std::lock_guard lock(mutex_);
    problem_ = line;
  }};
  std::thread ui_;
  net::Connector connector_;
};

// The same bytes, from memory, in 64 KiB writes down a bare TCP socket.
class RawCopy {
 public:
  explicit RawCopy(const net::Bytes& bytes)
      : bytes_(bytes), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), client_(io_), sink_(bytes.size()) {
    sender_ = std::thread([this] { serve(); });
    client_.connect(acceptor_.local_endpoint());
    client_.set_option(asio::ip::tcp::no_delay(true));
  }
  ~RawCopy() {
    client_.close();
    sender_.join();
  }
  std::string copyOnce() {
    char request = 1;
    asio::write(client_, asio::buffer(&request, 1));
    asio::read(client_, asio::buffer(sink_));
    return sink_ == bytes_ ? "" : "raw copy: bytes differ";
  }

 private:
  void serve() {
    asio::ip::tcp::socket s = acceptor_.accept();
    s.set_option(asio::ip::tcp::no_delay(true));
    char request;
    asio::error_code ec;
    while (asio::read(s, asio::buffer(&request, 1), ec) == 1) {
      for (std::size_t at = 0; at < bytes_.size(); at += net::kFileChunkSize) {
        asio::write(s, asio::buffer(bytes_.data() + at, std::min(net::kFileChunkSize, bytes_.size() - at)), ec);
      }
    }
  }

  const net::Bytes& bytes_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket client_;
  net::Bytes sink_;
  std::thread sender_;
};

// The records of a TLS delivery without a socket: the host's end encrypts the
// bytes in 64 KiB writes into memory, the terminal's end decrypts them, each
// timed on its own. Encrypting is what TLS adds to the raw copy's sending on
// the host's one thread; decrypting is what it adds on the terminal's network thread.
class TlsRecords {
 public:
  TlsRecords(asio::ssl::context& hostContext, const net::Bytes& bytes)
      : bytes_(bytes), terminalContext_(net::makeClientTlsContext()), sink_(bytes.size()) {
    host_ = SSL_new(hostContext.native_handle());
    terminal_ = SSL_new(terminalContext_->native_handle());
    BIO *hostEnd = nullptr, *terminalEnd = nullptr;
    // Room for every record of one delivery.
    BIO_new_bio_pair(&hostEnd, 2 * bytes.size() + 65536, &terminalEnd, 2 * bytes.size() + 65536);
    SSL_set_bio(host_, hostEnd, hostEnd);
    SSL_set_bio(terminal_, terminalEnd, terminalEnd);
    SSL_set_accept_state(host_);
    SSL_set_connect_state(terminal_);
    for (int i = 0; i < 20 && !(SSL_is_init_finished(host_) && SSL_is_init_finished(terminal_)); ++i) {
      SSL_do_handshake(terminal_);
      SSL_do_handshake(host_);
    }
    if (!SSL_is_init_finished(host_) || !SSL_is_init_finished(terminal_)) {
      throw std::runtime_error("TLS records: no handshake in memory");
    }
  }
  ~TlsRecords() {
    SSL_free(host_);
    SSL_free(terminal_);
  }
  std::string roundTrip() {
    auto t0 = SteadyClock::now();
    for (std::size_t at = 0, n = 0; at < bytes_.size(); at += n) {
      if (SSL_write_ex(host_, bytes_.data() + at, std::min(net::kFileChunkSize, bytes_.size() - at), &n) != 1) {
        return "TLS records: the host's end did not take the bytes";
      }
    }
    auto t1 = SteadyClock::now();
    for (std::size_t got = 0, n = 0; got < sink_.size(); got += n) {
      if (SSL_read_ex(terminal_, sink_.data() + got, sink_.size() - got, &n) != 1) {
        return "TLS records: the terminal's end read no bytes";
      }
    }
    encrypting = std::chrono::duration<double>(t1 - t0).count();
    decrypting = std::chrono::duration<double>(SteadyClock::now() - t1).count();
    return sink_ == bytes_ ? "" : "TLS records: bytes differ";
  }
  double encrypting = 0, decrypting = 0;

 private:
  const net::Bytes& bytes_;
  std::unique_ptr<asio::ssl::context> terminalContext_;
  SSL *host_ = nullptr, *terminal_ = nullptr;
  net::Bytes sink_;
};

struct TempFolder {
  TempFolder() : path(fs::temp_directory_path() / ("dm-bench-net-" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

std::unique_ptr<asio::ssl::context> tlsContext(const fs::path& folder) {
  std::string error;
  net::createSelfSignedCertificate((folder / "k").string(), (folder / "c").string(), "bench", error);
  auto context = net::makeServerTlsContext((folder / "c").string(), (folder / "k").string(), error);
  if (!context) throw std::runtime_error("TLS: " + error);
  return context;
}

using Step = std::function<std::string()>;

// A timed step and what must be done, untimed, before each run of it; with
// `took`, the step's own measure of its time instead of the calling thread's.
struct Kind {
  Step before, timed;
  std::function<double()> took = nullptr;
};

// Seconds per timed run over `count` runs; throws on the first problem.
double secondsPer(int count, const Kind& kind) {
  double total = 0;
  for (int i = 0; i < count; ++i) {
    std::string problem = kind.before();
    auto t0 = SteadyClock::now();
    if (problem.empty()) problem = kind.timed();
    total += kind.took ? kind.took() : std::chrono::duration<double>(SteadyClock::now() - t0).count();
    if (!problem.empty()) throw std::runtime_error(problem);
  }
  return total / count;
}

struct Spread {
  double median, low, high;
};

Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const int perRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  try {
    const net::Bytes bytes = bundleBytes();
    TempFolder temp;
    fs::create_directories(temp.path / "tls");
    auto tls = tlsContext(temp.path / "tls");
    DeliveryHost plainHost(nullptr), tlsHost(tls.get());
    DeliveryTerminal plain(plainHost.port(), false, temp.path / "plain");
    DeliveryTerminal secure(tlsHost.port(), true, temp.path / "tls-cache");
    RawCopy raw(bytes);
    TlsRecords records(*tls, bytes);
    // One untimed warm-up each: the host reads and hashes its files once.
    plain.deliverOnce(), secure.deliverOnce(), raw.copyOnce(), records.roundTrip();

    // Each delivery starts with the previous one's cache files written.
    // "plain" and "tls" end where the game starts (the terminal's writer
    // thread still putting the files in the cache); "written" ends with them there.
    const Step nothing = [] { return std::string(); };
    const std::map<std::string, Kind> kinds = {
        {"raw", {nothing, [&] { return raw.copyOnce(); }}},
        {"plain",
         {[&] { return plain.written(); }, [&] { return plain.deliverOnce(); }, [&] { return plain.lastSeconds(); }}},
        {"tls",
         {[&] { return secure.written(); }, [&] { return secure.deliverOnce(); },
          [&] { return secure.lastSeconds(); }}},
        {"written", {[&] { return plain.written(); }, [&] { return plain.deliverOnce() + plain.written(); }}},
        {"encrypt", {nothing, [&] { return records.roundTrip(); }, [&] { return records.encrypting; }}},
        {"decrypt", {nothing, [&] { return records.roundTrip(); }, [&] { return records.decrypting; }}},
    };
    std::map<std::string, std::vector<double>> seconds, ratios;
    std::mt19937 shuffle(12345);
    std::vector<std::string> order = {"raw", "plain", "tls", "written", "encrypt", "decrypt"};
    for (int r = 0; r < rounds; ++r) {
      std::shuffle(order.begin(), order.end(), shuffle);
      std::map<std::string, double> round;
      for (const auto& kind : order) round[kind] = secondsPer(perRound, kinds.at(kind));
      for (const auto& [kind, s] : round) seconds[kind].push_back(s);
      ratios["plain"].push_back(round["raw"] / round["plain"]);
      ratios["tls"].push_back(round["raw"] / round["tls"]);
      ratios["written"].push_back(round["raw"] / round["written"]);
      ratios["tls at best"].push_back(round["raw"] / (round["raw"] + round["encrypt"]));
    }
    std::printf("bundle: %zu bytes in %zu files; %d rounds of %d deliveries, kinds in shuffled order\n", bytes.size(),
                bundleNames().size(), rounds, perRound);
    for (const auto& [kind, v] : seconds) {
      Spread s = spreadOf(v);
      std::printf("%-7s %.3f ms a delivery (%.3f-%.3f), %.0f MB/s\n", kind.c_str(), s.median * 1e3, s.low * 1e3,
                  s.high * 1e3, static_cast<double>(bytes.size()) / s.median / 1e6);
    }
    Spread b = spreadOf(ratios["tls at best"]);
    std::printf("TLS delivery at best %.2fx (%.2f-%.2f) of the raw copy: the host's one thread encrypts and sends\n",
                b.median, b.low, b.high);
    // Where a plain delivery's time goes, and the least it could take: its
    // first chunk has to arrive, and the module's SHA-256 is one stream.
    std::vector<double> firstChunk, moduleHashed, started;
    for (const auto& t : plain.timeline()) {
      firstChunk.push_back(t.firstChunk), moduleHashed.push_back(t.moduleHashed), started.push_back(t.started);
    }
    const net::Bytes module = readFile(fs::path(DM_BUNDLE_DIR) / net::kBundleFiles[0]);
    std::vector<double> hashAlone;
    for (int i = 0; i < 50; ++i) {
      auto t0 = SteadyClock::now();
      net::sha256Of(module);
      hashAlone.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
    }
    Spread f = spreadOf(firstChunk), m = spreadOf(moduleHashed), g = spreadOf(started), h = spreadOf(hashAlone);
    std::printf(
        "plain delivery, us after its StartGame (median, range): first chunk in %.0f (%.0f-%.0f), module hashed "
        "%.0f (%.0f-%.0f), game started %.0f (%.0f-%.0f)\n",
        f.median, f.low, f.high, m.median, m.low, m.high, g.median, g.low, g.high);
    const double rawUs = spreadOf(seconds["raw"]).median * 1e6;
    std::printf(
        "SHA-256 of the module alone (%zu bytes, one thread, from memory): %.0f us (%.0f-%.0f); a delivery "
        "ends no sooner than its first chunk plus that: raw copy / that floor %.2fx\n",
        module.size(), h.median, h.low, h.high, rawUs / (f.median + h.median));
    Spread w = spreadOf(ratios["written"]);
    std::printf("ratio %.2fx (%.2f-%.2f) plain delivery until its files are in the cache / raw copy\n", w.median, w.low,
                w.high);
    Spread t = spreadOf(ratios["tls"]), p = spreadOf(ratios["plain"]);
    std::printf("ratio %.2fx (%.2f-%.2f) TLS delivery with the hash checks / raw copy (target >= 0.5x)\n", t.median,
                t.low, t.high);
    std::printf("ratio %.2fx (%.2f-%.2f) plain delivery with the hash checks / raw copy (target >= 0.8x)\n", p.median,
                p.low, p.high);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_net: %s\n", e.what());
    return 1;
  }
  return 0;
}
