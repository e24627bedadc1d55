/*
 * Turns journal records into checksummed frames and back. The encoder builds the body first, since
 * the frame head needs its length and checksum; the decoder checks both before it reads a field.
 * Field order and widths must match on the two sides.
 */
#include "host/result_record.h"

#include <zlib.h>

#include "common/top_ten_table.h"

namespace dm::host {

namespace {

constexpr std::size_t kFrameHead = 8;
// Far above any record we write; a length beyond it is a torn or foreign tail.
constexpr std::uint32_t kMaxBody = 4096;

std::uint32_t checksum(net::ByteView body) {
  return static_cast<std::uint32_t>(::crc32(0L, body.data(), static_cast<uInt>(body.size())));
}

}  // namespace

net::Bytes encodeResultRecord(const ResultRecord& record) {
  net::Bytes body;
  net::ByteWriter w(body);
  w.u8(static_cast<std::uint8_t>(record.kind));
  w.u64(record.timeMs);
  w.u32(record.writer);
  if (record.kind == ResultKind::Base) {
    // Written without a length, so the table must be exactly the kTopTenFileSize bytes the decoder
    // takes.
    w.raw(record.table);
  } else {
    w.u32(static_cast<std::uint32_t>(record.score));
    w.text(record.handle);
  }
  net::Bytes out;
  net::ByteWriter frame(out);
  frame.u32(static_cast<std::uint32_t>(body.size()));
  frame.u32(checksum(body));
  frame.raw(body);
  return out;
}

ReadRecord decodeResultRecord(net::ByteView bytes) {
  ReadRecord out;
  if (bytes.empty()) return out;
  // From here each early return reports Torn, an unknown kind included.
  out.status = RecordRead::Torn;
  if (bytes.size() < kFrameHead) return out;
  net::ByteReader head(bytes.first(kFrameHead));
  std::uint32_t length = head.u32();
  std::uint32_t sum = head.u32();
  // The size check above keeps this subtraction from wrapping round.
  if (length > kMaxBody || bytes.size() - kFrameHead < length) return out;
  net::ByteView body = bytes.subspan(kFrameHead, length);
  if (checksum(body) != sum) return out;
  net::ByteReader r(body);
  ResultRecord& rec = out.record;
  std::uint8_t kind = r.u8();
  rec.timeMs = r.u64();
  rec.writer = r.u32();
  if (kind == static_cast<std::uint8_t>(ResultKind::Base)) {
    rec.kind = ResultKind::Base;
    rec.table = r.raw(kTopTenFileSize);
  } else if (kind == static_cast<std::uint8_t>(ResultKind::Result)) {
    rec.kind = ResultKind::Result;
    rec.score = static_cast<std::int32_t>(r.u32());
    rec.handle = r.text();
  } else {
    return out;
  }
  if (!r.complete()) return out;
  out.status = RecordRead::Whole;
  // A result with the handle "abc" has a body of 1 + 8 + 4 + 4 + 2 + 3 = 22 bytes, so `used` is 30
  // and the next record starts there.
  out.used = kFrameHead + length;
  return out;
}

}  // namespace dm::host
