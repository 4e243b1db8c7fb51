// The report's text building over random strings and counts: the WMI
// steps (operating-system lines and disk models from property values of
// every type, strings of any length) into sections of any room, and the
// two WMI queries over modeled WMI objects with random properties. Every
// section must stay within its room, end its lines with "\n", and leave
// nothing open.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_text.h"
#include "platform_api.h"
#include "robustness/guarded_buffer.h"
#include "standin/control.h"

namespace {

std::string FuzzedText(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return "";
    case 1: return std::string(in.ConsumeIntegralInRange<size_t>(100, 300), 'M');
    default: return in.ConsumeRandomLengthString(300);
  }
}

// A property value and the text it points at, which must outlive it.
struct FuzzedProperty {
  std::string text;
  PropertyValue value;
};

FuzzedProperty FuzzedPropertyValue(FuzzedDataProvider& in, const char* typical) {
  FuzzedProperty p;
  const int kind = in.ConsumeIntegralInRange(0, 6);
  p.value.type = kind == 0 ? PropertyValue::Type::Empty
                 : kind == 1 ? PropertyValue::Type::Null
                 : kind == 2 ? PropertyValue::Type::Other
                             : PropertyValue::Type::String;
  p.text = in.ConsumeBool() ? std::string(typical) : FuzzedText(in);
  p.text = p.text.substr(0, p.text.find('\0'));
  p.value.text = kind == 3 && in.ConsumeBool() ? nullptr : p.text.c_str();
  return p;
}

// The WMI steps straight over property values.
void BuildSections(FuzzedDataProvider& in) {
  const size_t room = in.ConsumeBool() ? (in.ConsumeBool() ? 128 : 256) : in.ConsumeIntegralInRange<size_t>(0, 300);
  GuardedBuffer buffer(room);
  if (room > 0) std::memset(buffer.data(), 0, room);
  if (room > 1 && in.ConsumeIntegralInRange(0, 7) == 0) {
    const std::string before = in.ConsumeRandomLengthString(room - 1);
    std::memcpy(buffer.data(), before.c_str(), before.size() + 1);
  }
  const bool terminated = room > 0 && std::memchr(buffer.data(), '\0', room) != nullptr;
  const bool disks = in.ConsumeBool();
  SectionText section(buffer.data(), room);
  for (int objects = in.ConsumeIntegralInRange(0, 12); objects > 0; --objects) {
    if (disks) {
      const FuzzedProperty interface_type = FuzzedPropertyValue(in, in.ConsumeBool() ? "IDE" : "USB");
      const FuzzedProperty model = FuzzedPropertyValue(in, "WDC WD10EZEX-08WN4A0");
      if (DriveQualifies(interface_type.value)) AppendDiskModel(section, model.value);
    } else {
      const FuzzedProperty caption = FuzzedPropertyValue(in, "Microsoft Windows 10 Pro");
      const FuzzedProperty service_pack = FuzzedPropertyValue(in, " Service Pack 1");
      AppendOsObjectText(section, caption.value, service_pack.value);
    }
  }
  if (disks) FinishDiskModels(section);

  FuzzCheck(buffer.GuardsIntact(), "a WMI section was written past its room");
  if (!terminated) return;
  const std::string text = buffer.Text();
  FuzzCheck(text.size() < room, "a WMI section lost its terminator");
  FuzzCheck(section.length() <= text.size(), "a section counts more text than it holds");
}

standin::WmiValue FuzzedWmiValue(FuzzedDataProvider& in, const char* typical) {
  standin::WmiValue value;
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: value.type = standin::WmiValue::Type::Null; break;
    case 1: value.type = standin::WmiValue::Type::NullString; break;
    case 2: value.type = standin::WmiValue::Type::Int32; value.number = in.ConsumeIntegral<int32_t>(); break;
    case 3: value.type = standin::WmiValue::Type::Bool; value.number = in.ConsumeBool(); break;
    default:
      value.type = standin::WmiValue::Type::String;
      value.text = in.ConsumeBool() ? std::string(typical) : FuzzedText(in);
      break;
  }
  return value;
}

// Both queries over modeled WMI objects, each after the CoInitialize that
// the report makes in front of it.
void QueryModeledWmi(FuzzedDataProvider& in) {
  standin::Machine machine;
  standin::WmiClass os{"Win32_OperatingSystem", {}};
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    standin::WmiObject object;
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("Caption", FuzzedWmiValue(in, "Microsoft Windows 10 Pro"));
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("CSDVersion", FuzzedWmiValue(in, "Service Pack 1"));
    os.instances.push_back(object);
  }
  standin::WmiClass disks{"Win32_DiskDrive", {}};
  const char* interfaces[] = {"IDE", "SCSI", "SATA", "USB", "ATA", "1394"};
  for (int n = in.ConsumeIntegralInRange(0, 14); n > 0; --n) {
    standin::WmiObject object;
    if (in.ConsumeIntegralInRange(0, 5) != 0) {
      object.properties.emplace_back("InterfaceType", FuzzedWmiValue(in, interfaces[in.ConsumeIntegralInRange(0, 5)]));
    }
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("Model", FuzzedWmiValue(in, "ST1000DM010-2EP102"));
    disks.instances.push_back(object);
  }
  machine.desktop.wmi.classes = {os, disks};
  standin::UseMachine(machine);
  standin::SetRecording(false);

  GuardedBuffer os_section(128), disk_section(256);
  std::memset(os_section.data(), 0, 128);
  std::memset(disk_section.data(), 0, 256);
  if (SUCCEEDED(CoInitialize(nullptr))) QueryOsCaption(os_section.data());
  if (SUCCEEDED(CoInitialize(nullptr))) QueryDiskModels(disk_section.data());
  FuzzCheck(os_section.GuardsIntact() && disk_section.GuardsIntact(), "a WMI query wrote past its section");
  const std::string os_text = os_section.Text(), disk_text = disk_section.Text();
  FuzzCheck(os_text.size() <= 127 && disk_text.size() <= 255, "a WMI section without its terminator");
  FuzzCheck(os_text.empty() || os_text.back() == '\n', "an operating-system text that does not end its line");
  FuzzCheck(disk_text.empty() || disk_text.back() == '\n', "a disk-model text that does not end its line");
  CheckNothingOutstanding("the WMI queries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    BuildSections(in);
  } else {
    QueryModeledWmi(in);
  }
  return 0;
}
