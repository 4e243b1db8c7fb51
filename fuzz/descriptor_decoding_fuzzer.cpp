// The storage descriptor's strings turned into text, over random 1024-byte
// answers and offsets: directly, on an answer that fills exactly its
// 1024-byte buffer (so that a read past it stops the run), and through the
// zero-rights strategy on drives whose descriptor answer is random bytes of
// any length. Every text must be printable, at most 63 characters, and
// written within its 64 bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>

#include "disk/descriptor_string.h"
#include "fuzz_support.h"
#include "probe/velquor_probe.h"
#include "robustness/guarded_buffer.h"
#include "test_harness/control.h"

namespace {

void CheckDiskText(const char* text, size_t room, const char* what) {
  const void* end = std::memchr(text, '\0', room);
  FuzzCheck(end != nullptr, std::string(what) + " is not terminated within its room");
  for (const char* p = text; p != end; ++p) {
    FuzzCheck(*p >= 0x20 && *p <= 0x7E, std::string(what) + " holds a byte that is not printable");
  }
}

void DecodeDirectly(FuzzedDataProvider& in) {
  const int32_t offsets[] = {in.ConsumeIntegralInRange<int32_t>(0, 1023), in.ConsumeIntegral<int32_t>(), 1024, -1};
  const int32_t offset = offsets[in.ConsumeIntegralInRange(0, 3)];
  const int32_t swap = in.ConsumeBool() ? 0 : in.ConsumeIntegral<int32_t>() | 1;
  // Exactly the answer's room on the heap: the sanitizer sees a read past it.
  std::unique_ptr<char[]> answer(new char[kDescriptorBufferSize]);
  const std::string bytes = in.ConsumeBytesAsString(kDescriptorBufferSize);
  std::memset(answer.get(), in.ConsumeBool() ? 0 : 'A', kDescriptorBufferSize);
  std::memcpy(answer.get(), bytes.data(), bytes.size());

  GuardedBuffer destination(kDescriptorTextRoom);
  std::memset(destination.data(), 0, kDescriptorTextRoom);
  char* result = DecodeDescriptorString(answer.get(), offset, swap, destination.data());
  FuzzCheck(result == destination.data(), "DecodeDescriptorString answered another buffer");
  FuzzCheck(destination.GuardsIntact(), "DecodeDescriptorString wrote outside its 64 bytes");
  CheckDiskText(destination.data(), kDescriptorTextRoom, "a decoded text");

  // The same input decodes to the same text.
  char again[kDescriptorTextRoom] = {};
  DecodeDescriptorString(answer.get(), offset, swap, again);
  FuzzCheck(std::strcmp(again, destination.data()) == 0, "two decodings of one string differ");
}

void DecodeThroughTheStandin(FuzzedDataProvider& in) {
  linux_platform::Machine machine;
  const int drives = in.ConsumeIntegralInRange(1, 4);
  for (int d = 0; d < drives; ++d) {
    linux_platform::PhysicalDriveModel drive;
    linux_platform::DescriptorModel descriptor;
    if (in.ConsumeBool()) {
      descriptor.bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 1100));
    } else {
      descriptor.product = in.ConsumeRandomLengthString(80);
      descriptor.serial = in.ConsumeRandomLengthString(80);
    }
    drive.descriptor = descriptor;
    machine.storage.physical_drives[in.ConsumeIntegralInRange(0, 15)] = drive;
  }
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  CVelquor probe;
  probe.ReadPhysicalDriveInNTWithZeroRights();
  CheckDiskText(probe.DiskSerial, CVelquor::kFieldSize, "DiskSerial");
  CheckDiskText(probe.DiskModel, CVelquor::kFieldSize, "DiskModel");
  CheckNothingOutstanding("ReadPhysicalDriveInNTWithZeroRights");
  CheckEveryExport();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeIntegralInRange(0, 3) != 0) {
    DecodeDirectly(in);
  } else {
    DecodeThroughTheStandin(in);
  }
  return 0;
}
