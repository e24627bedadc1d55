// SHA-256 (OpenSSL, which uses the processor's SHA instructions where there are
// any) of bytes and files, and its hexadecimal form.
#ifndef DM_NET_SHA256_H
#define DM_NET_SHA256_H

#include <optional>
#include <string>
#include <string_view>

#include "net/messages.h"

struct evp_md_ctx_st;

namespace dm::net {

class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(Sha256Hasher&& other) noexcept;
  Sha256Hasher& operator=(Sha256Hasher&& other) noexcept;

  void update(ByteView bytes);
  // The digest of everything given since construction; the hasher then starts afresh.
  Sha256 finish();

 private:
  ::evp_md_ctx_st* ctx_;
};

Sha256 sha256Of(ByteView bytes);
// Nothing when the file cannot be read or is not a regular file.
std::optional<Sha256> sha256OfFile(const std::string& path);

// A read-only descriptor of the regular file at `path`, or -1. It never waits:
// a named pipe (or any other special file) in a file's place is refused
// instead of blocking the caller until somebody writes to it.
int openRegularFile(const std::string& path);

// Lower-case hexadecimal, two digits a byte.
std::string toHex(ByteView bytes);
// Exactly 64 hexadecimal digits (either case), else nothing.
std::optional<Sha256> sha256FromHex(std::string_view hex);

// libsodium's one-time setup; safe to call from any thread, any number of times.
void initSodium();

}  // namespace dm::net

#endif
