/*
 * Drives a host the way a terminal does and turns its asynchronous answers into plain return
 * values. The connector's callback pushes each link event into a queue, and the waiting methods
 * pop from it in order, so a test must ask for answers in the order the host sends them. A game
 * start builds on this: the signed manifest is opened first, then the cache is reported, and each
 * delivered file is hashed and compared with that manifest.
 */
#include "tests/host/test_terminal.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "net/sha256.h"
#include "platform/version/version.h"
#include "tools/sign/bundle_public_key.h"

namespace dm::host::test {

namespace {

// The callback accepts whatever certificate the host shows, so a test over TLS needs no pinned
// fingerprint.
net::ConnectOptions optionsFor(std::uint16_t port, net::TransportChoice transport, std::uint16_t version) {
  net::ConnectOptions o;
  o.protocolVersion = version;
  o.host = "127.0.0.1";
  o.port = port;
  o.transport = transport;
  o.program = "test-terminal";
  o.checkCertificate = [](const std::string&, std::string&) { return net::CertificateVerdict::Accept; };
  return o;
}

// A key missing from this string table gives an empty string, so the report carries a blank field
// instead of failing.
std::string versionString(const std::vector<std::uint8_t>& info, const char* key) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  std::string path = std::string("\\StringFileInfo\\040904e4\\") + key;
  if (!ver::VerQueryValue(info.data(), path.c_str(), &value, &length)) return {};
  return static_cast<const char*>(value);
}

}  // namespace

// The callback uses events_, so events_ must stay declared before connector_: it is then built
// before the first event can arrive and destroyed after the connector has gone.
TestTerminal::TestTerminal(std::uint16_t port, net::TransportChoice transport, std::uint16_t version)
    : connector_(optionsFor(port, transport, version), [this](net::LinkEvent&& e) { events_.push(std::move(e)); }) {}

bool TestTerminal::up() {
  auto e = events_.pop();
  return e && std::holds_alternative<net::LinkUp>(*e);
}

// Each pop has its own ten-second wait, so a Ping starts the wait anew. Link events other than a
// message or LinkDown are dropped.
std::optional<net::Message> TestTerminal::next() {
  for (;;) {
    auto e = events_.pop();
    if (!e) return std::nullopt;
    if (auto* m = std::get_if<net::Message>(&*e)) {
      if (std::holds_alternative<net::Ping>(*m)) continue;
      return std::move(*m);
    }
    if (std::holds_alternative<net::LinkDown>(*e)) {
      events_.push(std::move(*e));  // later calls of down() still see it
      return std::nullopt;
    }
  }
}

// Messages still queued ahead of the LinkDown are thrown away, and the LinkDown itself is taken
// out, so a second call would wait in vain.
std::string TestTerminal::down() {
  for (;;) {
    auto e = events_.pop();
    if (!e) return "(no LinkDown within the wait)";
    if (auto* d = std::get_if<net::LinkDown>(&*e)) return d->reason;
  }
}

// The retry is kept in lastRetry_ because LoginResult has no room for the delay that loginAsTold
// sleeps for.
net::LoginResult TestTerminal::login(const std::string& user, const std::string& secret, net::LoginMethod method) {
  send(net::Login{method, user, secret});
  auto m = next();
  if (m && std::holds_alternative<net::LoginResult>(*m)) return std::get<net::LoginResult>(*m);
  if (m && std::holds_alternative<net::LoginRetry>(*m)) {
    lastRetry_ = std::get<net::LoginRetry>(*m);
    return net::LoginResult{net::LoginStatus::Busy, lastRetry_.text};
  }
  return net::LoginResult{net::LoginStatus::Refused, "(no LoginResult)"};
}

net::LoginResult TestTerminal::loginAsTold(const std::string& user, const std::string& secret,
                                           net::LoginMethod method) {
  net::LoginResult r;
  // When all 200 attempts are put off, the last Busy answer is returned, so the caller's status
  // check fails instead of the test hanging.
  for (int attempt = 0; attempt < 200; ++attempt) {
    r = login(user, secret, method);
    if (r.status != net::LoginStatus::Busy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(lastRetry_.retryAfterMs));
  }
  return r;
}

void TestTerminal::sendPlug(std::uint32_t inst, std::uint16_t code, std::uint16_t score) {
  TPlugMessage m = makePlugMessage(code, score);
  send(net::PlugData{inst, net::Bytes(m.data(), m.data() + m.length)});
}

int TestTerminal::nextPlugCode() {
  auto m = next();
  if (!m || !std::holds_alternative<net::PlugData>(*m)) return -1;
  const auto& p = std::get<net::PlugData>(*m);
  // A message from which no code can be read gives -1, like a message of another type.
  auto code = PlugMessageReader(p.message.data(), static_cast<std::uint16_t>(p.message.size())).code();
  return code ? *code : -1;
}

// A missing module leaves the version fields empty and a missing file is left out of the list, so
// an empty folder gives an empty report rather than an error.
net::CacheReport TestTerminal::cacheReport(const std::string& cacheDir) {
  net::CacheReport r;
  std::string module = cacheDir + "/dealdesk.dll";
  std::uint32_t size = ver::GetFileVersionInfoSize(module.c_str(), nullptr);
  if (size) {
    std::vector<std::uint8_t> info(size);
    if (ver::GetFileVersionInfo(module.c_str(), 0, size, info.data())) {
      r.companyName = versionString(info, "CompanyName");
      r.internalName = versionString(info, "InternalName");
      r.fileVersion = versionString(info, "FileVersion");
      r.fileDescription = versionString(info, "FileDescription");
      const void* fixed = nullptr;
      std::uint32_t length = 0;
      if (ver::VerQueryValue(info.data(), "\\", &fixed, &length)) {
        // The pointer leads into info, which dies with this block, so the bytes are copied.
        auto* p = static_cast<const std::uint8_t*>(fixed);
        r.fixedInfo.assign(p, p + length);
      }
    }
  }
  for (auto name : net::kBundleFiles) {
    if (auto hash = net::sha256OfFile(cacheDir + "/" + std::string(name)))
      r.files.push_back({std::string(name), *hash});
  }
  return r;
}

GameStartResult TestTerminal::startGame(const std::string& cacheDir) {
  GameStartResult result;
  std::filesystem::create_directories(cacheDir);
  send(net::StartGame{});
  auto m = next();
  if (!m || !std::holds_alternative<net::Manifest>(*m)) {
    result.failure = m && std::holds_alternative<net::Error>(*m) ? std::get<net::Error>(*m).text : "no Manifest";
    return result;
  }
  // signed_ refers into m, which the delivery loop overwrites; what is needed later is therefore
  // copied into result.manifest first.
  const auto& signed_ = std::get<net::Manifest>(*m);
  net::SigningPublicKey trusted[] = {net::kBuildBundlePublicKey};
  std::string error;
  auto manifest = net::openSignedManifest(signed_.manifest, signed_.signature, trusted, error);
  if (!manifest) {
    result.failure = error;
    return result;
  }
  result.manifest = *manifest;
  send(cacheReport(cacheDir));
  std::ofstream file;
  std::uint32_t received = 0;
  net::Sha256Hasher hasher;
  for (;;) {
    m = next();
    if (!m) {
      result.failure = "the link ended during the start";
      return result;
    }
    if (auto* e = std::get_if<net::Error>(&*m)) {
      result.failure = e->text;
      return result;
    }
    if (auto* b = std::get_if<net::DeliveryBegin>(&*m)) {
      result.announcedTotal = b->totalSize;
    } else if (auto* f = std::get_if<net::FileBegin>(&*m)) {
      // The name becomes part of a path, so it is checked before any file is opened under it.
      if (!net::isBundleFileName(f->name)) {
        result.failure = "delivered name '" + f->name + "' refused";
        return result;
      }
      result.names.push_back(f->name);
      file = std::ofstream(cacheDir + "/" + f->name, std::ios::binary | std::ios::trunc);
      // The hash starts anew for each file while received runs on: chunks of 100 and 50 bytes and
      // then 30 in the next file give a progress of 100, 150, 180, on the same scale as
      // announcedTotal.
      hasher = net::Sha256Hasher();
    } else if (auto* c = std::get_if<net::FileChunk>(&*m)) {
      file.write(reinterpret_cast<const char*>(c->data.data()), static_cast<std::streamsize>(c->data.size()));
      hasher.update(c->data);
      received += static_cast<std::uint32_t>(c->data.size());
      result.progress.push_back(received);
    } else if (auto* end = std::get_if<net::FileEnd>(&*m)) {
      file.close();
      const auto* entry = result.manifest.find(result.names.back());
      // The received bytes must match the hash in FileEnd, and that hash must match the signed
      // manifest. The second comparison matters because FileEnd itself carries no signature here.
      if (hasher.finish() != end->sha256 || !entry || entry->sha256 != end->sha256) {
        result.failure = result.names.back() + " does not match its hash";
        return result;
      }
    } else if (auto* g = std::get_if<net::GameStart>(&*m)) {
      // GameStart may also come without any delivery; names and progress then stay empty.
      result.started = true;
      result.start = *g;
      return result;
    } else {
      result.failure = std::string("unexpected ") + std::string(net::frameKindName(net::kindOf(*m)));
      return result;
    }
  }
}

}  // namespace dm::host::test
