// A host process that keeps the library loaded for a long time: each
// export is called 10,000 times, the report (two WMI connections a call)
// 1,000 times. What the process holds after the first 100 calls of each is
// what it may hold at the end: no handle and no memory may pile up. This
// is a check of what is left, not of how long it takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "process_measures.h"
#include "wine_support.h"

namespace {

// Handles and memory that Wine itself may still take on late in a run
// (a thread-pool handle, heap growth from fragmentation), well below what
// one leaked handle or a few bytes per call over 9,900 calls would add.
constexpr int64_t kHandleBound = 2;
constexpr int64_t kPrivateByteBound = 256 * 1024;

constexpr int kWarmUpCalls = 100;

struct Export {
  const char* name;
  int calls;
  void (*call)();
};

void CallSerial() {
  char serial[64], model[64];
  Dll().HD_GetHDSerial(serial, model);
}
void CallMac() {
  char mac[18];
  Dll().HD_GetMACAddr(mac);
}
void CallName() {
  char name[16];
  Dll().HD_GetComputerName(name);
}
void CallSignature() {
  char signature[33];
  Dll().HD_Velquor(signature);
}
void CallReport() {
  char report[4515];
  report[0] = '\0';
  Dll().SYS_GetUserPCInfo(report);
}

const Export kExports[] = {
    {"HD_GetHDSerial", 10000, CallSerial}, {"HD_GetMACAddr", 10000, CallMac},
    {"HD_GetComputerName", 10000, CallName}, {"HD_Velquor", 10000, CallSignature},
    {"SYS_GetUserPCInfo", 1000, CallReport},
};

}  // namespace

TEST(LongRun, HandlesAndPrivateBytesStayWhereTheFirstHundredCallsLeftThem) {
  for (const Export& e : kExports) {
    for (int i = 0; i < kWarmUpCalls; ++i) e.call();
  }
  const HandleCount handles_before = CountOpenHandles();
  const PrivateBytes bytes_before = CountPrivateBytes();

  for (const Export& e : kExports) {
    const HandleCount h0 = CountOpenHandles();
    const PrivateBytes m0 = CountPrivateBytes();
    for (int i = kWarmUpCalls; i < e.calls; ++i) e.call();
    const HandleCount h1 = CountOpenHandles();
    const PrivateBytes m1 = CountPrivateBytes();
    std::printf("[ long run ] %-18s %5d calls: handles %llu -> %llu, private bytes %llu -> %llu (%+lld)\n", e.name,
                e.calls, static_cast<unsigned long long>(h0.count), static_cast<unsigned long long>(h1.count),
                static_cast<unsigned long long>(m0.bytes), static_cast<unsigned long long>(m1.bytes),
                static_cast<long long>(m1.bytes) - static_cast<long long>(m0.bytes));
    EXPECT_LE(static_cast<int64_t>(h1.count) - static_cast<int64_t>(h0.count), kHandleBound) << e.name;
    EXPECT_LE(static_cast<int64_t>(m1.bytes) - static_cast<int64_t>(m0.bytes), kPrivateByteBound) << e.name;
  }

  const HandleCount handles_after = CountOpenHandles();
  const PrivateBytes bytes_after = CountPrivateBytes();
  std::cout << "[ long run ] handles counted by " << handles_before.measure << ": " << handles_before.count << " -> "
            << handles_after.count << "\n";
  std::cout << "[ long run ] private bytes by " << bytes_before.measure << ": " << bytes_before.bytes << " -> "
            << bytes_after.bytes << "\n";
  RecordProperty("handle_measure", handles_before.measure);
  RecordProperty("private_byte_measure", bytes_before.measure);
  EXPECT_LE(static_cast<int64_t>(handles_after.count) - static_cast<int64_t>(handles_before.count), kHandleBound);
  EXPECT_LE(static_cast<int64_t>(bytes_after.bytes) - static_cast<int64_t>(bytes_before.bytes), kPrivateByteBound);
}
