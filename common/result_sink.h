// Where a recorded result goes when the process that loaded the module keeps a
// results journal: drawmaster-host defines dmHostRecordResult and exports it
// from its executable; any other loader (a test harness, a tool) leaves it
// undefined, and the table code updates the file itself.
//
// [host-thread] Called from RecordTopTenResult, inside PLUGDESTROY. `tablePath`
// and `handle` are read during the call only. Returns 1 when the host took the
// result (it then enters it into the table file in order, off the event loop),
// 0 when the table code must update the file itself.
#ifndef DM_COMMON_RESULT_SINK_H
#define DM_COMMON_RESULT_SINK_H

#include <stdint.h>

extern "C" __attribute__((weak, visibility("default"))) int dmHostRecordResult(const char* tablePath,
                                                                               const char* handle,
                                                                               uint32_t handleLength, int32_t score);

#endif
