// One entry of the results journal, and its bytes on disk.
//
// A record is framed as: u32 body length, u32 CRC-32 of the body, the body. The
// body is: u8 kind, u64 Unix time in milliseconds, u32 id of the host process
// that wrote it, then for a result an i32 score and the handle (u16 length,
// bytes), for a base the 660 bytes of the table it starts from. All numbers
// are little-endian.
#ifndef DM_HOST_RESULT_RECORD_H
#define DM_HOST_RESULT_RECORD_H

#include <cstdint>
#include <string>

#include "net/wire.h"

namespace dm::host {

enum class ResultKind : std::uint8_t {
  // The table as it stood when the journal began; the fold starts from it.
  Base = 1,
  // One ended game: the caller's handle and final score.
  Result = 2,
};

struct ResultRecord {
  ResultKind kind = ResultKind::Result;
  std::uint64_t timeMs = 0;
  std::uint32_t writer = 0;  // process id of the host that recorded it
  std::string handle;
  std::int32_t score = 0;
  net::Bytes table;  // Base only: 660 bytes
  // Its number in the recording process's order (not kept in the journal
  // file): with the process, it names the record, so a store that is sent a
  // batch again can tell what it already has.
  std::uint64_t seq = 0;
};

net::Bytes encodeResultRecord(const ResultRecord& record);

enum class RecordRead {
  Whole,  // `record` and `used` are set
  End,    // no bytes left
  Torn,   // a record cut short or failing its checksum: nothing past it counts
};

struct ReadRecord {
  RecordRead status = RecordRead::End;
  ResultRecord record;
  std::size_t used = 0;
};

// Reads the record at the start of `bytes`.
ReadRecord decodeResultRecord(net::ByteView bytes);

}  // namespace dm::host

#endif
