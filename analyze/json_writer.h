// A small streaming JSON writer for the --json output: commas and quoting are
// its business, the shape of the document the caller's.
#ifndef DM_ANALYZE_JSON_WRITER_H
#define DM_ANALYZE_JSON_WRITER_H

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace dm::analyze {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The name of the next member of the open object.
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& integer(int64_t value);
  // `digits` already is a JSON number, e.g. "303.213957".
  JsonWriter& number(std::string_view digits);

 private:
  void separate();

  std::ostream& out_;
  std::vector<bool> first_;  // per open object or array: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace dm::analyze

#endif
