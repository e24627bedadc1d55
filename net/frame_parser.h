// Splits a byte stream into frames without knowing where the bytes came from:
// bytes in, one of frame | need more | bad out. A bad verdict is final for the
// stream (there is no way to resynchronise), and it comes as soon as the first
// bytes show it: an unknown kind is bad after one byte, an oversized length after
// the header, before any of the body has arrived.
#ifndef DM_NET_FRAME_PARSER_H
#define DM_NET_FRAME_PARSER_H

#include <cstddef>
#include <string>

#include "net/frame.h"

namespace dm::net {

enum class ParseStatus { Frame, NeedMore, Bad };

struct ParseResult {
  ParseStatus status = ParseStatus::NeedMore;
  Frame frame;           // Frame only
  std::size_t used = 0;  // Frame only: bytes of the input that made the frame
  std::string reason;    // Bad only: one line for the log
};

class FrameParser {
 public:
  explicit FrameParser(std::size_t maxBody = kMaxFrameBody) : maxBody_(maxBody) {}

  // Looks at the start of `bytes` only; call again with the rest after a Frame.
  ParseResult parse(ByteView bytes) const;

  std::size_t maxBody() const { return maxBody_; }
  void setMaxBody(std::size_t maxBody) { maxBody_ = maxBody; }

 private:
  std::size_t maxBody_;
};

}  // namespace dm::net

#endif
