// A small server for operators' requests (the metrics page, the control
// socket): it takes one connection at a time, reads one request of at most
// kMaxRequest bytes within kRequestDeadline, writes the answer and closes. One at
// a time is its bound: a slow or silent client holds it for the deadline only.
//
// [io-thread] Runs on the host's event loop.
#ifndef DM_HOST_REQUEST_SERVER_H
#define DM_HOST_REQUEST_SERVER_H

#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace dm::host {

inline constexpr std::size_t kMaxRequest = 4096;
inline constexpr std::chrono::milliseconds kRequestDeadline{2000};

template <class Protocol>
class RequestServer : public std::enable_shared_from_this<RequestServer<Protocol>> {
 public:
  using Acceptor = typename Protocol::acceptor;
  using Socket = typename Protocol::socket;
  // The answer to one request, given the request's text up to its end marker,
  // handed to `reply` at once or later on the loop (an empty one closes without
  // a word); `refuse` returns a reason to close without answering (a peer check), or "".
  using Reply = std::function<void(std::string answer)>;
  struct Handlers {
    std::function<void(const std::string& request, Reply reply)> answer;
    std::function<std::string(Socket& peer)> refuse;
    std::function<void(const std::string& line)> log;
  };

  RequestServer(Acceptor acceptor, std::string endMarker, Handlers handlers)
      : acceptor_(std::move(acceptor)),
        timer_(acceptor_.get_executor()),
        endMarker_(std::move(endMarker)),
        handlers_(std::move(handlers)) {}

  void start() { acceptNext(); }
  void close() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    timer_.cancel();
  }
  typename Protocol::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }

 private:
  void acceptNext() {
    acceptor_.async_accept([self = this->shared_from_this()](const asio::error_code& ec, Socket peer) {
      if (ec == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
      if (ec) {
        self->later();
        return;
      }
      self->serveOne(std::make_shared<Socket>(std::move(peer)));
    });
  }

  // A failed accept (no descriptors) waits a moment instead of spinning.
  void later() {
    timer_.expires_after(std::chrono::milliseconds(100));
    timer_.async_wait([self = this->shared_from_this()](const asio::error_code& ec) {
      if (!ec) self->acceptNext();
    });
  }

  void serveOne(std::shared_ptr<Socket> peer) {
    if (std::string why = handlers_.refuse ? handlers_.refuse(*peer) : ""; !why.empty()) {
      handlers_.log(why);
      acceptNext();
      return;
    }
    auto input = std::make_shared<asio::streambuf>(kMaxRequest);
    timer_.expires_after(kRequestDeadline);
    timer_.async_wait([peer](const asio::error_code& ec) {
      asio::error_code ignored;
      if (!ec) peer->close(ignored);
    });
    asio::async_read_until(*peer, *input, endMarker_,
                           [self = this->shared_from_this(), peer, input](const asio::error_code& ec, std::size_t n) {
                             if (ec) return self->finish(peer, "");
                             std::string request(asio::buffers_begin(input->data()),
                                                 asio::buffers_begin(input->data()) + static_cast<std::ptrdiff_t>(n));
                             self->handlers_.answer(
                                 request, [self, peer](std::string answer) { self->finish(peer, std::move(answer)); });
                           });
  }

  void finish(std::shared_ptr<Socket> peer, std::string answer) {
    if (answer.empty()) {
      endOne(peer);
      return;
    }
    auto text = std::make_shared<std::string>(std::move(answer));
    asio::async_write(
        *peer, asio::buffer(*text),
        [self = this->shared_from_this(), peer, text](const asio::error_code&, std::size_t) { self->endOne(peer); });
  }

  void endOne(const std::shared_ptr<Socket>& peer) {
    asio::error_code ignored;
    timer_.cancel();
    peer->close(ignored);
    acceptNext();
  }

  Acceptor acceptor_;
  asio::steady_timer timer_;
  std::string endMarker_;
  Handlers handlers_;
};

}  // namespace dm::host

#endif
