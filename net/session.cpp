#include "net/session.h"

#include <cstring>

#include "net/sliced_work.h"
#include "net/traffic.h"

namespace dm::net {

namespace {

// An idle caller costs little: the input buffer starts small, grows for the
// frame at hand and shrinks back once it has been taken.
constexpr std::size_t kInitialInput = 512;
// Queued output keeps its room between writes up to this many frames.
constexpr std::size_t kKeptOutputSlots = 8;
// How long a failing session waits for its Error frame to leave before closing.
constexpr std::chrono::milliseconds kLinger{2000};

bool isEndOfStream(const asio::error_code& ec) {
  return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated || ec == asio::error::connection_reset;
}

// Every session runs on an io_context: the host's loop, the terminal's network thread.
asio::io_context& ioContextOf(Link& link) {
  return static_cast<asio::io_context&>(asio::query(link.socket().get_executor(), asio::execution::context));
}

}  // namespace

std::shared_ptr<Session> Session::create(Link link, std::size_t maxFrameBody) {
  return std::shared_ptr<Session>(new Session(std::move(link), maxFrameBody));
}

Session::Session(Link link, std::size_t maxFrameBody)
    : link_(std::move(link)),
      parser_(maxFrameBody),
      inputTimer_(link_.socket().get_executor()),
      writeTimer_(link_.socket().get_executor()),
      lingerTimer_(link_.socket().get_executor()) {
  peer_ = link_.peer();
  input_.resize(std::min(kInitialInput, kFrameHeaderSize + maxFrameBody));
}

void Session::start(SessionCallbacks callbacks) {
  callbacks_ = std::move(callbacks);
  readMore();
}

void Session::readMore() {
  if (stopped_) return;
  std::size_t cap = kFrameHeaderSize + parser_.maxBody();
  if (inputUsed_ == input_.size() && input_.size() < cap) {
    input_.resize(std::min(cap, input_.size() * 2));
  }
  auto self = shared_from_this();
  link_.asyncReadSome(asio::buffer(input_.data() + inputUsed_, input_.size() - inputUsed_),
                      [self](const asio::error_code& ec, std::size_t n) { self->onRead(ec, n); });
}

void Session::onRead(const asio::error_code& ec, std::size_t n) {
  if (stopped_) return;
  if (ec) {
    if (closing_ || isEndOfStream(ec)) {
      finishSoon(closing_ ? closeInfo_.cause : CloseCause::PeerClosed,
                 closing_ ? closeInfo_.reason : "the other side closed the link");
    } else {
      finishSoon(CloseCause::NetworkError, "read failed: " + ec.message());
    }
    return;
  }
  if (closing_) {
    // Waiting for the peer to take our Error frame and close: input is discarded.
    readMore();
    return;
  }
  inputUsed_ += n;
  traffic().bytesIn.fetch_add(n, std::memory_order_relaxed);
  if (parseBuffered(n)) readMore();
}

bool Session::parseBuffered(std::size_t lastRead) {
  std::size_t offset = 0;
  while (!stopped_ && !closing_) {
    ParseResult r = parser_.parse(ByteView(input_.data() + offset, inputUsed_ - offset));
    if (r.status == ParseStatus::NeedMore) break;
    if (r.status == ParseStatus::Bad) {
      fail(ErrorCode::Protocol, r.reason, CloseCause::BadInput);
      return !stopped_;
    }
    offset += r.used;
    Decoded d = decode(std::move(r.frame));
    if (!d.message) {
      fail(ErrorCode::Protocol, d.reason, CloseCause::BadInput);
      return !stopped_;
    }
    inputSince_ = SteadyClock::now();
    traffic().framesIn.fetch_add(1, std::memory_order_relaxed);
    const Error* error = std::get_if<Error>(&*d.message);
    std::string peerReason = error ? "the other side reported: " + error->text : "";
    if (callbacks_.onMessage) callbacks_.onMessage(std::move(*d.message));
    if (error && !stopped_) finish(CloseCause::PeerClosed, peerReason);
  }
  if (stopped_ || closing_) return !stopped_;
  std::memmove(input_.data(), input_.data() + offset, inputUsed_ - offset);
  inputUsed_ -= offset;
  if (lastRead < kInitialInput) shrinkInput();
  return true;
}

// A large frame leaves a large buffer behind; once it is parsed and little is
// left, the buffer goes back to its first size, so a burst does not keep its
// peak for the life of the link. Only after a small read, though: while a
// stream of large frames comes in, the buffer keeps its size instead of
// growing again from the first one for every frame.
void Session::shrinkInput() {
  std::size_t initial = std::min(kInitialInput, kFrameHeaderSize + parser_.maxBody());
  if (keepInput_ || input_.size() <= initial || inputUsed_ > initial) return;
  Bytes smaller(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(initial));
  input_.swap(smaller);
}

void Session::send(const Message& message) {
  if (stopped_ || closing_) return;
  sendRaw(encodeFrame(message));
}

void Session::sendRaw(Bytes bytes) {
  if (stopped_) return;
  if (!closing_ && queuedBytes_ + bytes.size() > outputLimit_) {
    finish(CloseCause::Backlog,
           "more than " + std::to_string(outputLimit_) + " bytes of output queued: the other side does not read");
    return;
  }
  queuedBytes_ += bytes.size();
  traffic().framesOut.fetch_add(1, std::memory_order_relaxed);
  traffic().bytesOut.fetch_add(bytes.size(), std::memory_order_relaxed);
  output_.push_back(std::move(bytes));
  if (!writing_ && (!batched_ || closing_)) writeNext();
}

void Session::endBatch() {
  batched_ = false;
  if (!stopped_ && !writing_) writeNext();
}

void Session::writeNext() {
  if (output_.empty()) {
    writing_ = false;
    if (closing_) link_.shutdownSend();
    return;
  }
  // One write carries every queued frame up to a bound: fewer completions per byte.
  constexpr std::size_t kMaxGather = 64;
  constexpr std::size_t kMaxGatherBytes = 1024 * 1024;
  std::vector<asio::const_buffer> buffers;
  std::size_t bytes = 0;
  for (const Bytes& frame : output_) {
    if (buffers.size() == kMaxGather || (bytes > 0 && bytes + frame.size() > kMaxGatherBytes)) break;
    buffers.emplace_back(asio::buffer(frame));
    bytes += frame.size();
  }
  inFlight_ = buffers.size();
  writing_ = true;
  writeProgress_ = SteadyClock::now();
  if (!writeTimerArmed_) armWriteTimer(writeTimeout_);
  auto self = shared_from_this();
  link_.asyncWrite(std::move(buffers), [self](const asio::error_code& ec, std::size_t) { self->onWrite(ec); });
}

void Session::onWrite(const asio::error_code& ec) {
  if (stopped_) return;
  if (ec) {
    if (closing_) {
      finish(closeInfo_.cause, closeInfo_.reason);
    } else {
      finish(isEndOfStream(ec) || ec == asio::error::broken_pipe ? CloseCause::PeerClosed : CloseCause::NetworkError,
             "write failed: " + ec.message());
    }
    return;
  }
  for (std::size_t n = 0; n < inFlight_; ++n) queuedBytes_ -= output_[n].size();
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(inFlight_));
  inFlight_ = 0;
  if (output_.empty() && output_.capacity() > kKeptOutputSlots) std::vector<Bytes>().swap(output_);
  writeProgress_ = SteadyClock::now();
  writing_ = false;
  if (callbacks_.onSent && !closing_) callbacks_.onSent();
  if (stopped_ || writing_) return;
  writeNext();
}

void Session::setInputTimeout(std::chrono::milliseconds after, InputTimeout mode, ErrorCode code, std::string text) {
  inputAfter_ = after;
  inputMode_ = mode;
  inputCode_ = code;
  inputText_ = std::move(text);
  inputSince_ = SteadyClock::now();
  ++inputGeneration_;
  if (inputAfter_.count() <= 0) {
    inputTimer_.cancel();
    return;
  }
  armInputTimer(inputAfter_);
}

void Session::armInputTimer(std::chrono::milliseconds after) {
  inputTimer_.expires_after(after);
  auto self = shared_from_this();
  std::uint64_t generation = inputGeneration_;
  inputTimer_.async_wait([self, generation](const asio::error_code& ec) { self->onInputTimer(ec, generation); });
}

void Session::onInputTimer(const asio::error_code& ec, std::uint64_t generation) {
  if (stopped_ || closing_ || ec || generation != inputGeneration_) return;
  if (inputMode_ == InputTimeout::ResetOnFrame) {
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - inputSince_);
    if (idle < inputAfter_) return armInputTimer(inputAfter_ - idle);
  }
  fail(inputCode_, inputText_, CloseCause::Timeout);
}

void Session::armWriteTimer(std::chrono::milliseconds after) {
  writeTimerArmed_ = true;
  writeTimer_.expires_after(after);
  auto self = shared_from_this();
  writeTimer_.async_wait([self](const asio::error_code& ec) { self->onWriteTimer(ec); });
}

void Session::onWriteTimer(const asio::error_code& ec) {
  writeTimerArmed_ = false;
  if (ec || stopped_ || !writing_) return;
  auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - writeProgress_);
  if (stalled < writeTimeout_) return armWriteTimer(writeTimeout_ - stalled);
  finish(CloseCause::Timeout, "a write did not complete within " + std::to_string(writeTimeout_.count()) + " ms");
}

void Session::fail(ErrorCode code, const std::string& text, CloseCause cause) {
  if (stopped_ || closing_) return;
  Bytes frame = encodeFrame(Error{code, text});
  beginClosing(cause, text);
  sendRaw(std::move(frame));
}

void Session::closeAfterSending(const std::string& reason) {
  if (stopped_ || closing_) return;
  beginClosing(CloseCause::Local, reason);
  // What a batch still holds goes first; with nothing queued this only stops sending.
  if (!writing_) writeNext();
}

void Session::beginClosing(CloseCause cause, const std::string& reason) {
  closing_ = true;
  closeInfo_ = {cause, reason};
  ++inputGeneration_;
  inputTimer_.cancel();
  lingerTimer_.expires_after(kLinger);
  auto self = shared_from_this();
  lingerTimer_.async_wait([self](const asio::error_code& ec) {
    if (!ec && !self->stopped_) self->finish(self->closeInfo_.cause, self->closeInfo_.reason);
  });
}

void Session::stop(const std::string& reason) { finish(CloseCause::Local, reason); }

void Session::finish(CloseCause cause, const std::string& reason) {
  if (stopped_) return;
  stopped_ = true;
  release(CloseInfo{cause, reason});
}

// When thousands of links end together, their ends queue up in the loop's
// ready list ahead of the links that stay; taking each end in cheaply and
// closing it in a later slice lets those others through.
void Session::finishSoon(CloseCause cause, std::string reason) {
  if (stopped_) return;
  stopped_ = true;
  // The output stays until the close: a write in flight still reads it.
  SlicedWork::of(ioContextOf(link_)).push([self = shared_from_this(), info = CloseInfo{cause, std::move(reason)}] {
    self->release(info);
  });
}

void Session::release(const CloseInfo& info) {
  inputTimer_.cancel();
  writeTimer_.cancel();
  lingerTimer_.cancel();
  link_.close();
  output_.clear();
  queuedBytes_ = 0;
  auto onClose = std::move(callbacks_.onClose);
  callbacks_ = {};
  if (onClose) onClose(info);
}

}  // namespace dm::net
