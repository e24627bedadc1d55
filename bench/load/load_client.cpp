/*
 * Brings TCP callers up through login and game start, then times their request round trips.
 * LoadClient runs on its user's thread and spreads the callers over shards; a shard's single
 * thread owns its callers, so their state needs no locks, and only the atomic ready and failed
 * counters are read from outside. Incoming frames move a caller from step to step in onFrame, and
 * an unexpected one fails it. addCallers posts new callers and polls the counters, while drive and
 * dropAllBut run their work on each shard's thread through Shard::call and wait for it.
 */
#include "bench/load/load_client.h"

#include <sodium.h>
#include <algorithm>

#include <asio.hpp>
#include <future>
#include <mutex>
#include <thread>

#include "common/plug_message.h"
#include "net/frame_parser.h"

namespace dm::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A caller moves forward through these; the echo target jumps from Connecting to Ready. Failed is
// counted as a failure, Closed is a deliberate drop and is not.
enum class Step { Connecting, Hello, Login, Manifest, Start, Open, Ready, Failed, Closed };

net::Bytes plugBytes(std::uint16_t code) {
  TPlugMessage m = makePlugMessage(code);
  return net::Bytes(m.data(), m.data() + m.length);
}

}  // namespace

// Handlers capture a reference to the caller, so it is held by unique_ptr: its address stays put
// when callers_ grows.
struct LoadCaller {
  LoadCaller(asio::io_context& io, std::size_t index) : socket(io), index(index) {}
  asio::ip::tcp::socket socket;
  std::size_t index;
  Step step = Step::Connecting;
  net::Bytes in = net::Bytes(4096);
  std::size_t inUsed = 0;
  // `writing` backs the write in flight and must not change until that completes; newer frames
  // gather in `queued`.
  std::vector<net::Bytes> queued, writing;
  std::uint32_t instance = 0;
  net::Bytes request;
  bool awaiting = false;
  SteadyClock::time_point sentAt;
  std::unique_ptr<asio::steady_timer> retry;
};

class LoadClient::Shard {
 public:
  explicit Shard(const LoadPlan& plan) : plan_(plan), work_(asio::make_work_guard(io_)), pacer_(io_) {
    // Started in the body because callers_ and parser_ are declared after thread_ and must exist
    // before the loop runs.
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Shard() {
    asio::post(io_, [this] {
      for (auto& c : callers_) c->socket.close();
      pacer_.cancel();
    });
    work_.reset();
    io_.stop();
    // Joined before any member is destroyed, so no handler can run on a caller that is gone.
    thread_.join();
  }

  void add(std::size_t index) {
    asio::post(io_, [this, index] {
      callers_.push_back(std::make_unique<LoadCaller>(io_, index));
      connect(*callers_.back());
    });
  }

  std::atomic<std::size_t> ready{0};
  std::atomic<std::size_t> failed{0};

  // Runs `f` on the shard's thread and waits for it.
  template <typename F>
  auto call(F f) -> decltype(f()) {
    // The task stays on this stack and is posted by reference, which holds because get() blocks
    // until it has run. Calling this from the shard's own thread would deadlock.
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    asio::post(io_, [&task] { task(); });
    return result.get();
  }

  void startDriving(double perSecond, SteadyClock::time_point until, std::size_t senders) {
    rtts_.clear();
    senders_ = senders;
    answered_ = 0;
    until_ = until;
    closedLoop_ = perSecond <= 0;
    // Rounded to whole milliseconds, at least 1: 400 a second gives 2.5, so 3 ms; 5000 a second
    // gives 1 ms, so a caller sends at most about 1000 a second when paced.
    periodMs_ = closedLoop_ ? 1 : std::max<std::size_t>(1, static_cast<std::size_t>(1000.0 / perSecond + 0.5));
    driveStart_ = SteadyClock::now();
    lastMs_ = 0;
    driving_ = true;
    if (closedLoop_) {
      // One request each sets the loop going; answered() sends the next ones.
      for (auto& c : callers_) sendRequest(*c);
      return;
    }
    tick();
  }

  std::pair<std::vector<std::uint32_t>, std::uint64_t> stopDriving() {
    driving_ = false;
    pacer_.cancel();
    return {std::move(rtts_), answered_};
  }

  void dropFrom(std::size_t keep) {
    for (auto& c : callers_) {
      if (c->index < keep || c->step == Step::Closed) continue;
      if (c->step == Step::Ready) --ready;
      // Set before the close: the pending read then ends with an error, and fail() must find
      // Closed so as not to count a failure.
      c->step = Step::Closed;
      asio::error_code ignored;
      c->socket.close(ignored);
    }
  }

 private:
  void fail(LoadCaller& c) {
    // Closing the socket can bring both the read and the write handler here; only the first
    // counts.
    if (c.step == Step::Failed || c.step == Step::Closed) return;
    if (c.step == Step::Ready) --ready;
    c.step = Step::Failed;
    ++failed;
    asio::error_code ignored;
    c.socket.close(ignored);
  }

  void connect(LoadCaller& c) {
    asio::ip::tcp::endpoint ep(asio::ip::address_v4::loopback(), plan_.port);
    if (!plan_.sources.empty()) {
      asio::error_code ec;
      c.socket.open(asio::ip::tcp::v4(), ec);
      // Port 0 leaves the local port to the kernel. With 3 sources, caller 4 binds to sources[1].
      if (!ec) c.socket.bind({asio::ip::make_address(plan_.sources[c.index % plan_.sources.size()]), 0}, ec);
      if (ec) return fail(c);
    }
    c.socket.async_connect(ep, [this, &c](const asio::error_code& ec) {
      if (ec) return fail(c);
      c.socket.set_option(asio::ip::tcp::no_delay(true));
      if (plan_.target == Target::Echo) {
        // No GameStart comes from the echo server to give an instance, so a fixed one fills the
        // frame.
        c.instance = 1;
        becomeReady(c);
      } else {
        c.step = Step::Hello;
        send(c, net::Hello{net::kProtocolVersion, "bench_load"});
      }
      // The only start of the read loop; read() re-arms itself from here on, so one read at a time
      // is pending.
      read(c);
    });
  }

  void becomeReady(LoadCaller& c) {
    c.step = Step::Ready;
    // Encoded once, so that encoding stays out of the timed round trip.
    c.request = net::encodeFrame(net::PlugData{c.instance, plugBytes(smResync)});
    ++ready;
  }

  void send(LoadCaller& c, const net::Message& m) { sendRaw(c, net::encodeFrame(m)); }

  void sendRaw(LoadCaller& c, net::Bytes bytes) {
    c.queued.push_back(std::move(bytes));
    if (c.writing.empty()) writeQueued(c);
  }

  void writeQueued(LoadCaller& c) {
    // `writing` must be empty here, so the swap leaves `queued` empty too. All waiting frames go
    // out in one write.
    c.writing.swap(c.queued);
    std::vector<asio::const_buffer> buffers;
    for (const auto& b : c.writing) buffers.emplace_back(asio::buffer(b));
    asio::async_write(c.socket, buffers, [this, &c](const asio::error_code& ec, std::size_t) {
      c.writing.clear();
      if (ec) return fail(c);
      if (!c.queued.empty()) writeQueued(c);
    });
  }

  void read(LoadCaller& c) {
    // A full buffer here holds one unfinished frame; without growing, the next read would have no
    // room and return 0 bytes forever.
    if (c.inUsed == c.in.size()) c.in.resize(c.in.size() * 2);
    c.socket.async_read_some(asio::buffer(c.in.data() + c.inUsed, c.in.size() - c.inUsed),
                             [this, &c](const asio::error_code& ec, std::size_t n) {
                               if (ec) return fail(c);
                               c.inUsed += n;
                               std::size_t at = 0;
                               for (;;) {
                                 auto r = parser_.parse(net::ByteView(c.in.data() + at, c.inUsed - at));
                                 if (r.status == net::ParseStatus::NeedMore) break;
                                 if (r.status == net::ParseStatus::Bad) return fail(c);
                                 at += r.used;
                                 onFrame(c, std::move(r.frame));
                                 // onFrame may have closed the socket; no further read may start.
                                 if (c.step == Step::Failed || c.step == Step::Closed) return;
                               }
                               // Moves the unfinished tail to the front: with 300 bytes in and
                               // frames of 120 and 130 parsed, the last 50 move to offset 0.
                               std::copy(c.in.begin() + static_cast<long>(at),
                                         c.in.begin() + static_cast<long>(c.inUsed), c.in.begin());
                               c.inUsed -= at;
                               read(c);
                             });
  }

  // Also the retry path, so a key login starts over with a new KeyLoginBegin. Against the host
  // plan_.users must not be empty, since the index is taken modulo its size.
  void login(LoadCaller& c) {
    c.step = Step::Login;
    const std::string& user = plan_.users[c.index % plan_.users.size()];
    if (!plan_.keys.empty())
      return send(c, net::KeyLoginBegin{user, plan_.keys[c.index % plan_.keys.size()].publicKey});
    send(c, net::Login{net::LoginMethod::Password, user, plan_.password});
  }

  void signChallenge(LoadCaller& c, const net::KeyChallenge& challenge) {
    // Same index rule as in login(), so the signature matches the user and key announced there.
    const LoadKey& key = plan_.keys[c.index % plan_.keys.size()];
    const net::Bytes statement =
        net::keyLoginStatement(challenge.challenge, "", plan_.users[c.index % plan_.users.size()], key.publicKey);
    net::KeyLogin answer;
    crypto_sign_detached(answer.signature.data(), nullptr, statement.data(), statement.size(), key.secret.data());
    send(c, answer);
  }

  void loginLater(LoadCaller& c, std::chrono::milliseconds after) {
    if (!c.retry) c.retry = std::make_unique<asio::steady_timer>(io_);
    c.retry->expires_after(after);
    c.retry->async_wait([this, &c](const asio::error_code& ec) {
      // Closing the socket does not cancel this timer, so the caller may have failed or been
      // dropped meanwhile.
      if (!ec && c.step == Step::Login) login(c);
    });
  }

  void onFrame(LoadCaller& c, net::Frame frame) {
    net::Decoded d = net::decode(std::move(frame));
    if (!d.message) return fail(c);
    net::Message& m = *d.message;
    if (std::holds_alternative<net::Ping>(m)) return;
    if (std::holds_alternative<net::Error>(m)) return fail(c);
    // A case returns when the frame is one its step waits for; a break leads to the fail() at the
    // end.
    switch (c.step) {
      case Step::Hello:
        if (std::holds_alternative<net::Hello>(m)) return login(c);
        break;
      case Step::Login:
        if (auto* k = std::get_if<net::KeyChallenge>(&m); k && !plan_.keys.empty()) return signChallenge(c, *k);
        if (auto* w = std::get_if<net::LoginRetry>(&m))
          return loginLater(c, std::chrono::milliseconds(w->retryAfterMs));
        if (auto* r = std::get_if<net::LoginResult>(&m)) {
          if (r->status == net::LoginStatus::Accepted && plan_.loginOnly) return becomeReady(c);
          if (r->status == net::LoginStatus::Accepted) {
            c.step = Step::Manifest;
            return send(c, net::StartGame{});
          }
          // Only Busy is worth another try; any other refusal fails the caller.
          if (r->status != net::LoginStatus::Busy) break;
          return loginLater(c, std::chrono::milliseconds(20));
        }
        break;
      case Step::Manifest:
        if (std::holds_alternative<net::Manifest>(m)) {
          c.step = Step::Start;
          return send(c, plan_.cacheReport);
        }
        break;
      case Step::Start:
        // Nothing but GameStart will do, so plan_.cacheReport must be one that calls for no file
        // delivery.
        if (auto* g = std::get_if<net::GameStart>(&m)) {
          c.instance = g->instance;
          c.step = Step::Open;
          return send(c, net::PlugData{c.instance, plugBytes(smOpen)});
        }
        break;
      case Step::Open:
        if (std::holds_alternative<net::PlugData>(m)) return becomeReady(c);
        break;
      case Step::Ready:
        if (std::holds_alternative<net::PlugData>(m)) return answered(c);
        break;
      default: break;
    }
    fail(c);
  }

  void sendRequest(LoadCaller& c) {
    // A caller still waiting for its answer skips its turn, so slow answers lower the real rate
    // instead of piling up requests.
    if (c.step != Step::Ready || c.awaiting || c.index >= senders_) return;
    c.awaiting = true;
    c.sentAt = SteadyClock::now();
    sendRaw(c, c.request);
  }

  void answered(LoadCaller& c) {
    if (!c.awaiting) return;
    // Cleared even when not driving, so a late answer frees the caller for the next drive.
    c.awaiting = false;
    auto now = SteadyClock::now();
    if (!driving_) return;
    rtts_.push_back(
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - c.sentAt).count()));
    ++answered_;
    if (closedLoop_ && now < until_) sendRequest(c);
  }

  // Each caller sends once in its period, at the millisecond its index gives it.
  void tick() {
    if (!driving_) return;
    auto now = SteadyClock::now();
    auto ms =
        static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - driveStart_).count());
    // Makes up for late wake-ups by running each missed millisecond. With a period of 100 ms and
    // 250 callers in the shard, millisecond 7 sends for positions 7, 107 and 207 in callers_.
    for (; lastMs_ < ms; ++lastMs_) {
      std::size_t slot = (lastMs_ + 1) % periodMs_;
      for (std::size_t k = slot; k < callers_.size(); k += periodMs_) sendRequest(*callers_[k]);
    }
    // driving_ stays true until stopDriving, so answers still on their way are counted.
    if (now >= until_) return;
    pacer_.expires_after(std::chrono::milliseconds(1));
    pacer_.async_wait([this](const asio::error_code& ec) {
      if (!ec) tick();
    });
  }

  // Refers to LoadClient's own plan_, which is declared before shards_ and so outlives them.
  const LoadPlan& plan_;
  asio::io_context io_;
  // Keeps run() from returning while the shard has no callers yet.
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::steady_timer pacer_;
  std::thread thread_;
  std::vector<std::unique_ptr<LoadCaller>> callers_;
  net::FrameParser parser_;
  bool driving_ = false;
  bool closedLoop_ = false;
  std::size_t periodMs_ = 1;
  std::size_t lastMs_ = 0;
  std::size_t senders_ = 0;
  SteadyClock::time_point driveStart_, until_;
  std::vector<std::uint32_t> rtts_;
  std::uint64_t answered_ = 0;
};

LoadClient::LoadClient(LoadPlan plan) : plan_(std::move(plan)) {
  // At least two shards, as the first is kept for the first ownShard callers.
  for (std::size_t i = 0; i < std::max<std::size_t>(2, plan_.shards); ++i)
    shards_.push_back(std::make_unique<Shard>(plan_));
}

// Defined here because unique_ptr needs the complete Shard to delete it.
LoadClient::~LoadClient() = default;

std::size_t LoadClient::shardOf(std::size_t index) const {
  if (shards_.size() == 1) return 0;
  if (index < plan_.ownShard) return 0;
  // With 3 shards and ownShard 100, caller 99 goes to shard 0, caller 100 to 1 and caller 101 to
  // 2.
  return 1 + index % (shards_.size() - 1);
}

std::size_t LoadClient::ready() const {
  std::size_t n = 0;
  for (const auto& s : shards_) n += s->ready;
  return n;
}

std::size_t LoadClient::failed() const {
  std::size_t n = 0;
  for (const auto& s : shards_) n += s->failed;
  return n;
}

double LoadClient::addCallers(std::size_t count, std::size_t inFlight, std::chrono::seconds limit) {
  auto start = SteadyClock::now();
  auto deadline = start + limit;
  std::size_t target = total_ + count;
  while (SteadyClock::now() < deadline) {
    std::size_t settled = ready() + failed();
    // Counts cover all callers so far, not just this batch: with 500 added, 480 settled and
    // inFlight 50, 30 more may start.
    while (total_ < target && total_ - settled < inFlight) {
      shards_[shardOf(total_)]->add(total_);
      ++total_;
    }
    if (settled >= target) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  // failed() never goes down, so one failure in an earlier batch makes this result negative too.
  return ready() + failed() >= target && failed() == 0 ? seconds : -seconds;
}

Percentiles LoadClient::drive(double perSecond, std::chrono::milliseconds duration, std::uint64_t* answered,
                              std::size_t senders) {
  auto until = SteadyClock::now() + duration;
  for (auto& s : shards_) s->call([&] { s->startDriving(perSecond, until, senders); });
  // The extra 200 ms let the answers to the last requests arrive before the shards stop counting.
  std::this_thread::sleep_for(duration + std::chrono::milliseconds(200));
  std::vector<std::uint32_t> all;
  std::uint64_t count = 0;
  for (auto& s : shards_) {
    auto [rtts, n] = s->call([&] { return s->stopDriving(); });
    all.insert(all.end(), rtts.begin(), rtts.end());
    count += n;
  }
  if (answered) *answered = count;
  Percentiles p;
  p.samples = all.size();
  // Without samples the percentiles stay 0; back() below needs at least one.
  if (all.empty()) return p;
  std::sort(all.begin(), all.end());
  // Takes the sample at the truncated rank: of 200, p50 is all[100] and p99.9 is all[199], the
  // largest.
  auto at = [&](double q) {
    return static_cast<double>(
        all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))]);
  };
  p.p50us = at(0.50);
  p.p99us = at(0.99);
  p.p999us = at(0.999);
  p.maxUs = static_cast<double>(all.back());
  return p;
}

void LoadClient::dropAllBut(std::size_t keep) {
  for (auto& s : shards_) s->call([&] { s->dropFrom(keep); });
}

}  // namespace dm::bench
