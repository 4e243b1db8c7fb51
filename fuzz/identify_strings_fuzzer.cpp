// The IDENTIFY record's serial and model numbers, over random 256-word
// records: the extraction of any word range into a 64-byte destination,
// the storing rule over two records in a row, and the four IDENTIFY
// strategies on drives, ports and a legacy driver that answer random
// records. The texts must stay within their fields, the first stored
// serial must never be replaced, and nothing may stay open.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstring>
#include <string>

#include "disk/disk_records.h"
#include "fuzz_support.h"
#include "probe/velquor_probe.h"
#include "robustness/guarded_buffer.h"
#include "test_harness/control.h"

namespace {

// Compares with the ASCII ranges, so the answer does not depend on the locale and a byte above
// 0x7F counts as neither.
bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A drawn bit decides whether a word gets 16 or 32 random bits, so upper halves are filled in some
// words too. Once the input is used up the provider gives zeros, which leaves the rest of the
// record 0.
void Record(FuzzedDataProvider& in, uint32_t identify[kIdentifyWords]) {
  for (int i = 0; i < kIdentifyWords; ++i) {
    identify[i] = in.ConsumeBool() ? in.ConsumeIntegral<uint16_t>() : in.ConsumeIntegral<uint32_t>();
  }
}

void ExtractAndStore(FuzzedDataProvider& in) {
  uint32_t identify[kIdentifyWords];
  Record(in, identify);
  CVelquor probe;
  // Both ends may lie below word 0 or above word 255, and `first` may come after `last`, as with
  // 200 and 10.
  const int first = in.ConsumeIntegralInRange(-4, 260);
  const int last = in.ConsumeIntegralInRange(-4, 260);
  GuardedBuffer destination(CVelquor::kFieldSize);
  probe.ExtractIdentifyString(identify, first, last, destination.data());
  FuzzCheck(destination.GuardsIntact(), "ExtractIdentifyString wrote outside its 64 bytes");
  const std::string text = destination.Text();
  FuzzCheck(text.size() < CVelquor::kFieldSize, "an extracted text without a terminator in its field");
  FuzzCheck(text.find(' ') == std::string::npos, "an extracted text kept a space");

  probe.StoreIdentifyStrings(identify);
  // Copied now, because the second StoreIdentifyStrings call below works on the same probe and the
  // check there needs the earlier texts.
  const std::string serial = probe.DiskSerial;
  const std::string model = probe.DiskModel;
  FuzzCheck(serial.size() <= 20 && model.size() <= 40, "a stored text longer than its IDENTIFY field");
  // The size test comes before serial[19] is read, so shorter texts are judged by their first
  // character alone: "-AB" fails, while a 20-character text starting with '-' passes if it ends in
  // a digit.
  FuzzCheck(serial.empty() || IsLetterOrDigit(serial[0]) || (serial.size() == 20 && IsLetterOrDigit(serial[19])),
            "a serial that starts with neither a letter nor a digit and has none as its twentieth character");
  FuzzCheck(!serial.empty() || model.empty(), "a model stored without a serial");

  Record(in, identify);
  probe.StoreIdentifyStrings(identify);
  // When the first record stored no serial, the second may still store one, so there is nothing to
  // compare.
  if (!serial.empty()) {
    FuzzCheck(serial == probe.DiskSerial && model == probe.DiskModel, "a stored serial was replaced");
  }
}

// Gives either 256 raw words or two texts of at most 20 and 40 bytes; the form not drawn keeps its
// default.
linux_platform::IdentifyModel FuzzedIdentify(FuzzedDataProvider& in) {
  linux_platform::IdentifyModel identify;
  if (in.ConsumeBool()) {
    std::array<uint16_t, 256> words{};
    for (uint16_t& w : words) w = in.ConsumeIntegral<uint16_t>();
    identify.words = words;
  } else {
    identify.serial = in.ConsumeRandomLengthString(20);
    identify.model = in.ConsumeRandomLengthString(40);
  }
  return identify;
}

void ChainOverRandomRecords(FuzzedDataProvider& in) {
  linux_platform::Machine machine;
  machine.system.platform_id = in.ConsumeIntegralInRange(0, 7) == 0 ? 1 : 2;
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    linux_platform::PhysicalDriveModel drive;
    drive.opens_without_rights = in.ConsumeBool();
    drive.smart_version.fails = in.ConsumeIntegralInRange(0, 4) == 0;
    drive.smart_version.ide_device_map = in.ConsumeIntegral<uint8_t>();
    if (in.ConsumeIntegralInRange(0, 4) != 0) drive.identify = FuzzedIdentify(in);
    // The same number may be drawn twice, and the later drive then replaces the earlier one.
    machine.storage.physical_drives[in.ConsumeIntegralInRange(0, 15)] = drive;
  }
  for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n) {
    linux_platform::ScsiPortModel port;
    for (auto& drive : port.drives) {
      drive.fails = in.ConsumeIntegralInRange(0, 4) == 0;
      if (in.ConsumeBool()) drive.identify = FuzzedIdentify(in);
    }
    machine.storage.scsi_ports[in.ConsumeIntegralInRange(0, 15)] = port;
  }
  if (machine.system.platform_id != 2) {
    linux_platform::LegacyPortModel& legacy = machine.storage.legacy_port;
    legacy.opens = in.ConsumeIntegralInRange(0, 4) != 0;
    for (auto& channel : legacy.channel_present) channel = in.ConsumeIntegral<uint8_t>();
    for (auto& present : legacy.drive_present) present = in.ConsumeIntegral<uint8_t>();
    for (auto& identify : legacy.identify) {
      if (in.ConsumeBool()) identify = FuzzedIdentify(in);
    }
  }
  // The machine must be in place before CheckEveryExport, which runs on the one being modeled.
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  CheckEveryExport();
}

}  // namespace

// Two of the three drawn values lead to the direct calls. An empty input draws 0 and so runs the
// exports on platform 1 without drives or ports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeIntegralInRange(0, 2) != 0) {
    ExtractAndStore(in);
  } else {
    ChainOverRandomRecords(in);
  }
  return 0;
}
