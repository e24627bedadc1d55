/*
 * Checks the two steps from a listen option to an endpoint: parseListenAddress splits the text
 * into host and port without looking the name up, and resolveListenAddress turns that pair into an
 * address. Both return an empty result on failure and put the reason in the error string.
 */
#include "host/listen_address.h"

#include <gtest/gtest.h>

namespace dm::host {
namespace {

TEST(ListenAddress, ParsesEachFormAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    std::uint16_t port;
  };
  // A bare port means loopback, and port 0 is accepted. 70000 does not fit in 16 bits, and an IPv6
  // host needs brackets because its own colons would hide where the port begins.
  Case cases[] = {
      {"17858", "127.0.0.1", 17858},
      {"0", "127.0.0.1", 0},
      {"localhost:17858", "localhost", 17858},
      {"0.0.0.0:7341", "0.0.0.0", 7341},
      {"host.example:1", "host.example", 1},
      {"[::1]:7341", "::1", 7341},
      {"[::]:0", "::", 0},
      {"", nullptr, 0},
      {"nowhere", nullptr, 0},
      {"127.0.0.1:70000", nullptr, 0},
      {"127.0.0.1:", nullptr, 0},
      {":7341", nullptr, 0},
      {"::1:7341", nullptr, 0},
      {"[::1]7341", nullptr, 0},
      {"[127.0.0.1]:7341", nullptr, 0},
      {"a b:7341", nullptr, 0},
      {"-5", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto parsed = parseListenAddress(c.text, error);
    ASSERT_EQ(parsed.has_value(), c.host != nullptr) << "'" << c.text << "' " << error;
    if (!parsed) {
      EXPECT_NE(error.find("is not PORT, HOST:PORT or [IPv6]:PORT"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(parsed->host, c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
  }
}

TEST(ListenAddress, NamesAreResolvedAndNumbersTakenAsTheyAre) {
  std::string error;
  auto local = resolveListenAddress({"localhost", 7341}, error);
  ASSERT_TRUE(local) << error;
  EXPECT_TRUE(local->address().is_loopback()) << local->address().to_string();
  EXPECT_EQ(local->port(), 7341);
  auto v6 = resolveListenAddress({"::1", 80}, error);
  ASSERT_TRUE(v6) << error;
  EXPECT_EQ(endpointText(*v6), "[::1]:80");
  // The .invalid top-level domain is reserved and never resolves, so this fails with or without a
  // network.
  EXPECT_FALSE(resolveListenAddress({"no-such-host.invalid", 1}, error));
  EXPECT_NE(error.find("'no-such-host.invalid', its address is unknown"), std::string::npos) << error;
}

}  // namespace
}  // namespace dm::host
