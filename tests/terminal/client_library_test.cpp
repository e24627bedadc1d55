// dealdesk.dll is loaded only when its bytes are the signed ones, and then
// from a sealed copy of exactly those bytes.
#include "terminal/client_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/plug_message.h"
#include "net/sha256.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"
#include "terminal/term_services.h"
#include "terminal/verified_file.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

namespace fs = std::filesystem;

// The manifest entry a file would have if it was signed as it is now.
net::ManifestEntry signedAsNow(const fs::path& file) {
  return {file.filename().string(), static_cast<std::uint32_t>(fs::file_size(file)), *net::sha256OfFile(file.string())};
}

// The module as the cache holds it: one piece, read and checked once.
FileBytes moduleBytes() {
  std::string error;
  auto bytes = readVerifiedFile(DM_DEALDESK_DLL, signedAsNow(DM_DEALDESK_DLL), error);
  EXPECT_TRUE(bytes) << error;
  return FileBytes{bytes ? std::move(*bytes) : net::Bytes{}};
}

// The same bytes in the pieces a delivery brings them in.
FileBytes inChunks(const FileBytes& whole, std::size_t chunk) {
  const net::Bytes all = joined(whole);
  FileBytes pieces;
  for (std::size_t at = 0; at < all.size(); at += chunk) {
    pieces.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + chunk)));
  }
  return pieces;
}

TEST(ClientLibraryTest, SealedCopyHoldsTheBytesAndCanNeverChange) {
  const net::Bytes bytes(70000, 0x5A);
  std::string error;
  int fd = sealedCopy(inChunks({bytes}, 65536), error);
  ASSERT_GE(fd, 0) << error;
  net::Bytes back(bytes.size() + 1);
  EXPECT_EQ(::pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(bytes.size()));
  back.resize(bytes.size());
  EXPECT_EQ(back, bytes);
  const std::uint8_t other = 1;
  EXPECT_EQ(::pwrite(fd, &other, 1, 0), -1) << "written after the seal";
  EXPECT_EQ(::ftruncate(fd, 10), -1) << "shrunk after the seal";
  EXPECT_EQ(::ftruncate(fd, 100000), -1) << "grown after the seal";
  EXPECT_EQ(::fcntl(fd, F_GET_SEALS) & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW),
            F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW);
  ::close(fd);
}

// Whole or in the pieces it was delivered in, the checked module loads; the
// file it came from plays no part (it is gone before the load).
TEST(ClientLibraryTest, LoadsTheVerifiedBytesWholeOrInPiecesAndFindsItsEntryPoints) {
  const net::ManifestEntry signedAs = signedAsNow(DM_DEALDESK_DLL);
  const FileBytes whole = moduleBytes();
  for (std::size_t chunk : {std::size_t{65536}, std::size_t{1000}, std::size_t{signedAs.size}}) {
    std::string error;
    auto lib = ClientLibrary::load(inChunks(whole, chunk), signedAs, error);
    ASSERT_TRUE(lib) << chunk << ": " << error;
    EXPECT_NE(lib->PLUGINIT, nullptr);
    EXPECT_NE(lib->PLUGPROCESS, nullptr);
    EXPECT_NE(lib->PLUGCOMMAND, nullptr);
    EXPECT_NE(lib->PLUGDESTROY, nullptr);
    EXPECT_EQ(lib->sha256(), signedAs.sha256);
  }
}

TEST(ClientLibraryTest, RefusesBytesThatAreNotTheSignedOnes) {
  const net::ManifestEntry signedAs = signedAsNow(DM_DEALDESK_DLL);
  const struct {
    const char* what;
    void (*damage)(net::Bytes&);
  } cases[] = {
      {"a byte changed", [](net::Bytes& b) { b[100] ^= 0x7f; }},
      {"a byte added", [](net::Bytes& b) { b.push_back(0); }},
      {"cut short", [](net::Bytes& b) { b.pop_back(); }},
  };
  for (const auto& c : cases) {
    net::Bytes bytes = joined(moduleBytes());
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(ClientLibrary::load(inChunks({bytes}, 65536), signedAs, error)) << c.what;
    EXPECT_EQ(error, "bad file: dealdesk.dll does not match the signed manifest: refused") << c.what;
  }
}

// The host's answer to the game's announcement may come late, with the Exit
// box opening: the score Exit took leaves before that answer reaches the game,
// which would otherwise replace the pending score with the acknowledged open.
TEST(ClientLibraryTest, HostMessageLetsTheScoreExitTookLeaveBeforeTheMessageCanReplaceIt) {
  ui::headless::use();
  snd::selectBackend(snd::BackendKind::Recording);
  std::string error;
  auto lib = ClientLibrary::load(moduleBytes(), signedAsNow(DM_DEALDESK_DLL), error);
  ASSERT_TRUE(lib) << error;
  ui::Form terminalWindow;
  TermServices& services = TermServices::instance();
  services.setWindow(reinterpret_cast<std::uintptr_t>(&terminalWindow));
  std::vector<net::Bytes> sent;
  services.setSender([&sent](std::uint32_t, net::Bytes bytes) { sent.push_back(std::move(bytes)); });
  auto codeOf = [](const net::Bytes& m) {
    return PlugMessageReader(m.data(), static_cast<std::uint16_t>(m.size())).code().value_or(0xFFFF);
  };
  const std::uint32_t inst = 5;
  lib->PLUGINIT(inst, 0);
  lib->PLUGPROCESS(inst);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(codeOf(sent[0]), smOpen);
  auto* game = static_cast<ui::Form*>(services.instanceData(inst));
  ASSERT_NE(game, nullptr);
  ui::headless::click(*game->findControl("DealOrDraw"));
  ui::headless::click(*game->findControl("DealOrDraw"));
  ui::headless::advance(3000);
  const int credits = std::stoi(dynamic_cast<ui::Label&>(*game->findControl("Pot")).caption());

  const TPlugMessage ack = makePlugMessage(smOpenAck);
  ui::headless::onModal([&](ui::Form& box) {
    ui::headless::onModal({});
    EXPECT_EQ(lib->hostMessage(inst, net::Bytes(ack.data(), ack.data() + ack.length)), DM_PLUG_HANDLED);
    ui::headless::click(dynamic_cast<ui::MessageBox&>(box).okButton());
  });
  ui::headless::click(*game->findControl("btnQuit"));
  lib->PLUGPROCESS(inst);

  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(codeOf(sent[1]), smScore);
  EXPECT_EQ(PlugMessageReader(sent[1].data(), static_cast<std::uint16_t>(sent[1].size())).score(), credits);
  EXPECT_EQ(codeOf(sent[2]), smClose);
  lib->PLUGDESTROY(inst);
  services.forget(inst);
  services.setSender({});
  services.setWindow(0);
}

TEST(VerifiedFileTest, RefusesASymbolicLinkAMissingFileAndOtherBytes) {
  test::TempDir dir;
  const fs::path link = dir.path() / "dealdesk.dll";
  fs::create_symlink(DM_DEALDESK_DLL, link);
  const net::ManifestEntry signedAs = signedAsNow(DM_DEALDESK_DLL);
  std::string error;
  EXPECT_FALSE(readVerifiedFile(link.string(), signedAs, error));
  EXPECT_NE(error.find("cannot open " + link.string()), std::string::npos) << error;
  EXPECT_FALSE(readVerifiedFile((dir.path() / "missing.dll").string(), signedAs, error));
  const fs::path copy = dir.path() / "copy.dll";
  fs::copy_file(DM_DEALDESK_DLL, copy);
  {
    std::fstream s(copy, std::ios::in | std::ios::out | std::ios::binary);
    s.seekp(100);
    s.put('\x7f');
  }
  EXPECT_FALSE(readVerifiedFile(copy.string(), signedAs, error));
  EXPECT_EQ(error, "bad file: copy.dll does not match the signed manifest: refused");
}

}  // namespace
}  // namespace dm::term
