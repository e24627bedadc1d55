/*
 * Reads one frame from the front of a buffer, keeping no state between calls, so the caller holds
 * on to unfinished input and drops `used` bytes after each frame.
 */
#include "net/frame_parser.h"

#include <cstdio>

namespace dm::net {

namespace {

ParseResult bad(std::string reason) {
  ParseResult r;
  r.status = ParseStatus::Bad;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

ParseResult FrameParser::parse(ByteView bytes) const {
  if (bytes.empty()) return {};
  if (!isFrameKind(bytes[0])) {
    char line[64];
    std::snprintf(line, sizeof line, "unknown frame kind 0x%02x", bytes[0]);
    return bad(line);
  }
  if (bytes.size() < kFrameHeaderSize) return {};
  ByteReader header(bytes.subspan(1, 4));
  std::size_t length = header.u32();
  auto kind = static_cast<FrameKind>(bytes[0]);
  if (length > maxBody_) {
    return bad(std::string(frameKindName(kind)) + " frame of " + std::to_string(length) +
               " bytes exceeds the limit of " + std::to_string(maxBody_));
  }
  // The size check above keeps this subtraction from wrapping. With a length of 10, 12 bytes leave
  // 7 of body and more are needed; at 15 the frame is complete and `used` is 15.
  if (bytes.size() - kFrameHeaderSize < length) return {};
  ParseResult r;
  r.status = ParseStatus::Frame;
  r.frame.kind = kind;
  auto body = bytes.subspan(kFrameHeaderSize, length);
  r.frame.body.assign(body.begin(), body.end());
  r.used = kFrameHeaderSize + length;
  return r;
}

}  // namespace dm::net
