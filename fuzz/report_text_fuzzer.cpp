// The report's text building over random strings and counts: the WMI
// steps (operating-system lines and disk models from property values of
// every type, strings of any length) into sections of any room, the two
// WMI queries over modeled WMI objects with random properties, the line
// builders of the other sections (screen sizes, display names, disk-space
// figures, adapter descriptions, SSIDs of any length), and whole reports of
// machines with random displays, drives, adapters and WLAN networks. Every
// section must stay within its room, end its lines with "\n", and leave
// nothing open; a whole report stays within its 4514 characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_section.h"
#include "pcinfo/wmi_text.h"
#include "platform_api.h"
#include "robustness/guarded_buffer.h"
#include "test_harness/control.h"

namespace {

// An input that has run out draws 0 here, the provider's minimum, and gives the empty text. The
// run of 'M' takes few input bytes yet reaches lengths on both sides of the 128- and 256-byte
// section rooms.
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

// Kinds 3 to 6 all give a String, so four draws in seven carry text that counts; 0, 1 and 2 give
// Empty, Null and Other.
FuzzedProperty FuzzedPropertyValue(FuzzedDataProvider& in, const char* typical) {
  FuzzedProperty p;
  const int kind = in.ConsumeIntegralInRange(0, 6);
  p.value.type = kind == 0 ? PropertyValue::Type::Empty
                 : kind == 1 ? PropertyValue::Type::Null
                 : kind == 2 ? PropertyValue::Type::Other
                             : PropertyValue::Type::String;
  p.text = in.ConsumeBool() ? std::string(typical) : FuzzedText(in);
  // The value is handed on as a C string, so the text ends at its first NUL; without one, find
  // gives npos and substr keeps the whole.
  p.text = p.text.substr(0, p.text.find('\0'));
  // Only kind 3 can give a String whose pointer is null. Empty, Null and Other still point at a
  // text, so code that reads the text without looking at the type shows up as unexpected output.
  p.value.text = kind == 3 && in.ConsumeBool() ? nullptr : p.text.c_str();
  return p;
}

// The WMI steps straight over property values.
void BuildSections(FuzzedDataProvider& in) {
  // Half of the inputs use 128 or 256, the rooms QueryModeledWmi gives its two sections. The rest
  // take anything from 0 to 300, which brings in the edges: no room at all, and room for the
  // terminator alone.
  const size_t room = in.ConsumeBool() ? (in.ConsumeBool() ? 128 : 256) : in.ConsumeIntegralInRange<size_t>(0, 300);
  GuardedBuffer buffer(room);
  if (room > 0) std::memset(buffer.data(), 0, room);
  // One input in eight starts with text already in the section. The string has at most room - 1
  // bytes, so the copy of size() + 1 bytes fits with its NUL; room > 1 keeps at least one byte for
  // text.
  if (room > 1 && in.ConsumeIntegralInRange(0, 7) == 0) {
    const std::string before = in.ConsumeRandomLengthString(room - 1);
    std::memcpy(buffer.data(), before.c_str(), before.size() + 1);
  }
  // The zero fill and the copy above both leave a NUL inside the room, so this is false only for
  // room 0. Such a section has no text to look at, and only its guards are checked.
  const bool terminated = room > 0 && std::memchr(buffer.data(), '\0', room) != nullptr;
  const bool disks = in.ConsumeBool();
  SectionText section(buffer.data(), room);
  for (int objects = in.ConsumeIntegralInRange(0, 12); objects > 0; --objects) {
    // The kind of section is drawn once, before the loop, so one section holds either disk models
    // or operating-system lines, not a mix.
    if (disks) {
      const FuzzedProperty interface_type = FuzzedPropertyValue(in, in.ConsumeBool() ? "IDE" : "USB");
      const FuzzedProperty model = FuzzedPropertyValue(in, "WDC WD10EZEX-08WN4A0");
      // Both properties are drawn before this test, so a drive that does not qualify uses up its
      // input bytes like one that does, and the objects after it read the same draws either way.
      if (DriveQualifies(interface_type.value)) AppendDiskModel(section, model.value);
    } else {
      const FuzzedProperty caption = FuzzedPropertyValue(in, "Microsoft Windows 10 Pro");
      const FuzzedProperty service_pack = FuzzedPropertyValue(in, " Service Pack 1");
      AppendOsObjectText(section, caption.value, service_pack.value);
    }
  }
  // This step belongs after the last model and only to a disk section; it runs even when no drive
  // qualified, so it also meets an empty section.
  if (disks) FinishDiskModels(section);

  FuzzCheck(buffer.GuardsIntact(), "a WMI section was written past its room");
  if (!terminated) return;
  const std::string text = buffer.Text();
  FuzzCheck(text.size() < room, "a WMI section lost its terminator");
  // The bound is one-sided: a length below the text's size passes, and only a count beyond the
  // text held in the buffer fails.
  FuzzCheck(section.length() <= text.size(), "a section counts more text than it holds");
}

// Draws 4 to 7 give a String, half of them the typical text. Unlike FuzzedPropertyValue, this does
// not cut the text at its first NUL, so a modeled string may hold one in its middle.
linux_platform::WmiValue FuzzedWmiValue(FuzzedDataProvider& in, const char* typical) {
  linux_platform::WmiValue value;
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: value.type = linux_platform::WmiValue::Type::Null; break;
    case 1: value.type = linux_platform::WmiValue::Type::NullString; break;
    case 2: value.type = linux_platform::WmiValue::Type::Int32; value.number = in.ConsumeIntegral<int32_t>(); break;
    case 3: value.type = linux_platform::WmiValue::Type::Bool; value.number = in.ConsumeBool(); break;
    default:
      value.type = linux_platform::WmiValue::Type::String;
      value.text = in.ConsumeBool() ? std::string(typical) : FuzzedText(in);
      break;
  }
  return value;
}

// Both queries over modeled WMI objects, each after the CoInitialize that
// the report makes in front of it.
void QueryModeledWmi(FuzzedDataProvider& in) {
  linux_platform::Machine machine;
  linux_platform::WmiClass os{"Win32_OperatingSystem", {}};
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    linux_platform::WmiObject object;
    // One object in six lacks the property altogether, which is a different case from a property
    // that is present with a Null or NullString value.
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("Caption", FuzzedWmiValue(in, "Microsoft Windows 10 Pro"));
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("CSDVersion", FuzzedWmiValue(in, "Service Pack 1"));
    os.instances.push_back(object);
  }
  linux_platform::WmiClass disks{"Win32_DiskDrive", {}};
  const char* interfaces[] = {"IDE", "SCSI", "SATA", "USB", "ATA", "1394"};
  // Fourteen drives with the typical 18-character model come to 252 characters, close to the 255
  // the section can hold, so long lists and long models both press against its end.
  for (int n = in.ConsumeIntegralInRange(0, 14); n > 0; --n) {
    linux_platform::WmiObject object;
    if (in.ConsumeIntegralInRange(0, 5) != 0) {
      object.properties.emplace_back("InterfaceType", FuzzedWmiValue(in, interfaces[in.ConsumeIntegralInRange(0, 5)]));
    }
    if (in.ConsumeIntegralInRange(0, 5) != 0) object.properties.emplace_back("Model", FuzzedWmiValue(in, "ST1000DM010-2EP102"));
    disks.instances.push_back(object);
  }
  machine.desktop.wmi.classes = {os, disks};
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);

  GuardedBuffer os_section(128), disk_section(256);
  std::memset(os_section.data(), 0, 128);
  std::memset(disk_section.data(), 0, 256);
  // RunWmiSection is given no size, only the pointer. The buffers must therefore have the rooms
  // the queries write for, 128 and 256 bytes, and the guards show a write beyond them.
  RunWmiSection(QueryOsCaption, os_section.data());
  RunWmiSection(QueryDiskModels, disk_section.data());
  FuzzCheck(os_section.GuardsIntact() && disk_section.GuardsIntact(), "a WMI query wrote past its section");
  const std::string os_text = os_section.Text(), disk_text = disk_section.Text();
  FuzzCheck(os_text.size() <= 127 && disk_text.size() <= 255, "a WMI section without its terminator");
  // An empty text is accepted, since there may be no object or no usable property. Anything else
  // must still end with its line feed, even where it was cut to fit.
  FuzzCheck(os_text.empty() || os_text.back() == '\n', "an operating-system text that does not end its line");
  FuzzCheck(disk_text.empty() || disk_text.back() == '\n', "a disk-model text that does not end its line");
  CheckNothingOutstanding("the WMI queries");
}

// A field the platform fills, of its own fixed size, with or without a
// terminator.
std::string FuzzedField(FuzzedDataProvider& in, size_t size) {
  std::string field = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, size));
  // The rest of the field is filled with NULs or with 'W'. With 10 bytes drawn for a 32-byte
  // field, 'W' fills the other 22, and unless a drawn byte is NUL the field has no terminator.
  field.resize(size, in.ConsumeBool() ? '\0' : 'W');
  return field;
}

// For lines that must be there whatever the input: unlike the WMI checks, this one refuses an
// empty text.
void CheckLine(GuardedBuffer& line, const char* what) {
  FuzzCheck(line.GuardsIntact(), std::string(what) + " was written past its room");
  const std::string text = line.Text();
  FuzzCheck(text.size() < line.room(), std::string(what) + " lost its terminator");
  FuzzCheck(!text.empty() && text.back() == '\n', std::string(what) + " does not end with a line feed");
}

// The line builders of the screen, display, disk-space and network
// sections.
void BuildLines(FuzzedDataProvider& in) {
  GuardedBuffer screen(kScreenSectionSize);
  // Any int may come, negative ones too, so a single number can take 11 characters, as -2147483648
  // does.
  FormatScreenLine(screen.data(), screen.room(), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
  CheckLine(screen, "the screen line");

  const std::string word_size = WordSizeText(in.ConsumeIntegral<unsigned>());
  FuzzCheck(word_size == "64 bits\n" || word_size == "32 bits\n", "a word size of \"" + word_size + "\"");

  const std::string name = FuzzedField(in, 32), adapter = FuzzedField(in, 128);
  // The answer is not checked. The call is there to run over a name that may have no NUL, where
  // the size passed is the only bound.
  NamesFirstDisplay(name.data(), name.size());
  GuardedBuffer display(kSectionLineSize);
  FormatLine(display.data(), display.room(), adapter.data(), adapter.size());
  CheckLine(display, "a display line");

  // The same display line is offered up to 20 times to a section of any room. With room 1 there is
  // space for the terminator alone, so only an empty section passes the check.
  GuardedBuffer section(in.ConsumeIntegralInRange<size_t>(1, 1024));
  std::memset(section.data(), 0, section.room());
  for (int n = in.ConsumeIntegralInRange(0, 20); n > 0; --n) AppendWholeLine(section.data(), section.room(), display.data());
  FuzzCheck(section.GuardsIntact() && section.Text().size() < section.room(), "a section of whole lines overran");

  uint64_t sizes[2];
  // The two sizes are drawn independently, so free space may exceed the total, for example
  // UINT64_MAX free of 0. The array is rebuilt on each pass, so its random number is consumed even
  // when a fixed size is picked.
  for (uint64_t& bytes : sizes) {
    const uint64_t picks[] = {in.ConsumeIntegral<uint64_t>(), UINT64_MAX, 0, 1000000000000ULL};
    bytes = picks[in.ConsumeIntegralInRange(0, 3)];
  }
  float total = 0, free = 0;
  for (int n = in.ConsumeIntegralInRange(1, 30); n > 0; --n) {
    total += GigabytesOf(sizes[0]);
    free += GigabytesOf(sizes[1]);
  }
  GuardedBuffer space(kSectionLineSize);
  FormatDiskSpaceLine(space.data(), space.room(), total, free);
  CheckLine(space, "the disk-space line");

  const std::string description = FuzzedField(in, 132);
  GuardedBuffer network(kNetworkSectionSize);
  std::memset(network.data(), 0, network.room());
  // A wireless description adds no LAN lines and leaves the section empty, which CheckLine would
  // refuse, so the check stays inside this branch. The empty section still goes through
  // AppendSection below.
  if (!DescribesWirelessAdapter(description.data(), description.size())) {
    AppendLanLines(network.data(), network.room(), description.data(), description.size());
    CheckLine(network, "the network section");
  }

  GuardedBuffer staging(kSsidStagingSize);
  const std::string ssid = in.ConsumeBytesAsString(32);
  // The last argument is any 32-bit number, unrelated to the 32 bytes of an SSID; whatever it
  // says, the staged text may not pass 32 characters.
  StageSsid(staging.data(), staging.room(), reinterpret_cast<const unsigned char*>(ssid.data()), 32,
            in.ConsumeIntegral<uint32_t>());
  FuzzCheck(staging.GuardsIntact() && staging.Text().size() <= 32, "the SSID staging text overran");

  GuardedBuffer report(kReportMaxLength + 1);
  std::memset(report.data(), 0, report.room());
  AppendSection(report.data(), network.data(), kNetworkSectionSize);
  AppendSection(report.data(), staging.data(), kSsidStagingSize);
  FuzzCheck(report.GuardsIntact() && report.Text().size() <= kReportMaxLength, "the report overran");
}

// A whole report of a machine with random displays, drives, adapters and
// WLAN networks.
void WholeReport(FuzzedDataProvider& in) {
  linux_platform::Machine machine;
  linux_platform::DesktopModel& desktop = machine.desktop;
  desktop.screen.width = in.ConsumeIntegral<int32_t>();
  desktop.screen.height = in.ConsumeIntegral<int32_t>();
  desktop.processor.architecture = in.ConsumeIntegral<uint16_t>();
  desktop.processor.has_native_system_info = in.ConsumeBool();
  for (int n = in.ConsumeIntegralInRange(0, 24); n > 0; --n) {
    linux_platform::DisplayDeviceModel display;
    // The number is put behind the 1: 0 gives \\.\DISPLAY10 and 20 gives \\.\DISPLAY120, so all
    // these names share the beginning \\.\DISPLAY1.
    display.name = in.ConsumeBool() ? "\\\\.\\DISPLAY1" + std::to_string(in.ConsumeIntegralInRange(0, 20))
                                    : in.ConsumeRandomLengthString(32);
    // 127 characters fill a 128-byte field exactly with their NUL, while a random text of 128
    // leaves no place for one.
    display.description = in.ConsumeBool() ? std::string(127, 'G') : in.ConsumeRandomLengthString(128);
    display.name.resize(std::min<size_t>(display.name.size(), 32));
    display.description.resize(std::min<size_t>(display.description.size(), 128));
    desktop.displays.push_back(display);
  }
  for (int n = in.ConsumeIntegralInRange(0, 26); n > 0; --n) {
    linux_platform::DriveModel drive;
    // The letter follows from the drives already in the list, A for the first. The limit of 26
    // drives keeps the last one at Z, so raising it would run past the alphabet.
    drive.letter = static_cast<char>('A' + desktop.drives.size());
    drive.type = in.ConsumeIntegralInRange<uint32_t>(0, 7);
    drive.readable = in.ConsumeIntegralInRange(0, 5) != 0;
    drive.total_bytes = in.ConsumeIntegral<uint64_t>();
    drive.free_bytes_to_caller = in.ConsumeIntegral<uint64_t>();
    desktop.drives.push_back(drive);
  }
  // One machine in eight gains a drive between the first query and the next, so a size learned
  // from the first no longer fits the list.
  if (in.ConsumeIntegralInRange(0, 7) == 0) desktop.drives_added_after_first_query.push_back(linux_platform::DriveModel{});
  for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    linux_platform::AdapterModel adapter;
    adapter.name = "{" + std::to_string(n) + "}";
    adapter.description = in.ConsumeBool() ? "Intel(R) Wireless-AC 9560" : in.ConsumeRandomLengthString(131);
    machine.network.adapters.push_back(adapter);
  }
  desktop.wlan.service_running = in.ConsumeIntegralInRange(0, 5) != 0;
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    linux_platform::WlanInterfaceModel iface;
    iface.guid.data1 = static_cast<uint32_t>(n);
    for (int k = in.ConsumeIntegralInRange(0, 3); k > 0; --k) {
      linux_platform::WlanNetworkModel network;
      network.ssid = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 32));
      // One network in four states a length that has nothing to do with the bytes it holds, up to
      // the full 32-bit range.
      if (in.ConsumeIntegralInRange(0, 3) == 0) network.ssid_length = in.ConsumeIntegral<uint32_t>();
      iface.networks.push_back(network);
    }
    desktop.wlan.interfaces.push_back(iface);
  }
  // Read last, so that inputs written before keep their meaning; an input
  // that has run out gives the library with all five calls.
  desktop.wlan.library_present = in.ConsumeIntegralInRange(0, 7) != 7;
  if (in.ConsumeIntegralInRange(0, 7) == 7) {
    const char* const calls[] = {"WlanOpenHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                                 "WlanFreeMemory", "WlanCloseHandle"};
    // At most one call is missing per machine. This draw does not depend on library_present, so a
    // machine may lack the whole library and still name a missing call.
    desktop.wlan.missing_calls = {calls[in.ConsumeIntegralInRange(0, 4)]};
  }
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  CheckEveryExport();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // An empty input draws 0 throughout and ends in BuildSections with room 0 and no objects.
  // Changing the range or the order of the cases changes what stored inputs exercise.
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: BuildSections(in); break;
    case 1: QueryModeledWmi(in); break;
    case 2: BuildLines(in); break;
    default: WholeReport(in); break;
  }
  return 0;
}
