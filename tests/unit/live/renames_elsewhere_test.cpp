// A tree on disk read while the system renames files elsewhere, as a busy
// machine does all the time (a build, a package manager, a browser's
// cache). The kernel refuses a lookup kept inside a root that meets ".."
// while any rename happens (EAGAIN, "could not ensure that '..' did not
// escape"), and sysfs's links are all "../../devices/...": a reading must
// not lose the files those links lead to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "live/live.h"
#include "live/live_answers.h"
#include "profile/profile.h"

namespace fs = std::filesystem;

TEST(RenamesElsewhere, AReadingThroughDotDotLinksLosesNothingWhileFilesAreRenamed) {
  const std::string root = FixtureRoot("virtio-vm");
  const linux_platform::Machine calm = linux_platform::ReadLiveMachine(root);
  ASSERT_EQ(calm.network.adapters.size(), 1u);
  const std::string calm_capture = linux_platform::WriteProfileText(calm);

  std::string pattern = (fs::temp_directory_path() / "velquor-renames-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path here = pattern;
  std::ofstream(here / "a") << "x";
  std::atomic<bool> stop{false};
  std::thread renamer([&] {
    const std::string a = (here / "a").string(), b = (here / "b").string();
    while (!stop.load(std::memory_order_relaxed)) {
      std::rename(a.c_str(), b.c_str());
      std::rename(b.c_str(), a.c_str());
    }
  });

  int lost = 0;
  for (int i = 0; i < 300; ++i) {
    if (linux_platform::WriteProfileText(linux_platform::ReadLiveMachine(root)) != calm_capture) ++lost;
  }
  stop = true;
  renamer.join();
  fs::remove_all(here);
  EXPECT_EQ(lost, 0) << "readings that lost a file while files were renamed elsewhere";
}
