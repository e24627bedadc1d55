// Delivery of the eight client files over dm_net (the host's FileDelivery sending,
// the terminal's Connector receiving) beside a raw TCP copy of the same bytes
// read from the same files, in the same run on loopback. The program ends by
// printing the throughput ratio (target: at least 0.5).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "host/delivery.h"
#include "net/connector.h"
#include "net/listener.h"
#include "net/manifest.h"
#include "net/session.h"
#include "net/sha256.h"
#include "net/tls.h"

namespace {

using namespace dm;
namespace fs = std::filesystem;

std::vector<std::string> bundleNames() { return {net::kBundleFiles.begin(), net::kBundleFiles.end()}; }

std::uint64_t bundleBytes() {
  std::uint64_t total = 0;
  for (const auto& n : bundleNames()) total += fs::file_size(std::string(DM_BUNDLE_DIR) + "/" + n);
  return total;
}

// The best seconds per delivery of each benchmark over its repetitions, for the
// closing ratio (best against best, as other work on the machine only slows runs).
std::map<std::string, double> secondsPerRun;

void record(const std::string& name, double seconds) {
  auto [it, fresh] = secondsPerRun.emplace(name, seconds);
  if (!fresh) it->second = std::min(it->second, seconds);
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
    delivery_ = host::FileDelivery::open(DM_BUNDLE_DIR, bundleNames(), hashes_, problem);
    session_->send(net::DeliveryBegin{static_cast<std::uint32_t>(bundleBytes()), delivery_->fileCount()});
    pump();
  }
  void pump() {
    while (delivery_ && session_->queuedBytes() < 512 * 1024) {
      std::string problem;
      auto frame = delivery_->nextFrame(problem);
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
  host::FileHashes hashes_;  // as the host keeps them: each file is hashed once
  std::thread thread_;
};

enum class Check { ReceiveOnly, VerifyHashes };

// The terminal's side: collects the files and signals GameStart.
class DeliveryTerminal {
 public:
  DeliveryTerminal(std::uint16_t port, bool tls, Check check)
      : check_(check), connector_(options(port, tls), [this](net::LinkEvent&& e) { onEvent(std::move(e)); }) {
    wait([this] { return up_ || down_; });
  }
  bool ok() const { return up_ && !down_; }
  // One StartGame to GameStart; false when the link went down.
  bool deliverOnce() {
    {
      std::lock_guard lock(mutex_);
      started_ = false;
      received_ = 0;
    }
    connector_.send(net::StartGame{});
    wait([this] { return started_ || down_; });
    return started_;
  }
  std::uint64_t received() const { return received_; }

 private:
  static net::ConnectOptions options(std::uint16_t port, bool tls) {
    net::ConnectOptions o;
    o.host = "127.0.0.1";
    o.port = port;
    o.transport = tls ? net::TransportChoice::Tls : net::TransportChoice::Auto;
    o.checkCertificate = [](const std::string&, std::string&) { return net::CertificateVerdict::Accept; };
    return o;
  }
  template <typename Pred>
  void wait(Pred pred) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, pred);
  }
  void onEvent(net::LinkEvent&& e) {
    std::lock_guard lock(mutex_);
    bool wake = !std::holds_alternative<net::Message>(e);
    if (std::holds_alternative<net::LinkUp>(e)) up_ = true;
    if (std::holds_alternative<net::LinkDown>(e)) down_ = true;
    if (auto* m = std::get_if<net::Message>(&e)) {
      if (auto* c = std::get_if<net::FileChunk>(m)) {
        received_ += c->data.size();
        if (check_ == Check::VerifyHashes) hasher_.update(c->data);
      }
      if (auto* end = std::get_if<net::FileEnd>(m); end && check_ == Check::VerifyHashes) {
        if (hasher_.finish() != end->sha256) down_ = true;
      }
      if (std::holds_alternative<net::GameStart>(*m)) started_ = wake = true;
    }
    if (wake) changed_.notify_all();
  }

  Check check_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool up_ = false, down_ = false, started_ = false;
  std::uint64_t received_ = 0;
  net::Sha256Hasher hasher_;
  net::Connector connector_;
};

struct TlsFiles {
  TlsFiles() {
    dir = fs::temp_directory_path() / ("dm-bench-net-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    net::createSelfSignedCertificate((dir / "k").string(), (dir / "c").string(), "bench", error);
    context = net::makeServerTlsContext((dir / "c").string(), (dir / "k").string(), error);
  }
  ~TlsFiles() { fs::remove_all(dir); }
  fs::path dir;
  std::unique_ptr<asio::ssl::context> context;
};

void BM_DeliveryOverDmNet(benchmark::State& state) {
  bool tls = state.range(0) == 1;
  Check check = state.range(1) == 1 ? Check::VerifyHashes : Check::ReceiveOnly;
  static TlsFiles files;
  DeliveryHost host(tls ? files.context.get() : nullptr);
  DeliveryTerminal terminal(host.port(), tls, check);
  if (!terminal.ok()) return state.SkipWithError("no link");
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!terminal.deliverOnce()) return state.SkipWithError("delivery failed");
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  if (terminal.received() != bundleBytes()) return state.SkipWithError("bytes lost");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bundleBytes()));
  record(std::string(tls ? "tls" : "plain") + (check == Check::VerifyHashes ? "+verify" : ""),
         total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DeliveryOverDmNet)
    ->ArgNames({"tls", "verify"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same bytes, read from the same files in 64 KiB pieces, down a bare TCP socket.
void BM_RawSocketCopy(benchmark::State& state) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::uint64_t bytes = bundleBytes();
  std::thread sender([&] {
    asio::ip::tcp::socket s = acceptor.accept();
    s.set_option(asio::ip::tcp::no_delay(true));
    std::vector<std::uint8_t> buf(net::kFileChunkSize);
    char request;
    asio::error_code ec;
    while (asio::read(s, asio::buffer(&request, 1), ec) == 1) {
      for (const auto& n : bundleNames()) {
        int fd = ::open((std::string(DM_BUNDLE_DIR) + "/" + n).c_str(), O_RDONLY);
        ssize_t got;
        while ((got = ::read(fd, buf.data(), buf.size())) > 0) asio::write(s, asio::buffer(buf.data(), got));
        ::close(fd);
      }
    }
  });
  asio::ip::tcp::socket c(io);
  c.connect(acceptor.local_endpoint());
  c.set_option(asio::ip::tcp::no_delay(true));
  std::vector<std::uint8_t> sink(bytes);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    char request = 1;
    asio::write(c, asio::buffer(&request, 1));
    asio::read(c, asio::buffer(sink));
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  c.close();
  sender.join();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  record("raw", total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RawSocketCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("bundle: %llu bytes in %zu files\n", static_cast<unsigned long long>(bundleBytes()),
              bundleNames().size());
  auto raw = secondsPerRun.find("raw");
  if (raw == secondsPerRun.end()) return 0;
  for (const auto& [name, seconds] : secondsPerRun) {
    if (name == "raw") continue;
    std::printf("delivery (%s) / raw copy throughput: %.2f (target >= 0.5 for plain)\n", name.c_str(),
                raw->second / seconds);
  }
  return 0;
}
