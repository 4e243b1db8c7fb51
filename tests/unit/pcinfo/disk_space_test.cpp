// AppendDiskSpace: the fixed drives' total and free space, one line.
#include <string>
#include <vector>

#include "probe/velquor_probe.h"
#include "report_machines.h"
#include "platform_fixture.h"

using namespace report_test;

class DiskSpaceTest : public PlatformTest {
 protected:
  static std::string Section() {
    CVelquor probe;
    return SectionText(1024, [&](char* s) { probe.AppendDiskSpace(s); });
  }
  static void UseDrives(std::vector<linux_platform::DriveModel> drives, std::vector<linux_platform::DriveModel> later = {}) {
    linux_platform::Machine m;
    m.desktop.drives = std::move(drives);
    m.desktop.drives_added_after_first_query = std::move(later);
    Use(m);
  }
};

TEST_F(DiskSpaceTest, OnlyFixedDrivesAreSummedEachAskedWithItsOwnRoot) {
  constexpr uint64_t kGiB = 1073741824ULL;
  UseDrives({Drive('A', 2, 100 * kGiB, 100 * kGiB), Drive('C', 3, 200 * kGiB, 50 * kGiB),
             Drive('D', 5, 300 * kGiB, 0), Drive('E', 3, 400 * kGiB, 150 * kGiB)});
  EXPECT_EQ(Section(), "Hard disk, total space:600.0GB, free space:200.0GB\n");
  EXPECT_EQ(ArgsOf("GetLogicalDriveStringsA"),
            (std::vector<std::vector<std::string>>{{"0", "null"}, {"17", "ptr"}}));
  EXPECT_EQ(ArgsOf("GetDriveTypeA"),
            (std::vector<std::vector<std::string>>{{"A:\\"}, {"C:\\"}, {"D:\\"}, {"E:\\"}}));
  EXPECT_EQ(ArgsOf("GetDiskFreeSpaceExA"), (std::vector<std::vector<std::string>>{
                                               {"C:\\", "ptr", "ptr", "ptr"}, {"E:\\", "ptr", "ptr", "ptr"}}));
  // The list's heap buffer has the size the first call gave.
  EXPECT_EQ(ArgsOf("HeapAlloc"), (std::vector<std::vector<std::string>>{{"ptr", "0x8", "17"}}));
}

TEST_F(DiskSpaceTest, TenToTheTwelveBytesAre931Point3Gigabytes) {
  UseDrives({Drive('C', 3, 1000000000000ULL, 1000000000000ULL)});
  EXPECT_EQ(Section(), "Hard disk, total space:931.3GB, free space:931.3GB\n");
}

TEST_F(DiskSpaceTest, TheSumIsSinglePrecision) {
  // One drive of 2^24GB and 25 of 0.5GB. Floats are 2 apart at 2^24, so
  // each 0.5 added in single precision rounds back to 2^24; a sum in double
  // precision would print 16777228.5GB.
  std::vector<linux_platform::DriveModel> drives;
  drives.push_back(Drive('A', 3, 1ULL << 54, 1ULL << 54));  // 2^24 GB
  for (char letter = 'B'; letter <= 'Z'; ++letter) drives.push_back(Drive(letter, 3, 1ULL << 29, 1ULL << 29));
  UseDrives(drives);
  EXPECT_EQ(Section(), "Hard disk, total space:16777216.0GB, free space:16777216.0GB\n");
  EXPECT_EQ(test_harness::CountCalls("GetDiskFreeSpaceExA"), 26u);
}

TEST_F(DiskSpaceTest, TheFreeFigureIsWhatTheCallerMayUseUnderItsQuota) {
  linux_platform::DriveModel c = Drive('C', 3, 1073741824ULL * 100, 1073741824ULL * 10);
  c.total_free_bytes = 1073741824ULL * 90;
  UseDrives({c});
  EXPECT_EQ(Section(), "Hard disk, total space:100.0GB, free space:10.0GB\n");
}

TEST_F(DiskSpaceTest, WithoutAFixedDriveTheLineSaysZero) {
  UseDrives({Drive('A', 2, 1ULL << 30, 1ULL << 30), Drive('D', 5, 1ULL << 32, 0)});
  EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n");
  EXPECT_EQ(test_harness::CountCalls("GetDiskFreeSpaceExA"), 0u);
}

TEST_F(DiskSpaceTest, ASizeBelowFourIsStillAskedForTwiceAndListsNoDrive) {
  // No drive at all: the list is its last NUL alone, one character.
  UseDrives({});
  EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n");
  EXPECT_EQ(ArgsOf("GetLogicalDriveStringsA"), (std::vector<std::vector<std::string>>{{"0", "null"}, {"1", "ptr"}}));
  EXPECT_EQ(ArgsOf("HeapAlloc"), (std::vector<std::vector<std::string>>{{"ptr", "0x8", "1"}}));
  EXPECT_EQ(test_harness::CountCalls("HeapFree"), 1u);
  EXPECT_EQ(test_harness::CountCalls("GetDriveTypeA"), 0u);

  // A first call that fails answers the size 0: a buffer of 0 bytes is
  // offered to the second call all the same, and no drive is looked at.
  UseDrives({Drive('C', 3, 1ULL << 30, 1ULL << 30)});
  test_harness::FailOccurrence("GetLogicalDriveStringsA", 1, 8);
  EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n");
  EXPECT_EQ(ArgsOf("GetLogicalDriveStringsA"), (std::vector<std::vector<std::string>>{{"0", "null"}, {"0", "ptr"}}));
  EXPECT_EQ(ArgsOf("HeapAlloc"), (std::vector<std::vector<std::string>>{{"ptr", "0x8", "0"}}));
  EXPECT_EQ(test_harness::CountCalls("GetDriveTypeA"), 0u);
}

TEST_F(DiskSpaceTest, AFixedDriveWhoseSpaceCannotBeReadAddsNothing) {
  linux_platform::DriveModel unreadable = Drive('C', 3, 1ULL << 40, 1ULL << 40);
  unreadable.readable = false;
  UseDrives({unreadable, Drive('E', 3, 3ULL << 30, 1ULL << 30)});
  EXPECT_EQ(Section(), "Hard disk, total space:3.0GB, free space:1.0GB\n");
  EXPECT_EQ(test_harness::CountCalls("GetDiskFreeSpaceExA"), 2u);
}

TEST_F(DiskSpaceTest, ADriveAddedBetweenTheTwoListCallsLeavesNoDriveCounted) {
  // The second call cannot fill the buffer sized by the first and answers
  // the larger size; nothing was written, so no drive is looked at.
  UseDrives({Drive('C', 3, 1ULL << 30, 1ULL << 30)}, {Drive('F', 2, 1ULL << 30, 1ULL << 30)});
  EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n");
  EXPECT_EQ(ArgsOf("GetLogicalDriveStringsA"), (std::vector<std::vector<std::string>>{{"0", "null"}, {"5", "ptr"}}));
  EXPECT_EQ(test_harness::CountCalls("GetDriveTypeA"), 0u);
  // The next report sees the grown list whole.
  EXPECT_EQ(Section(), "Hard disk, total space:1.0GB, free space:1.0GB\n");
}

TEST_F(DiskSpaceTest, FailingListCallsOrHeapLeaveTheZeroLine) {
  for (const char* failing : {"GetLogicalDriveStringsA", "HeapAlloc"}) {
    UseDrives({Drive('C', 3, 1ULL << 30, 1ULL << 30)});
    test_harness::FailEvery(failing, 8);
    EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n") << failing;
    EXPECT_EQ(test_harness::CountCalls("GetDriveTypeA"), 0u) << failing;
  }
  UseDrives({Drive('C', 3, 1ULL << 30, 1ULL << 30)});
  test_harness::FailOccurrence("GetLogicalDriveStringsA", 2, 8);
  EXPECT_EQ(Section(), "Hard disk, total space:0.0GB, free space:0.0GB\n");
  EXPECT_EQ(test_harness::CountCalls("GetDriveTypeA"), 0u);
}
