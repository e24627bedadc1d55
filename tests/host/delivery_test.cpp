/*
 * Tests how client files are read and cut into frames for a terminal. FileDelivery::open takes the
 * directory, the wanted names and a ClientFiles object, and yields either a delivery or a problem
 * text. nextFrame then hands out one encoded frame per call until it returns nothing, and the test
 * parses and decodes these as a receiver would. ClientFiles is also used alone, to show when a
 * file's contents are reused and when they are read again.
 */
#include "host/delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "net/frame_parser.h"
#include "net/sha256.h"
#include "tests/common/named_pipe.h"

namespace dm::host {
namespace {

namespace fs = std::filesystem;

class DeliveryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dm-delivery-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The three sizes cover several chunks, no chunk and one short chunk. Any chunk size from
    // 50000 to 74999 bytes splits 150000 into three.
    std::ofstream(dir_ / "dealdesk.dll") << std::string(150000, 'D');
    std::ofstream(dir_ / "cpvp1.wav") << "";
    std::ofstream(dir_ / "cpvp2.wav") << "RIFF";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DeliveryFiles, FramesPerFileInOrderWithTheirHashes) {
  std::string problem;
  ClientFiles files;
  auto d = FileDelivery::open(dir_.string(), {"dealdesk.dll", "cpvp1.wav", "cpvp2.wav"}, files, problem);
  ASSERT_TRUE(d) << problem;
  EXPECT_EQ(d->fileCount(), 3);
  // Rewritten while it is sent: the delivery still sends what it took, which its hash names.
  std::ofstream(dir_ / "dealdesk.dll", std::ios::trunc) << std::string(150000, 'X');
  std::vector<std::string> seen;
  net::Bytes content;
  while (auto bytes = d->nextFrame()) {
    net::ParseResult parsed = net::FrameParser().parse(*bytes);
    ASSERT_EQ(parsed.status, net::ParseStatus::Frame);
    // The parser must use up the whole buffer, which shows that one call gives exactly one frame
    // with nothing after it.
    ASSERT_EQ(parsed.used, bytes->size());
    auto m = net::decode(std::move(parsed.frame)).message;
    ASSERT_TRUE(m);
    if (auto* b = std::get_if<net::FileBegin>(&*m)) {
      seen.push_back("begin " + b->name + " " + std::to_string(b->size));
      // Starting over at each FileBegin makes the hash at FileEnd cover that file alone.
      content.clear();
    } else if (auto* c = std::get_if<net::FileChunk>(&*m)) {
      EXPECT_LE(c->data.size(), net::kFileChunkSize);
      content.insert(content.end(), c->data.begin(), c->data.end());
      seen.push_back("chunk");
    } else if (auto* e = std::get_if<net::FileEnd>(&*m)) {
      EXPECT_EQ(e->sha256, net::sha256Of(content));
      // The hash check alone would also pass if the rewritten file were read and hashed afresh, so
      // the new content's X must not appear at all.
      EXPECT_TRUE(std::none_of(content.begin(), content.end(), [](std::uint8_t b) { return b == 'X'; }));
      seen.push_back("end");
    }
  }
  // The empty file still gets its begin and end, with no chunk between them.
  std::vector<std::string> expected = {
      "begin dealdesk.dll 150000", "chunk", "chunk", "chunk", "end", "begin cpvp1.wav 0", "end",
      "begin cpvp2.wav 4",         "chunk", "end"};
  EXPECT_EQ(seen, expected);
}

TEST_F(DeliveryFiles, MissingFileOrForeignNameIsKnownBeforeAnyFrame) {
  struct Case {
    std::vector<std::string> names;
    const char* problem;
  };
  Case cases[] = {
      {{"dealdesk.dll", "cpvp4.wav"}, "client file cpvp4.wav is missing on the host"},
      {{"../etc/passwd"}, "the game names '../etc/passwd', which is not a client file"},
      {{"pitboss.dll"}, "which is not a client file"},
  };
  for (const auto& c : cases) {
    std::string problem;
    ClientFiles files;
    EXPECT_FALSE(FileDelivery::open(dir_.string(), c.names, files, problem));
    // The message is searched, not compared whole, so a case may give only the part that matters.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

// The host's one thread must not wait for a writer that never comes.
TEST_F(DeliveryFiles, NamedPipeInAFilesPlaceIsMissingWithoutWaiting) {
  test::NamedPipe pipe((dir_ / "cpvp3.wav").string());
  ASSERT_TRUE(pipe.ok());
  std::string problem;
  bool refused = false;
  ClientFiles files;
  // Opening a named pipe for reading normally blocks until a writer comes. Each of the three ways
  // to read the file is therefore run through the pipe helper, and each must return without one.
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] {
    // The first name is a good file, so one bad entry is enough to refuse the whole delivery.
    refused = !FileDelivery::open(dir_.string(), {"dealdesk.dll", "cpvp3.wav"}, files, problem);
  }));
  EXPECT_TRUE(refused);
  EXPECT_EQ(problem, "client file cpvp3.wav is missing on the host");
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { EXPECT_FALSE(files.ofPath((dir_ / "cpvp3.wav").string())); }));
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { EXPECT_FALSE(net::sha256OfFile((dir_ / "cpvp3.wav").string())); }));
}

// A rewritten file is read afresh even when its size stays the same; until
// then every delivery sends the bytes read the first time.
TEST_F(DeliveryFiles, ContentsFollowTheFileNotItsName) {
  ClientFiles files;
  std::string path = (dir_ / "cpvp2.wav").string();
  auto before = files.ofPath(path);
  ASSERT_TRUE(before);
  EXPECT_EQ(*before->bytes, (net::Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(before->sha256, net::sha256Of(net::Bytes{'R', 'I', 'F', 'F'}));
  // This compares the pointers, not the bytes: a second read into a new buffer would fail even
  // with equal content.
  EXPECT_EQ(files.ofPath(path)->bytes, before->bytes) << "read once, not again";
  std::ofstream(path, std::ios::trunc) << "WAVE";
  // "WAVE" is as long as "RIFF", and a quick rewrite may fall within the same timestamp step.
  // Moving the time on by a second makes sure the change can be seen.
  auto later = fs::last_write_time(path) + std::chrono::seconds(1);
  fs::last_write_time(path, later);
  auto after = files.ofPath(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after->bytes, (net::Bytes{'W', 'A', 'V', 'E'}));
  EXPECT_EQ(after->sha256, net::sha256Of(net::Bytes{'W', 'A', 'V', 'E'}));
  EXPECT_FALSE(files.ofPath((dir_ / "nothing.wav").string()));
}

}  // namespace
}  // namespace dm::host
