// The frame parser over a byte stream, and every frame it yields through the
// message decoder: a frame that decodes encodes back to the very same bytes.
#include "net/frame_parser.h"
#include "net/messages.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks a frame limit, as links differ in theirs.
  if (size == 0) return 0;
  const std::size_t limit = std::size_t(data[0]) * 1024 + 16;
  const dm::net::FrameParser parser(limit);
  dm::net::ByteView rest(data + 1, size - 1);
  while (!rest.empty()) {
    dm::net::ParseResult r = parser.parse(rest);
    if (r.status != dm::net::ParseStatus::Frame) {
      DM_FUZZ_RULE(r.status == dm::net::ParseStatus::NeedMore || !r.reason.empty());
      break;
    }
    DM_FUZZ_RULE(r.used == dm::net::kFrameHeaderSize + r.frame.body.size());
    DM_FUZZ_RULE(r.used <= rest.size() && r.frame.body.size() <= limit);
    const dm::net::Bytes wire(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(r.used));
    DM_FUZZ_RULE(dm::net::serializeFrame(r.frame) == wire);
    dm::net::Decoded decoded = dm::net::decode(std::move(r.frame));
    // A Hello of another version keeps only magic and version, to refuse it by them.
    const auto* hello = decoded.message ? std::get_if<dm::net::Hello>(&*decoded.message) : nullptr;
    if (decoded.message && !(hello && dm::net::helloProblem(*hello))) {
      DM_FUZZ_RULE(dm::net::encodeFrame(*decoded.message) == wire);
    } else if (!decoded.message) {
      DM_FUZZ_RULE(!decoded.reason.empty());
    }
    rest = rest.subspan(r.used);
  }
  return 0;
}
