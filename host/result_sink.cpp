// The host's end of common/result_sink.h: a result recorded by a module goes to
// the results writer when it names the table this host keeps.
#include "common/result_sink.h"

#include <filesystem>
#include <string>

#include "host/result_writer.h"

extern "C" int dmHostRecordResult(const char* tablePath, const char* handle, uint32_t handleLength, int32_t score) {
  auto* writer = dm::host::ResultWriter::current();
  if (!writer || !tablePath || (!handle && handleLength)) return 0;
  std::error_code ec;
  auto path = std::filesystem::absolute(tablePath, ec).lexically_normal();
  if (ec || path.string() != writer->tablePath()) return 0;
  writer->record(std::string(handle, handleLength), score);
  return 1;
}
