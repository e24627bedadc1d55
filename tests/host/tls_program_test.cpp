// `drawmaster-host tls`: the certificate callers pin, shown, renewed beside the
// one in use, and switched to only when the operator says so.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/host/host_program_fixture.h"

namespace dm::host::test {
namespace {

// Every "SHA256:<64 hex digits>" in `text`, in order.
std::vector<std::string> fingerprints(const std::string& text) {
  const std::string prefix = "SHA256:";
  std::vector<std::string> out;
  // The search resumes one character further on, so a prefix with a malformed tail does not hide a
  // later fingerprint. Near the end of the text substr gives fewer than 64 characters, which the
  // size check turns away; capital hex digits are turned away too.
  for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    std::string digits = text.substr(at + prefix.size(), 64);
    bool hex = digits.size() == 64 && std::all_of(digits.begin(), digits.end(),
                                                  [](unsigned char c) { return std::isxdigit(c) && !std::isupper(c); });
    if (hex) out.push_back(prefix + digits);
  }
  return out;
}

TEST_F(HostProgram, TlsRenewKeepsTheOldCertificateUntilSwitched) {
  ToolResult shown = runHostTool({"tls", "show", "--data", data()});
  ASSERT_EQ(shown.status, 0) << shown.out;
  ASSERT_EQ(fingerprints(shown.out).size(), 1u) << shown.out;
  const std::string old = fingerprints(shown.out)[0];

  ToolResult renewed = runHostTool({"tls", "renew", "--data", data()});
  ASSERT_EQ(renewed.status, 0) << renewed.out;
  auto both = fingerprints(renewed.out);
  ASSERT_EQ(both.size(), 2u) << renewed.out;
  // The certificate in use is listed first, the renewed one after it.
  EXPECT_EQ(both[0], old);
  const std::string fresh = both[1];
  EXPECT_NE(fresh, old);

  // Renewing alone changes nothing for callers: a host started now still shows the old
  // fingerprint.
  serve();
  EXPECT_TRUE(host_->waitForLog("TLS fingerprint " + old)) << host_->log();
  EXPECT_EQ(host_->stop(), 0);

  ToolResult switched = runHostTool({"tls", "switch", "--data", data()});
  ASSERT_EQ(switched.status, 0) << switched.out;
  // The order has turned round: the fresh one is now in use, and the old one is still listed.
  EXPECT_EQ(fingerprints(switched.out), (std::vector<std::string>{fresh, old})) << switched.out;
  serve();
  EXPECT_TRUE(host_->waitForLog("TLS fingerprint " + fresh)) << host_->log();

  // The first switch used up the waiting certificate, so a second one fails with status 1. An
  // unknown subcommand gives 2 instead.
  ToolResult again = runHostTool({"tls", "switch", "--data", data()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("no renewed certificate waits"), std::string::npos) << again.out;
  EXPECT_EQ(runHostTool({"tls", "shake", "--data", data()}).status, 2);
}

}  // namespace
}  // namespace dm::host::test
