/*
 * Streams JSON straight to the output, keeping no document in memory. Each key and value first
 * calls separate(), which decides on a comma from a stack with one flag per open object or array.
 * Pairing begins with ends and giving a key before each member's value is up to the caller.
 */
#include "analyze/json_writer.h"

#include <cstdio>

namespace dm::analyze {

void JsonWriter::separate() {
  // The key already wrote the comma and cleared the flag, so its value does neither: two members
  // come out as "a":1,"b":2.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) {
      out_ << ',';
    }
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_ << '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_ << '}';
  first_.pop_back();
  // The stack empties only when the outermost object closes, so this newline ends the document.
  if (first_.empty()) {
    out_ << '\n';
  }
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ << '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_ << ']';
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_ << ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  out_ << '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out_ << '\\' << c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out_ << escaped;
    } else {
      out_ << c;
    }
  }
  out_ << '"';
  return *this;
}

JsonWriter& JsonWriter::integer(int64_t value) {
  separate();
  out_ << value;
  return *this;
}

JsonWriter& JsonWriter::number(std::string_view digits) {
  separate();
  out_ << digits;
  return *this;
}

}  // namespace dm::analyze
