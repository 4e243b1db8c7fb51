// The real DLL's disk serial under Wine. This host asks Wine's storage
// stack the same questions the strategies ask (the storage query of each
// physical drive, SMART on each drive opened for reading and writing, each
// SCSI port) and reads the answers as they stand; it decodes nothing. From
// what it sees it works out which strategies can find a serial at all, and
// so which texts and debugger lines the DLL must give.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "wine_support.h"

#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 16;

struct Observed {
  // The storage query of \\.\PhysicalDrive0, opened without rights.
  bool drive0_answers = false;
  std::string product0, serial0;  // the strings at the offsets; empty when an offset is 0
  DWORD product_offset0 = 0, serial_offset0 = 0;
  // Anything that could give a strategy a serial.
  bool any_descriptor_serial = false;  // strategy 1
  bool any_device_map = false;         // strategy 2
  bool any_scsi_port = false;          // strategy 3
  bool any_smart_version = false;      // strategy 4
  DWORD smart_error0 = 0;
};

std::string StringAt(const std::vector<char>& answer, DWORD offset) {
  if (offset == 0 || offset >= answer.size()) return "";
  return std::string(answer.data() + offset, strnlen(answer.data() + offset, answer.size() - offset));
}

HANDLE OpenDevice(const char* format, int n, DWORD access) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

Observed Observe() {
  Observed o;
  for (int d = 0; d < kDevices; ++d) {
    HANDLE h = OpenDevice("\\\\.\\PhysicalDrive%d", d, 0);
    if (h == INVALID_HANDLE_VALUE) continue;
    STORAGE_PROPERTY_QUERY query;
    std::memset(&query, 0, sizeof query);
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<char> answer(1024, 0);
    DWORD returned = 0;
    if (DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer.data(),
                        static_cast<DWORD>(answer.size()), &returned, nullptr)) {
      const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer.data());
      if (descriptor->SerialNumberOffset != 0) o.any_descriptor_serial = true;
      if (d == 0) {
        o.drive0_answers = true;
        o.product_offset0 = descriptor->ProductIdOffset;
        o.serial_offset0 = descriptor->SerialNumberOffset;
        o.product0 = StringAt(answer, descriptor->ProductIdOffset);
        o.serial0 = StringAt(answer, descriptor->SerialNumberOffset);
      }
    }
    CloseHandle(h);
  }
  for (int d = 0; d < kDevices; ++d) {
    HANDLE h = OpenDevice("\\\\.\\PhysicalDrive%d", d, GENERIC_READ | GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) continue;
    GETVERSIONINPARAMS version;
    std::memset(&version, 0, sizeof version);
    DWORD returned = 0;
    if (DeviceIoControl(h, SMART_GET_VERSION, nullptr, 0, &version, sizeof version, &returned, nullptr)) {
      o.any_smart_version = true;
      if (version.bIDEDeviceMap != 0) o.any_device_map = true;
    } else if (d == 0) {
      o.smart_error0 = GetLastError();
    }
    CloseHandle(h);
  }
  for (int c = 0; c < kDevices; ++c) {
    HANDLE h = OpenDevice("\\\\.\\Scsi%d:", c, GENERIC_READ | GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) continue;
    o.any_scsi_port = true;
    CloseHandle(h);
  }
  return o;
}

// Wine's process handle count answers 0, so the open handles are counted
// by asking about each small handle value.
int CountOpenHandles() {
  int open = 0;
  for (uintptr_t value = 4; value < 0x4000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
  }
  return open;
}

const char kNoSerialMessage[] =
    "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5";

}  // namespace

TEST(DiskSerial, GivesWhatWinesStorageQueryAnswersForDriveZero) {
  const Observed o = Observe();
  ASSERT_TRUE(o.drive0_answers) << "Wine's PhysicalDrive0 gave no storage descriptor";

  char serial[64], model[64];
  // A first call lets Wine open what it keeps for the process (the DLL's
  // imports, the device manager's connection); a handle the chain leaks
  // would be left over by every call, the second too.
  ASSERT_EQ(Dll().HD_GetHDSerial(serial, model), 0);
  std::memset(serial, 'x', sizeof serial);
  std::memset(model, 'x', sizeof model);
  const int before = CountOpenHandles();
  std::vector<std::string> lines;
  {
    DebugCapture capture;
    ASSERT_EQ(Dll().HD_GetHDSerial(serial, model), 0);
    lines = capture.Messages();
  }
  EXPECT_EQ(CountOpenHandles(), before) << "a device handle was left open";
  ASSERT_NE(std::memchr(serial, '\0', sizeof serial), nullptr);
  ASSERT_NE(std::memchr(model, '\0', sizeof model), nullptr);

  RecordProperty("smart_error_drive0", std::to_string(o.smart_error0));
  const bool predictable =
      !o.any_descriptor_serial && !o.any_device_map && !o.any_scsi_port && !o.any_smart_version;
  if (predictable) {
    // Wine's descriptor has the offsets 0: no product and no serial string.
    // No drive answers SMART (it says error 50, not supported) and there
    // is no SCSI port, so no strategy can find a serial: both texts are
    // empty, as the storage query's strings are, and every NT strategy
    // reports 0 before the closing message.
    EXPECT_EQ(o.product0, "");
    EXPECT_EQ(o.serial0, "");
    EXPECT_STREQ(serial, o.serial0.c_str());
    EXPECT_STREQ(model, o.product0.c_str());
    EXPECT_EQ(serial[1], 'x') << "one NUL and nothing more";
    EXPECT_EQ(model[1], 'x') << "one NUL and nothing more";
    EXPECT_EQ(lines, (std::vector<std::string>{"ReadPhysicalDriveInNTWithZeroRights ret:0",
                                               "ReadPhysicalDriveInNTWithAdminRights ret:0",
                                               "ReadIdeDriveAsScsiDriveInNT ret:0",
                                               "ReadPhysicalDriveInNTUsingSmart ret:0",
                                               std::string(kNoSerialMessage, 20)}));
    if (!lines.empty()) {
      EXPECT_EQ(lines.back().size(), 20u);
    }
  } else {
    // This prefix answers more than Wine 8 does; the host cannot say which
    // strategy finds what without decoding, so only the chain's shape is
    // checked: lines in order, each 0 until the one that found the serial.
    std::printf("note: Wine answered strings, SMART or a SCSI port (product offset %lu, serial offset %lu, "
                "SMART error %lu); only the chain's shape is checked\n",
                static_cast<unsigned long>(o.product_offset0), static_cast<unsigned long>(o.serial_offset0),
                static_cast<unsigned long>(o.smart_error0));
    const std::vector<std::string> names = {
        "ReadPhysicalDriveInNTWithZeroRights ret:", "ReadPhysicalDriveInNTWithAdminRights ret:",
        "ReadIdeDriveAsScsiDriveInNT ret:", "ReadPhysicalDriveInNTUsingSmart ret:"};
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size() && i < names.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(names[i], 0), 0u) << lines[i];
    }
    EXPECT_EQ(serial[0] != '\0', lines.back().back() == '1');
  }
}

TEST(DiskSerial, NullBuffersOpenNoDevice) {
  char buffer[64];
  std::memset(buffer, 'k', sizeof buffer);
  DebugCapture capture;
  EXPECT_EQ(Dll().HD_GetHDSerial(buffer, nullptr), -1);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(64, 'k'));
  EXPECT_TRUE(capture.Messages().empty()) << "no strategy ran";
}
