// The JSON writer's commas and quoting.
#include <gtest/gtest.h>

#include <sstream>

#include "analyze/json_writer.h"

namespace dm::analyze {
namespace {

// Writes small documents through the chained calls of JsonWriter and compares the whole output, so
// a missing or doubled comma fails, also around empty containers.
TEST(JsonWriterTest, nestedMembersAndElementsAreSeparatedOnce) {
  std::ostringstream out;
  JsonWriter json(out);
  json.beginObject();
  json.key("a").integer(1);
  json.key("b").beginArray().integer(-2).number("3.5").beginObject().endObject().beginArray().endArray().endArray();
  json.key("c").string("x");
  json.endObject();
  EXPECT_EQ(out.str(), "{\"a\":1,\"b\":[-2,3.5,{},[]],\"c\":\"x\"}\n");
}

TEST(JsonWriterTest, quotesBackslashesAndControlCharactersAreEscaped) {
  std::ostringstream out;
  JsonWriter json(out);
  json.beginArray().string("say \"hi\"\\\n\t").endArray();
  EXPECT_EQ(out.str(), "[\"say \\\"hi\\\"\\\\\\u000a\\u0009\"]");
}

}  // namespace
}  // namespace dm::analyze
