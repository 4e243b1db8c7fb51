#include <cctype>
#include "net_machine.h"

#include <gtest/gtest.h>

#include "test_harness/control.h"

namespace nettest {

namespace {

// Takes the character before the closing brace: kA ends in "A}", so the result is 10. A name of
// fewer than two characters counts as '0'. The character must be a decimal digit or an upper case
// letter; 'a' would give 42.
uint8_t Digit(const std::string& name) {
  const char c = name.size() >= 2 ? name[name.size() - 2] : '0';
  return static_cast<uint8_t>(c >= 'A' ? c - 'A' + 10 : c - '0');
}

linux_platform::AdapterModel MakeAdapter(const std::string& name, uint32_t type) {
  linux_platform::AdapterModel a;
  a.name = name;
  a.description = "adapter " + name;
  // For kB the digit is 11, so the bytes run 0x0B, 0x1B and on to 0x7B. All eight are filled,
  // whatever address length is set later.
  for (int i = 0; i < 8; ++i) a.address[i] = static_cast<uint8_t>(i * 16 + Digit(name));
  a.type = type;
  return a;
}

// Only an exact match is shortened, letter case included, so a path below either key stays whole.
std::string Alias(const std::string& path) {
  if (path == kNetworkKey) return "NET";
  if (path == kClassKey) return "CLASS";
  return path;
}

}  // namespace

NetMachine& NetMachine::Adapter(const std::string& name, uint32_t type, uint32_t address_length) {
  linux_platform::AdapterModel a = MakeAdapter(name, type);
  a.address_length = address_length;
  machine.network.adapters.push_back(a);
  return *this;
}

NetMachine& NetMachine::AdapterWithAddress(const std::string& name, std::vector<uint8_t> address, uint32_t type,
                                           uint32_t address_length) {
  linux_platform::AdapterModel a = MakeAdapter(name, type);
  // Clearing the derived bytes first leaves zeros behind a short address: {1, 2} becomes 01 02 and
  // six zeros. Bytes after the eighth are dropped, but address_length is stored as given.
  a.address = {};
  for (size_t i = 0; i < address.size() && i < 8; ++i) a.address[i] = address[i];
  a.address_length = address_length;
  machine.network.adapters.push_back(a);
  return *this;
}

NetMachine& NetMachine::AdapterAddedLater(const std::string& name, uint32_t type) {
  machine.network.adapters_added_after_first_call.push_back(MakeAdapter(name, type));
  return *this;
}

linux_platform::RegistryKey& NetMachine::Connection(const std::string& name) {
  return machine.registry.local_machine.Key(kNetworkKey).Key(name + "\\Connection");
}

// Without subType no "MediaSubType" is written at all, which is a different case from a value of
// 0.
NetMachine& NetMachine::Pci(const std::string& name, std::optional<uint32_t> subType) {
  linux_platform::RegistryKey& c = Connection(name);
  c.SetText("PnpInstanceID", "PCI\\VEN_8086&DEV_15BC&SUBSYS_15BC8086&REV_10\\3&11583659&0&FE");
  if (subType) c.SetNumber("MediaSubType", *subType);
  return *this;
}

NetMachine& NetMachine::NotPci(const std::string& name, std::optional<uint32_t> subType) {
  linux_platform::RegistryKey& c = Connection(name);
  c.SetText("PnpInstanceID", "USB\\VID_0BDA&PID_8153\\000001000000");
  if (subType) c.SetNumber("MediaSubType", *subType);
  return *this;
}

linux_platform::RegistryKey& NetMachine::ClassKey() { return machine.registry.local_machine.Key(kClassKey); }

// The number is used as the subkey's name as it stands, so it needs its leading zeros ("0001", not
// "1").
NetMachine& NetMachine::Instance(const std::string& number, const std::string& instanceId,
                                 uint32_t characteristics) {
  ClassKey().Key(number).SetText("NetCfgInstanceId", instanceId).SetNumber("Characteristics", characteristics);
  return *this;
}

// Covers the calls logged since the last Reset. Failed calls give a line too, and calls of other
// names, such as lstrcmpiA, give none. The argument checks do not stop the run, so a wrong
// argument is reported and its line still added.
std::vector<std::string> RegistryTrace() {
  std::vector<std::string> lines;
  for (const test_harness::Call& c : test_harness::Calls()) {
    const auto& a = c.args;
    if (c.name == "RegOpenKeyExA") {
      EXPECT_EQ(a.at(2), "0") << "options of call " << c.number;
      EXPECT_EQ(a.at(3), "0x20019") << "access of call " << c.number;
      lines.push_back("open " + a.at(0) + " " + Alias(a.at(1)));
    } else if (c.name == "RegQueryValueExA") {
      EXPECT_EQ(a.at(2), "null") << "reserved of call " << c.number;
      EXPECT_EQ(a.at(3), "ptr") << "type of call " << c.number;
      EXPECT_EQ(a.at(4), "ptr") << "data of call " << c.number;
      // Argument 5 is the size on entry, so a 13-byte text read into a 260-byte buffer shows 260.
      lines.push_back("query " + a.at(0) + " " + a.at(1) + " " + a.at(5));
    } else if (c.name == "RegQueryInfoKeyA") {
      // Argument 0 is the key itself; argument 4 is where the subkey count goes.
      for (size_t i = 1; i < a.size(); ++i) {
        EXPECT_EQ(a[i], i == 4 ? "ptr" : "null") << "argument " << i << " of call " << c.number;
      }
      lines.push_back("count " + a.at(0));
    } else if (c.name == "RegCloseKey") {
      lines.push_back("close " + a.at(0));
    }
  }
  return lines;
}

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Each stage closes just what it opened, the inner key first. A failed opening has no close line,
// so NoNetworkKey ends after one line, and NameTooLong closes key:1 without trying a connection
// path.
Lines ConnectionLookup(const std::string& name, const std::string& value, Reach reach) {
  switch (reach) {
    case Reach::NoNetworkKey:
      return {"open HKLM NET"};
    case Reach::NameTooLong:
      return {"open HKLM NET", "close key:1"};
    case Reach::NoConnectionKey:
      return {"open HKLM NET", "open key:1 " + name + "\\Connection", "close key:1"};
    case Reach::Value:
      break;
  }
  return {"open HKLM NET", "open key:1 " + name + "\\Connection", "query key:2 " + value + " 260", "close key:2",
          "close key:1"};
}

Lines ClassScan(const Lines& instances) {
  return Join({{"open HKLM CLASS", "count key:1"}, instances, {"close key:1"}});
}

Lines InstanceMissing(const std::string& number) { return {"open key:1 " + number}; }

Lines InstanceIdRead(const std::string& number) {
  return {"open key:1 " + number, "query key:2 NetCfgInstanceId 260", "close key:2"};
}

Lines InstanceNamed(const std::string& number) {
  return {"open key:1 " + number, "query key:2 NetCfgInstanceId 260", "query key:2 Characteristics 4",
          "close key:2"};
}

Lines InstanceFlagsRead(const std::string& number) {
  return {"open key:1 " + number, "query key:2 Characteristics 4", "close key:2"};
}

// The flags are read before the name here, the reverse of InstanceNamed. Both use key:2 for each
// instance, because an instance is closed before the next one opens and its number becomes free
// again.
Lines InstancePhysical(const std::string& number) {
  return {"open key:1 " + number, "query key:2 Characteristics 4", "query key:2 NetCfgInstanceId 260",
          "close key:2"};
}

Lines ConnectionWalk(const Lines& questions) { return Join({{"open HKLM NET"}, questions, {"close key:1"}}); }

Lines Asked(const std::string& name, const Lines& values) {
  Lines lines = {"open key:1 " + name + "\\Connection"};
  for (const std::string& value : values) lines.push_back("query key:2 " + value + " 260");
  lines.push_back("close key:2");
  return lines;
}

// Raises only the numbers after "key:", so "query key:2 MediaSubType 260" becomes "query key:3
// MediaSubType 260". At least one digit must follow each "key:", or std::stoi throws.
Lines Deeper(const Lines& lines) {
  Lines deeper;
  for (const std::string& line : lines) {
    std::string shifted = line;
    // The search resumes behind the label just handled; from the same position it would find that
    // label again without end.
    for (size_t at = shifted.find("key:"); at != std::string::npos; at = shifted.find("key:", at + 4)) {
      size_t end = at + 4;
      while (end < shifted.size() && std::isdigit(static_cast<unsigned char>(shifted[end]))) ++end;
      // The digits are replaced as a number, so key:9 becomes key:10.
      shifted.replace(at + 4, end - at - 4, std::to_string(std::stoi(shifted.substr(at + 4, end - at - 4)) + 1));
    }
    deeper.push_back(shifted);
  }
  return deeper;
}

}  // namespace nettest
