// A framed conversation over one Link, in the style of Asio's own examples: the
// session owns its link, its input deadline and its write deadline, an input
// buffer that grows with the bytes that arrive (never with a length a header
// announces) up to the frame limit, a bounded output queue with one write in
// flight, and every completion handler first checks whether the session has
// stopped.
//
// [io-thread] Every member is called on the thread that runs the io_context of
// the link, and every callback runs there. A callback may call any member,
// including stop(). After onClose nothing else is called back.
#ifndef DM_NET_SESSION_H
#define DM_NET_SESSION_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/frame_parser.h"
#include "net/link.h"
#include "net/messages.h"

namespace dm::net {

using SteadyClock = std::chrono::steady_clock;

enum class CloseCause {
  Local,       // stop() or fail() on this side
  PeerClosed,  // the other side ended the stream or sent Error
  BadInput,    // a malformed, oversized or undecodable frame
  Timeout,     // an input or write deadline passed
  Backlog,     // more output queued than the bound: the other side does not read
  NetworkError,
};

struct CloseInfo {
  CloseCause cause = CloseCause::Local;
  std::string reason;  // one line for the log
};

struct SessionCallbacks {
  std::function<void(Message&&)> onMessage;
  std::function<void(const CloseInfo&)> onClose;
  // After each completed write (one write may carry several queued frames);
  // for senders that keep the queue topped up.
  std::function<void()> onSent;
};

enum class InputTimeout {
  Fixed,         // counts from when it is set, whatever arrives
  ResetOnFrame,  // counts from the last frame received
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  static std::shared_ptr<Session> create(Link link, std::size_t maxFrameBody = kMaxFrameBody);

  // Starts reading. Callbacks must be set before.
  void start(SessionCallbacks callbacks);

  void send(const Message& message);
  // A frame already serialised (serializeFrame); for senders that reuse bytes.
  void sendRaw(Bytes bytes);

  // While one lives, frames sent are only queued; they leave together, in one
  // gathered write, when it goes. For a burst such as the start of a delivery.
  class Batch {
   public:
    explicit Batch(Session& session) : session_(session) { session_.batched_ = true; }
    ~Batch() { session_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Session& session_;
  };

  // Replaces the input deadline. When it passes, Error{code, text} is sent and the
  // session closes with CloseCause::Timeout. A zero duration clears it.
  void setInputTimeout(std::chrono::milliseconds after, InputTimeout mode, ErrorCode code, std::string text);
  // A write that takes longer than this closes the session (a stalled reader).
  void setWriteTimeout(std::chrono::milliseconds after) { writeTimeout_ = after; }
  // Output queued beyond this many bytes closes the session (a reader that does
  // not keep up); the Error frame of fail() is let through.
  void setOutputLimit(std::size_t bytes) { outputLimit_ = bytes; }
  // The largest frame body accepted from now on; a larger one is refused at its header.
  void setMaxFrameBody(std::size_t bytes) { parser_.setMaxBody(bytes); }
  // The input buffer keeps the size it grew to instead of going back to its
  // first size after each small frame. For a single link that receives bursts
  // of large frames (the terminal's): a file's first chunk then comes in one
  // read, not after a run of reads each twice the size of the last. The frame
  // limit still bounds the buffer.
  void keepInputBuffer() { keepInput_ = true; }

  // Sends Error{code, text}, lets it drain (within a short grace time), then
  // closes with `cause`; input after this point is ignored.
  void fail(ErrorCode code, const std::string& text, CloseCause cause = CloseCause::Local);
  // Lets queued output drain (within a short grace time), then closes with
  // CloseCause::Local and `reason`; input after this point is ignored.
  void closeAfterSending(const std::string& reason);
  // Closes at once; queued output is dropped.
  void stop(const std::string& reason = "closed");

  bool stopped() const { return stopped_; }
  std::size_t queuedBytes() const { return queuedBytes_; }
  std::size_t inputCapacity() const { return input_.size(); }
  const std::string& peer() const { return peer_; }
  Link& link() { return link_; }

 private:
  Session(Link link, std::size_t maxFrameBody);
  void readMore();
  void onRead(const asio::error_code& ec, std::size_t n);
  bool parseBuffered(std::size_t lastRead);
  void shrinkInput();
  void writeNext();
  void endBatch();
  void onWrite(const asio::error_code& ec);
  void armInputTimer(std::chrono::milliseconds after);
  void onInputTimer(const asio::error_code& ec, std::uint64_t generation);
  void armWriteTimer(std::chrono::milliseconds after);
  void onWriteTimer(const asio::error_code& ec);
  void finish(CloseCause cause, const std::string& reason);
  void finishSoon(CloseCause cause, std::string reason);
  void release(const CloseInfo& info);
  void beginClosing(CloseCause cause, const std::string& reason);

  Link link_;
  FrameParser parser_;
  std::string peer_;
  SessionCallbacks callbacks_;
  Bytes input_;
  std::size_t inputUsed_ = 0;
  bool keepInput_ = false;
  std::vector<Bytes> output_;
  std::size_t queuedBytes_ = 0;
  std::size_t outputLimit_ = SIZE_MAX;
  std::size_t inFlight_ = 0;  // frames at the front of output_ that the current write carries
  bool writing_ = false;
  bool batched_ = false;  // a Batch lives: queue, do not write yet
  bool stopped_ = false;
  bool closing_ = false;  // fail() was called: drain, then close
  CloseInfo closeInfo_;

  // The deadlines are armed lazily: a frame or a write only notes the time, and
  // an expiring timer re-arms itself for what is left, so busy links do not pay
  // a timer operation per frame.
  asio::steady_timer inputTimer_;
  std::uint64_t inputGeneration_ = 0;
  SteadyClock::time_point inputSince_;
  std::chrono::milliseconds inputAfter_{0};
  InputTimeout inputMode_ = InputTimeout::Fixed;
  ErrorCode inputCode_ = ErrorCode::IdleTimeout;
  std::string inputText_;

  asio::steady_timer writeTimer_;
  std::chrono::milliseconds writeTimeout_{60000};
  bool writeTimerArmed_ = false;
  SteadyClock::time_point writeProgress_;
  asio::steady_timer lingerTimer_;
};

}  // namespace dm::net

#endif
