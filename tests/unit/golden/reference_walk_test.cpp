// On the benchmarks' large machines, the network answers of the exports
// match a plain walk over the machine's model, written here without the
// library's code: the primary selection for HD_GetMACAddr, the fallback
// (a fresh scan of the class key for every adapter asked) for the
// signature's MAC text, the signature as the digest of the serial and that
// text, and the report's network lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_machines.h"
#include "robustness/export_runs.h"
#include "sign/md5.h"
#include "test_harness/control.h"

namespace {

using linux_platform::AdapterModel;
using linux_platform::Machine;
using linux_platform::RegistryKey;
using linux_platform::RegistryValue;

const char kConnections[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClass[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// The key at `path` (names joined by backslashes) if every part is there
// and the last one opens.
const RegistryKey* Find(const RegistryKey* key, const std::string& path) {
  // For "A\B" the first pass looks up "A" and moves start to 2; the second finds no backslash,
  // looks up "B" and stops. A missing part makes key null and ends the loop. An open_refused flag
  // counts on the last key alone, not on the keys passed through.
  size_t start = 0;
  while (key != nullptr) {
    const size_t end = path.find('\\', start);
    key = key->FindSubkey(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return key != nullptr && !key->open_refused ? key : nullptr;
}

// A value that fits `room` bytes, else nothing.
const RegistryValue* Value(const RegistryKey* key, const char* name, size_t room) {
  // A null key gives null, so a lookup can be chained onto Connection or Find without a check in
  // between.
  const RegistryValue* v = key != nullptr ? key->FindValue(name) : nullptr;
  return v != nullptr && v->data.size() <= room ? v : nullptr;
}

std::string Text(const RegistryValue& v) {
  // The data may hold a terminator and bytes after it; the text ends at the first NUL, or takes in
  // all the data if there is none.
  const std::string text(v.data.begin(), v.data.end());
  return text.substr(0, text.find('\0'));
}

uint32_t Number(const RegistryValue& v) {
  uint32_t n = 0;
  // Lowest byte first: 84 00 00 00 gives 0x84. Data shorter than four bytes leaves the upper bytes
  // zero, and empty data gives 0.
  for (size_t i = 0; i < 4 && i < v.data.size(); ++i) n |= static_cast<uint32_t>(v.data[i]) << (8 * i);
  return n;
}

const RegistryKey* Connection(const Machine& m, const std::string& name) {
  const RegistryKey* connections = Find(&m.registry.local_machine, kConnections);
  return name.size() <= 248 && connections != nullptr ? Find(connections, name + "\\Connection") : nullptr;
}

bool IsPci(const Machine& m, const std::string& name) {
  const RegistryValue* id = Value(Connection(m, name), "PnpInstanceID", 260);
  // Compares the first three characters, case included; an id shorter than that does not match.
  return id != nullptr && Text(*id).compare(0, 3, "PCI") == 0;
}

bool IsPhysical(const Machine& m, const std::string& name) {
  const RegistryKey* adapter_class = name.empty() ? nullptr : Find(&m.registry.local_machine, kClass);
  if (adapter_class == nullptr) return false;
  // The count bounds the numbers tried, not the keys found. With subkeys 0000, 0001 and 0003 the
  // count is 3, so 0003 is never reached. An unreadable count means 0000 to 0099 are tried.
  const size_t count = adapter_class->subkey_count_unreadable ? 100 : adapter_class->subkeys.size();
  for (size_t i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(i));
    const RegistryKey* instance = Find(adapter_class, number);
    const RegistryValue* id = Value(instance, "NetCfgInstanceId", 260);
    // A gap, an instance that won't open or an id that doesn't fit is passed over, and the scan
    // goes on.
    if (id == nullptr || !linux_platform::SameRegistryName(Text(*id), name)) continue;
    const RegistryValue* flags = Value(instance, "Characteristics", 4);
    // Flags 0x84 contain the bit 0x4, while 0x1 and 0x9 do not. An instance without the bit does
    // not settle the answer, since a later one may carry the same name.
    if (flags != nullptr && (Number(*flags) & 0x4) != 0) return true;
  }
  return false;
}

std::string Mac(const AdapterModel& a) {
  // Six pairs of digits and five dashes make 17 characters, plus the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a.address[0], a.address[1], a.address[2],
                a.address[3], a.address[4], a.address[5]);
  return text;
}

std::string PrimaryMac(const Machine& m) {
  std::string mac;
  for (const AdapterModel& a : m.network.adapters) {
    if (!IsPci(m, a.name)) continue;
    const RegistryValue* subtype = Value(Connection(m, a.name), "MediaSubType", 260);
    // The adapter's type decides only when the subtype can't be read. A readable subtype of 0
    // makes the adapter neither wired nor wireless, even if its type is 6.
    const uint32_t kind = subtype != nullptr ? Number(*subtype) : 0;
    const bool wired = subtype != nullptr ? kind == 1 : a.type == 6;
    const bool wireless = subtype != nullptr ? kind == 2 : a.type == 71;
    // A wireless address is provisional: a later wireless adapter replaces it, and a wired one
    // replaces it and ends the walk.
    if (wired || wireless) mac = Mac(a);
    if (wired) break;
  }
  return mac;
}

std::string SignatureMac(const Machine& m) {
  std::string mac = PrimaryMac(m);
  if (!mac.empty() && mac != "00-00-00-00-00-00") return mac;
  for (const AdapterModel& a : m.network.adapters) {
    // The address is taken before the adapter is judged, so if no adapter qualifies the last one
    // of usable length remains. An adapter that qualifies with a length of 0 still ends the walk,
    // leaving the address found before it, which may be the primary selection's zeros or nothing.
    if (a.address_length >= 6 && a.address_length <= 8) mac = Mac(a);
    if (IsPci(m, a.name) || IsPhysical(m, a.name)) break;
  }
  return mac;
}

std::string NetworkLines(const Machine& m) {
  if (m.network.adapters.empty()) return "";
  // The first adapter's description alone chooses between the LAN and WLAN forms.
  const std::string& description = m.network.adapters.front().description;
  if (description.find("Wireless") == std::string::npos && description.find("\xCE\xDE\xCF\xDF") == std::string::npos) {
    return "LAN\n" + description + "\n";
  }
  for (const auto& interface : m.desktop.wlan.interfaces) {
    // Interfaces that see no network are skipped; if none sees any, the WLAN line stands without a
    // name.
    if (interface.networks.empty()) continue;
    const auto& ssid = interface.networks.front().ssid;
    return "WLAN\n" + std::string(ssid.begin(), ssid.end()) + "\n";
  }
  return "WLAN\n";
}

struct WalkCase {
  const char* label;
  Machine machine;
};

TEST(ReferenceWalk, TheLargeMachinesAnswerAsThePlainWalkSays) {
  const WalkCase machines[] = {
      {"large", LargeMachine()},
      {"large, USB NIC", LargeMachineWithUsbAdapter()},
      {"large, no disk serial", LargeMachineWithoutDiskSerial()},
      {"fallback 8 x 50", FallbackMachine(8, 50)},
      {"fallback 33 x 30", FallbackMachine(33, 30)},
      {"fallback 64 x 300", FallbackMachine(64, 300)},
  };
  for (const WalkCase& c : machines) {
    // Puts the machine in place anew for each export, so that state changed by one run does not
    // reach the next.
    auto run = [&](Export e) {
      linux_platform::UseMachine(c.machine);
      return RunExport(e);
    };
    const ExportRun mac = run(Export::Mac);
    EXPECT_EQ(mac.texts, std::vector<std::string>{PrimaryMac(c.machine)}) << c.label;
    const ExportRun serial = run(Export::Serial);
    const ExportRun signature = run(Export::Signature);
    // The serial comes from the export's own answer, so this checks how the signature joins and
    // digests its two parts, not how the serial is found.
    const std::string input = serial.texts.at(0) + "|" + SignatureMac(c.machine);
    EXPECT_EQ(signature.texts, std::vector<std::string>{Md5HexOfText(input.c_str())}) << c.label << ": " << input;
    EXPECT_EQ(run(Export::ComputerName).texts, std::vector<std::string>{c.machine.system.computer_name}) << c.label;
    const std::string report = run(Export::Report).texts.at(0);
    const std::string network = NetworkLines(c.machine);
    // Needed before the substr below: with a shorter report the unsigned subtraction would wrap
    // and substr would throw.
    ASSERT_GE(report.size(), network.size()) << c.label;
    // The network lines close the report, so its tail is compared. Without adapters the expected
    // tail is empty and matches trivially.
    EXPECT_EQ(report.substr(report.size() - network.size()), network) << c.label;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.label;
  }
  linux_platform::UseMachine(Machine{});
}

}  // namespace
