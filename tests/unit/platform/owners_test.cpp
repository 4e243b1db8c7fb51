// The owners of what the platform hands out: one template, one vocabulary
// (put, explicit bool, get, reset, release), every kind movable, and each
// giving back exactly what it holds, once.
#include <utility>

#include "platform/heap_buffer.h"
#include "platform/unique_handle.h"
#include "platform/unique_hkey.h"
#include "platform/unique_module.h"
#include "platform/wlan_library.h"
#include "platform/wlan_owners.h"
#include "platform_api.h"
#include "platform_fixture.h"

namespace {

// Acquires one of its kind into a fresh owner through put(), moves it into
// a second owner, and checks that only the second gives it back.
template <typename Owner, typename Acquire>
void MovesAndGivesBackOnce(Owner first, Acquire acquire, test_harness::Resource resource, const char* kind) {
  EXPECT_FALSE(first) << kind << ": a new owner holds nothing";
  acquire(first.put());
  ASSERT_TRUE(first) << kind;
  const auto value = first.get();
  Owner second = std::move(first);
  EXPECT_FALSE(first) << kind << ": moved from";
  EXPECT_EQ(second.get(), value) << kind;
  first.reset();
  EXPECT_EQ(test_harness::Counter(resource).released, 0u) << kind << ": the moved-from owner gives nothing back";
  second.reset();
  EXPECT_FALSE(second) << kind;
  EXPECT_EQ(test_harness::Counter(resource).acquired, 1u) << kind;
  EXPECT_EQ(test_harness::Counter(resource).released, 1u) << kind;
}

}  // namespace

class OwnersTest : public PlatformTest {};

TEST_F(OwnersTest, EachKindMovesAndGivesBackWhatItHoldsOnce) {
  linux_platform::Machine m;
  m.storage.physical_drives[0] = linux_platform::PhysicalDriveModel{};
  m.registry.local_machine.Key("SYSTEM");
  Use(m);
  MovesAndGivesBackOnce(UniqueHandle(), [](HANDLE* h) {
    *h = CreateFileA("\\\\.\\PhysicalDrive0", 0, 3, nullptr, OPEN_EXISTING, 0, nullptr);
  }, test_harness::Resource::Handle, "handle");
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 1u);

  Use(m);
  MovesAndGivesBackOnce(UniqueHkey(), [](HKEY* k) {
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, k);
  }, test_harness::Resource::RegistryKey, "registry key");
  EXPECT_EQ(test_harness::CountCalls("RegCloseKey"), 1u);

  Use(m);
  MovesAndGivesBackOnce(UniqueModule(), [](HMODULE* module) {
    *module = LoadLibraryExA("wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }, test_harness::Resource::Module, "module");
  EXPECT_EQ(test_harness::CountCalls("FreeLibrary"), 1u);

  Use(m);
  const HANDLE heap = GetProcessHeap();
  MovesAndGivesBackOnce(UniqueHeapBlock(HeapBlockTraits{heap}), [heap](void** block) {
    *block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 16);
  }, test_harness::Resource::HeapBuffer, "heap block");
  EXPECT_EQ(test_harness::CountCalls("HeapFree"), 1u);

  Use(m);
  {
    const WlanLibrary wlan;
    ASSERT_TRUE(wlan.usable());
    MovesAndGivesBackOnce(NoWlanClient(wlan), [&wlan](HANDLE* client) {
      DWORD negotiated = 0;
      wlan.OpenHandle(1, nullptr, &negotiated, client);
    }, test_harness::Resource::WlanHandle, "WLAN handle");
    EXPECT_EQ(test_harness::CountCalls("WlanCloseHandle"), 1u);
  }
}

TEST_F(OwnersTest, ReleaseHandsTheValueBackAndResetGivesBackTheOldOne) {
  linux_platform::Machine m;
  m.storage.physical_drives[0] = linux_platform::PhysicalDriveModel{};
  m.storage.physical_drives[1] = linux_platform::PhysicalDriveModel{};
  m.registry.local_machine.Key("SYSTEM");
  Use(m);
  UniqueHandle owner(CreateFileA("\\\\.\\PhysicalDrive0", 0, 3, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(owner);
  // reset(v) closes what was held and owns v from then on.
  owner.reset(CreateFileA("\\\\.\\PhysicalDrive1", 0, 3, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 1u);
  // release() hands the handle over: the owner holds nothing, closes nothing.
  const HANDLE handed = owner.release();
  EXPECT_FALSE(owner);
  EXPECT_EQ(owner.get(), INVALID_HANDLE_VALUE);
  owner.reset();
  EXPECT_EQ(test_harness::CountCalls("CloseHandle"), 1u);
  EXPECT_EQ(test_harness::Outstanding(), "handle: 1 outstanding\n");
  EXPECT_TRUE(CloseHandle(handed));

  // put() closes what was held before the platform writes a new value.
  UniqueHkey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_EQ(test_harness::CountCalls("RegCloseKey"), 1u);

  // A heap buffer hands its block back the same way; the caller frees it.
  HeapBuffer buffer(32);
  ASSERT_TRUE(buffer);
  HeapBuffer moved = std::move(buffer);
  EXPECT_FALSE(buffer);
  EXPECT_EQ(moved.size(), 32u);
  void* block = moved.release();
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
}

TEST_F(OwnersTest, AWlanLibraryHoldsAllFiveCallsOrNoneAndNoModule) {
  for (const char* missing : {"WlanOpenHandle", "WlanFreeMemory", "WlanCloseHandle"}) {
    linux_platform::Machine m;
    m.desktop.wlan.missing_calls = {missing};
    Use(m);
    {
      const WlanLibrary wlan;
      EXPECT_FALSE(wlan.usable()) << missing;
      // The module went as soon as a call was found missing.
      EXPECT_EQ(test_harness::Outstanding(), "") << missing;
      EXPECT_EQ(test_harness::CountCalls("FreeLibrary"), 1u) << missing;
    }
    EXPECT_EQ(test_harness::CountCalls("FreeLibrary"), 1u) << missing << ": freed once";
  }
}
