// Delivered files hashed on the hashers' threads: each file's digest is that of
// its own pieces in order, whatever the number of threads and however the
// pieces of several files interleave, and a file says when its hash is done.
#include "terminal/file_hashers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "net/messages.h"
#include "net/sha256.h"

namespace dm::term {
namespace {

using namespace std::chrono_literals;

// Bytes that differ from file to file and from place to place.
net::Bytes bytesOf(std::size_t file, std::size_t size) {
  net::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + file * 7 + i / 251);
  return bytes;
}

TEST(FileHashersTest, EachFileHashesItsOwnPiecesInOrder) {
  struct Case {
    std::size_t threads;
    std::vector<std::size_t> fileSizes;
    std::size_t pieceSize;
  };
  const Case cases[] = {
      {1, {700000, 5000, 40000}, 65536},
      {2, {700000, 4454, 39734, 4896, 4896, 19890, 57374, 3132}, 65536},
      {3, {1, 0, 100000, 3}, 1000},
      {2, {200000, 200000}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, pieces of " << c.pieceSize);
    FileHashers hashers(c.threads);
    std::vector<net::Bytes> files;
    std::vector<std::unique_ptr<RunningHash>> hashes;
    for (std::size_t f = 0; f < c.fileSizes.size(); ++f) {
      files.push_back(bytesOf(f, c.fileSizes[f]));
      hashes.push_back(hashers.start());
    }
    // Round robin: a piece of every file in turn, as several deliveries at once would.
    for (std::size_t at = 0;; at += c.pieceSize) {
      bool any = false;
      for (std::size_t f = 0; f < files.size(); ++f) {
        if (at >= files[f].size()) continue;
        any = true;
        hashes[f]->add(net::ByteView(files[f]).subspan(at, std::min(c.pieceSize, files[f].size() - at)));
      }
      if (!any) break;
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
      EXPECT_EQ(hashes[f]->digest(), net::sha256Of(files[f])) << "file " << f;
      EXPECT_TRUE(hashes[f]->ready());
    }
  }
}

// Called once, on a hasher's thread when pieces were still queued, at once
// when none were.
TEST(FileHashersTest, SaysWhenAFileIsHashed) {
  FileHashers hashers(2);
  const net::Bytes big = bytesOf(1, 4 << 20), small = bytesOf(2, 10);
  struct Case {
    const char* what;
    const net::Bytes* bytes;
    bool waitFirst;  // the hash is done before it is asked to say so
  };
  const Case cases[] = {{"queued", &big, false}, {"done already", &small, true}, {"nothing given", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hash = hashers.start();
    if (c.bytes) {
      for (std::size_t at = 0; at < c.bytes->size(); at += 65536) {
        hash->add(net::ByteView(*c.bytes).subspan(at, std::min<std::size_t>(65536, c.bytes->size() - at)));
      }
    }
    if (c.waitFirst) {
      while (!hash->ready()) std::this_thread::sleep_for(1ms);
    }
    std::atomic<int> calls{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> onThisThread{false};
    hash->whenReady([&] {
      onThisThread = std::this_thread::get_id() == caller;
      ++calls;
    });
    const net::Sha256 digest = hash->digest();
    for (int i = 0; i < 1000 && calls == 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(digest, net::sha256Of(c.bytes ? *c.bytes : net::Bytes{}));
    hash.reset();
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(calls, 1) << "never called again";
    if (c.waitFirst || !c.bytes) {
      EXPECT_TRUE(onThisThread) << "nothing left to hash: called at once";
    }
  }
}

std::size_t threadsOfThisProcess() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A terminal whose cache is current never delivers: its hashers start no thread
// until files are expected, then one each, once.
TEST(FileHashersTest, ThreadsStartWithTheFirstFilesOnly) {
  const std::size_t before = threadsOfThisProcess();
  FileHashers hashers(2);
  EXPECT_EQ(threadsOfThisProcess(), before);
  hashers.expectFiles();
  EXPECT_EQ(threadsOfThisProcess(), before + 2);
  auto hash = hashers.start();
  EXPECT_EQ(threadsOfThisProcess(), before + 2);
  const net::Bytes bytes = bytesOf(3, 5000);
  hash->add(bytes);
  EXPECT_EQ(hash->digest(), net::sha256Of(bytes));
}

// A file given up on while its pieces are queued waits for its thread before
// its pieces go (the address sanitizer build sees it otherwise).
TEST(FileHashersTest, AFileDroppedMidHashLetsItsThreadFinishFirst) {
  FileHashers hashers(1);
  for (int round = 0; round < 20; ++round) {
    auto pieces = std::make_unique<std::vector<net::Bytes>>();
    auto hash = hashers.start();
    for (int i = 0; i < 8; ++i) {
      pieces->push_back(bytesOf(static_cast<std::size_t>(i), 65536));
      hash->add(pieces->back());
    }
    hash.reset();
    pieces.reset();
  }
  auto after = hashers.start();
  const net::Bytes bytes = bytesOf(9, 1000);
  after->add(bytes);
  EXPECT_EQ(after->digest(), net::sha256Of(bytes)) << "the thread still hashes after files were dropped";
}

}  // namespace
}  // namespace dm::term
