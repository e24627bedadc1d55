// The relay header reader: whatever the bytes, it asks for more than it has,
// takes no more than it has, or says what is wrong.
#include "net/proxy_header.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const dm::net::ProxyParse p = dm::net::parseProxyHeader(dm::net::ByteView(data, size));
  switch (p.status) {
    case dm::net::ProxyStatus::NeedMore:
      DM_FUZZ_RULE(p.used > size && p.used <= dm::net::kProxyHeaderFixedSize + dm::net::kProxyHeaderMaxBody);
      break;
    case dm::net::ProxyStatus::Done: DM_FUZZ_RULE(p.used >= dm::net::kProxyHeaderFixedSize && p.used <= size); break;
    case dm::net::ProxyStatus::Bad: DM_FUZZ_RULE(!p.reason.empty() && !p.source); break;
  }
  return 0;
}
