// THost's own bookkeeping, which the entry points do not show the host.
#include "pitboss/t_host.h"

#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace dm {
namespace {

// Gives each test a current directory of its own, so measuring by relative name finds only the
// files that test wrote.
class THostTest : public ::testing::Test {
 private:
  test::InTempDir hostDir_;
};

TEST_F(THostTest, StartsWithItsNamesInListOrderAndNothingSentOrMeasured) {
  const THost host(42, kClientFiles);
  EXPECT_EQ(host.instanceHandle, 42u);
  for (std::size_t i = 0; i < kClientFileCount; ++i) EXPECT_EQ(host.fileNames[i].view(), kClientFiles[i]);
  EXPECT_EQ(host.sizeCpvp1 + host.sizeCpvp5 + host.sizeCpvp7, 0);
  EXPECT_EQ(host.sentDealdesk + host.sentCpvp1 + host.sentCpvp7, 0);
}

TEST_F(THostTest, EachWaveSizeLandsInItsOwnField) {
  for (std::size_t i = 0; i < kClientFileCount; ++i) {
    // Every file gets a different size, so a size stored in the wrong field is noticed.
    test::writeBytes(std::string(kClientFiles[i]), std::vector<uint8_t>(1000 + i, 0));
  }
  THost host(1, kClientFiles);
  // The sum covers all eight files: 8 * 1000 plus 0 + 1 + ... + 7 = 28. The file at index 0 counts
  // too, though the seven fields below do not show its size.
  EXPECT_EQ(host.measureClientFiles(), 8000u + 28u);
  const int32_t fields[] = {host.sizeCpvp1, host.sizeCpvp2, host.sizeCpvp3, host.sizeCpvp4,
                            host.sizeCpvp5, host.sizeCpvp6, host.sizeCpvp7};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(fields[n - 1], 1000 + n) << "cpvp" << n;
  EXPECT_EQ(host.reserved, 0);
}

TEST_F(THostTest, HandingOutSetsTheFlagOfTheFileHandedOut) {
  THost host(1, kClientFiles);
  // Room for twelve characters and the closing zero, which "dealdesk.dll" fills exactly.
  char name[13], name2[13];
  // Handing out does not follow list order: the fifth call gives cpvp5 while cpvp1 is still
  // unsent, and the sixth gives cpvp1. The flag must therefore follow the file, not the number of
  // calls.
  for (int i = 0; i < 5; ++i) host.handOutNext(name, name2);
  EXPECT_EQ(host.sentCpvp5, 1);
  EXPECT_EQ(host.sentCpvp1, 0);
  host.handOutNext(name, name2);
  EXPECT_STREQ(name, "cpvp1.wav");
  EXPECT_EQ(host.sentCpvp1, 1);
}

TEST_F(THostTest, NamesKeepTheirFirst255Characters) {
  const std::string longName(300, 'n');
  std::array<std::string_view, kClientFileCount> names = kClientFiles;
  names[0] = longName;
  const THost host(1, names);
  EXPECT_EQ(host.fileNames[0].view(), std::string(255, 'n'));
}

}  // namespace
}  // namespace dm
