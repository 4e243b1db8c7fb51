// Many host threads calling all five exports at once, for a few seconds,
// under Wine: the process must not crash or hang (Wine's WMI provider
// breaks under concurrent use unless the reports' WMI sections take turns),
// and every answer must be the one a single thread gets. Once with threads
// in no apartment, once with threads in the multithreaded apartment. This
// is a stress test, not a timing test: the loop is bounded by time only to
// keep its cost fixed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wine_support.h"

#include <objbase.h>

namespace {

constexpr int kThreads = 8;
constexpr auto kRunFor = std::chrono::seconds(3);
// A run that has not ended by then hangs: the watchdog ends the process,
// so that the test fails instead of waiting for ever.
constexpr auto kWatchdog = std::chrono::seconds(60);

// What the five exports answer, in a form that compares. The report's free
// disk space is left out: other programs write to the disks meanwhile.
struct Answers {
  std::string serial, model, mac, name, signature, report;
  bool operator==(const Answers& o) const {
    return serial == o.serial && model == o.model && mac == o.mac && name == o.name && signature == o.signature &&
           report == o.report;
  }
};

// "..., free space:402.3GB" loses its figure.
std::string WithoutFreeSpace(std::string report) {
  const std::string marker = ", free space:";
  const size_t at = report.find(marker);
  if (at == std::string::npos) return report;
  const size_t end = report.find('\n', at);
  return report.erase(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
}

Answers CallAll() {
  const VelquorDll& dll = Dll();
  Answers a;
  char serial[64] = {}, model[64] = {}, mac[18] = {}, name[16] = {}, signature[33] = {};
  std::vector<char> report(4515, '\0');
  EXPECT_EQ(dll.HD_GetHDSerial(serial, model), 0);
  EXPECT_EQ(dll.HD_GetMACAddr(mac), 0);
  EXPECT_EQ(dll.HD_GetComputerName(name), 0);
  EXPECT_EQ(dll.HD_Velquor(signature), 0);
  EXPECT_EQ(dll.SYS_GetUserPCInfo(report.data()), 0);
  a.serial = serial;
  a.model = model;
  a.mac = mac;
  a.name = name;
  a.signature = signature;
  a.report = WithoutFreeSpace(report.data());
  return a;
}

std::string Describe(const Answers& a) {
  return "serial '" + a.serial + "', model '" + a.model + "', MAC '" + a.mac + "', name '" + a.name +
         "', signature '" + a.signature + "', report:\n" + a.report;
}

// Ends the process when `Done` has not come within kWatchdog.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, kWatchdog, [this] { return done_; })) {
            std::fprintf(stderr, "%s: no end after %lld s, the host hangs\n", what,
                         static_cast<long long>(kWatchdog.count()));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

enum class ThreadCom { None, Multithreaded };

void RunThreads(ThreadCom com, const char* label) {
  const Answers single = CallAll();
  ASSERT_FALSE(single.report.empty());
  ASSERT_NE(single.report.find("Wine Disk Drive;"), std::string::npos) << "the single thread's report lacks WMI";

  std::atomic<int> rounds{0};
  std::atomic<int> differing{0};
  std::atomic<int> com_state_changed{0};
  std::mutex first_mutex;
  std::string first_difference;
  {
    const Watchdog watchdog(label);
    const auto end = std::chrono::steady_clock::now() + kRunFor;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        if (com == ThreadCom::Multithreaded && CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) {
          com_state_changed.fetch_add(1);
          return;
        }
        while (std::chrono::steady_clock::now() < end) {
          const Answers answers = CallAll();
          rounds.fetch_add(1);
          if (answers == single) continue;
          if (differing.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lock(first_mutex);
            first_difference = Describe(answers);
          }
        }
        // The thread is in the COM state it came in: in the multithreaded
        // apartment still, or in none (so that entering one is a first time).
        if (com == ThreadCom::Multithreaded) {
          if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_FALSE) com_state_changed.fetch_add(1);
          CoUninitialize();
        } else {
          if (CoInitialize(nullptr) != S_OK) com_state_changed.fetch_add(1);
        }
        CoUninitialize();
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_GT(rounds.load(), 0);
  EXPECT_EQ(differing.load(), 0) << "first: " << first_difference << "\nsingle thread: " << Describe(single);
  EXPECT_EQ(com_state_changed.load(), 0);
  std::cout << "[ threads  ] " << label << ": " << kThreads << " threads x 5 exports for " << kRunFor.count()
            << " s: " << rounds.load() << " rounds (" << rounds.load() * 5 << " calls), " << differing.load()
            << " differing from one thread's\n";
}

}  // namespace

TEST(ConcurrentReports, EightThreadsInNoApartmentGetWhatOneThreadGets) {
  RunThreads(ThreadCom::None, "threads in no apartment");
}

TEST(ConcurrentReports, EightThreadsInTheMultithreadedApartmentGetWhatOneThreadGets) {
  RunThreads(ThreadCom::Multithreaded, "threads in the multithreaded apartment");
}
