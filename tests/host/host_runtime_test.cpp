// The host runtime in-process with the real pitboss.dll and topboard.dll: the
// program exports the host services (ENABLE_EXPORTS), so the modules call into
// the runtime under test. A fake caller records what would go to the terminal.
#include "host/host_runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "common/plug_message.h"
#include "common/top_ten_table.h"
#include "runtime_api/duzirod.h"

namespace dm::host {
namespace {

namespace fs = std::filesystem;

// Records what the runtime hands to a caller, in order of arrival. Nothing is ever cleared, so a
// test that triggers a second dialog finds it behind the first.
class FakeCaller : public CallerPort {
 public:
  // who_ is built from the member handle_, not from the parameter that was just moved out of. That
  // works because handle_ is declared, and so initialized, before who_.
  FakeCaller(std::uint64_t id, std::string handle) : id_(id), handle_(std::move(handle)), who_("caller " + handle_) {}
  std::uint64_t id() const override { return id_; }
  const std::string& handle() const override { return handle_; }
  const std::string& describe() const override { return who_; }
  void sendToTerminal(const net::Message& m) override { sent.push_back(m); }
  void instanceEnded(std::uint32_t inst) override { ended.push_back(inst); }

  // Picks the messages of one type out of the variant and copies them in sending order, so index 0
  // is the oldest T.
  template <typename T>
  std::vector<T> sentOf() const {
    std::vector<T> out;
    for (const auto& m : sent) {
      if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    }
    return out;
  }

  std::vector<net::Message> sent;
  std::vector<std::uint32_t> ended;

 private:
  std::uint64_t id_;
  std::string handle_, who_;
};

// Every test starts with one pitboss.dll instance running for alice, its number in game_, so an
// instance count of 1 means that nothing else was started.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dm-runtime-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    // Files written under a relative name land in the scratch directory and vanish with it in
    // TearDown. The process id in its name keeps test processes running at the same time apart.
    fs::current_path(dir_);
    runtime_ = std::make_unique<HostRuntime>(io_, DM_MODULES_DIR);
    runtime_->attach(alice_);
    std::string error;
    auto g = runtime_->startGame(alice_, "pitboss.dll", error);
    ASSERT_TRUE(g) << error;
    game_ = g->inst;
  }
  void TearDown() override {
    // Games end while the scratch directory is still current, so a relative write made on the way
    // out stays inside it. The old directory must be restored before the scratch one is removed.
    runtime_->endAll();
    runtime_.reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Runs what the runtime posted (a start asked for inside an entry point).
  void drain() {
    // An io_context that has run out of work stays stopped, and poll() would then return without
    // running newly posted handlers. restart() clears that state.
    io_.restart();
    io_.poll();
  }
  void plug(std::uint16_t code, std::uint16_t score = 0) {
    TPlugMessage m = makePlugMessage(code, score);
    // Sends m.length bytes, the length the message itself carries, rather than the size of the
    // whole struct.
    runtime_->deliver(game_, net::Bytes(m.data(), m.data() + m.length));
    drain();
  }

  // Members are destroyed in reverse order, so io_ and alice_, which the runtime was given by
  // reference, outlive runtime_.
  asio::io_context io_;
  fs::path dir_, old_;
  FakeCaller alice_{1, "alice"};
  std::unique_ptr<HostRuntime> runtime_;
  std::uint32_t game_ = 0;
};

TEST_F(Runtime, StartPlugTakesOnlyABareNameOfTheModulesFolder) {
  const char* refused[] = {"../modules/topboard.dll",
                           DM_MODULES_DIR "/topboard.dll",
                           "./topboard.dll",
                           "..",
                           "",
                           "nothere.dll",
                           "topboard.dll ",
                           "top\nboard.dll"};
  for (const char* name : refused) {
    HostStartPlug(game_, name, "");
    drain();
    EXPECT_EQ(runtime_->instanceCount(), 1u) << "started '" << name << "'";
  }
  // The same module under its bare name does start, which shows that the names above failed for
  // their form. The count is then 2: the game and the viewer.
  HostStartPlug(game_, "topboard.dll", "");
  drain();
  EXPECT_EQ(runtime_->instanceCount(), 2u);
  EXPECT_EQ(alice_.sentOf<net::DialogShow>().size(), 1u);
}

TEST_F(Runtime, TopTenRequestShowsDialog18FilledFromTheTable) {
  plug(smTopTen);
  auto shows = alice_.sentOf<net::DialogShow>();
  ASSERT_EQ(shows.size(), 1u);
  const auto& d = shows[0];
  EXPECT_EQ(d.templateId, 18);
  EXPECT_EQ(d.title, "Video Poker Top 10");
  ASSERT_EQ(d.texts.size(), 20u);
  EXPECT_EQ(d.texts.front().controlId, 600);
  EXPECT_EQ(d.texts.back().controlId, 619);
  EXPECT_TRUE(runtime_->hasInstance(d.instance));
  // Closing the dialog ends the instance that showed it, and the caller hears of that exactly
  // once.
  runtime_->closeDialog(d.instance);
  EXPECT_FALSE(runtime_->hasInstance(d.instance));
  EXPECT_EQ(alice_.ended, (std::vector<std::uint32_t>{d.instance}));
}

TEST_F(Runtime, DialogTextsOnlyForTheTemplatesControls) {
  plug(smTopTen);
  std::uint32_t viewer = alice_.sentOf<net::DialogShow>().at(0).instance;
  HostSetDialogText(viewer, 600, "zed");
  HostSetDialogText(viewer, 4242, "nowhere");
  HostSetDialogText(viewer, 601, std::string(300, 'x').c_str());
  // Changed texts are read from a new DialogShow: index 0 is the one the plug caused, index 1 this
  // one. The 300 characters set for control 601 arrive as 255.
  HostShowDialog(viewer);
  auto d = alice_.sentOf<net::DialogShow>().at(1);
  ASSERT_EQ(d.texts.size(), 20u);
  EXPECT_EQ(d.texts[0].text, "zed");
  EXPECT_EQ(d.texts[1].text.size(), 255u) << "texts are bounded";
  for (const auto& t : d.texts) EXPECT_NE(t.controlId, 4242);
}

TEST_F(Runtime, CreateDialogFromAnAddressOutsideAnyModuleFails) {
  int onTheStack = 0;
  EXPECT_EQ(HostCreateDialog(game_, 18, &onTheStack), 0);
  EXPECT_EQ(HostCreateDialog(game_, 18, nullptr), 0);
  // The address of HostPoll lies in the program itself, so here the lookup fails on the dialog
  // number rather than on the address.
  EXPECT_EQ(HostCreateDialog(game_, 77, reinterpret_cast<const void*>(&HostPoll)), 0)
      << "the program carries no dialog 77";
}

TEST_F(Runtime, UserHandleIsCutToTheBuffer) {
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  // Size 4 leaves room for three letters and the terminating zero, so buf[4] must keep its fill
  // byte.
  HostGetUserHandle(game_, buf, 4);
  EXPECT_STREQ(buf, "ali");
  EXPECT_EQ(buf[4], 'X') << "nothing written past the size";
  // With size 0 not even a terminator is written, so the 'a' of the previous call is still there.
  HostGetUserHandle(game_, buf, 0);
  EXPECT_EQ(buf[0], 'a');
  HostGetUserHandle(game_, buf, sizeof buf);
  EXPECT_STREQ(buf, "alice");
}

TEST_F(Runtime, ServicesForUnknownInstancesDoNothing) {
  std::uint8_t bytes[3] = {1, 2, 0};
  HostSendData(9999, bytes, 3);
  HostStartPlug(9999, "topboard.dll", "");
  drain();
  EXPECT_TRUE(alice_.sent.empty());
  // An unknown instance polls as 1.
  EXPECT_EQ(HostPoll(9999), 1);
  EXPECT_EQ(HostGetInstanceData(9999), nullptr);
  EXPECT_EQ(runtime_->instanceCount(), 1u);
}

TEST_F(Runtime, LinkDropPollsOnceMoreAndRecordsTheGame) {
  plug(smScore, 321);
  // The score was reported but the game never closed, so the table entry read below comes from the
  // runtime ending the game after the link is gone.
  runtime_->callerGone(alice_);
  drain();
  EXPECT_EQ(runtime_->instanceCount(), 0u);
  EXPECT_TRUE(alice_.ended.empty()) << "a gone caller is not called back";
  TTopTenTable table;
  ASSERT_EQ(table.LoadTopTen(), TopTenLoad::Loaded);
  EXPECT_EQ(table.entries[0].Handle(), "alice");
  EXPECT_EQ(table.entries[0].Score(), 321);
}

}  // namespace
}  // namespace dm::host
