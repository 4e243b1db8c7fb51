// Machines with network adapters and their registry keys, built in code,
// and the registry calls of a run as short lines to compare.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace nettest {

inline const std::string kNetworkKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
inline const std::string kClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Adapter names as the platform gives them (GUID texts) and their addresses.
inline const std::string kA = "{A0000000-0000-0000-0000-00000000000A}";
inline const std::string kB = "{B0000000-0000-0000-0000-00000000000B}";
inline const std::string kC = "{C0000000-0000-0000-0000-00000000000C}";
inline const char* const kMacA = "0A-1A-2A-3A-4A-5A";
inline const char* const kMacB = "0B-1B-2B-3B-4B-5B";
inline const char* const kMacC = "0C-1C-2C-3C-4C-5C";

class NetMachine {
 public:
  // An adapter whose address bytes are 0X 1X 2X 3X 4X 5X 6X 7X, X taken
  // from the name's last character (kA -> 0A-1A-...).
  NetMachine& Adapter(const std::string& name, uint32_t type = 6, uint32_t address_length = 6);
  NetMachine& AdapterWithAddress(const std::string& name, std::vector<uint8_t> address, uint32_t type,
                                 uint32_t address_length);
  // The adapter's "Connection" key, made where missing.
  linux_platform::RegistryKey& Connection(const std::string& name);
  // A connection on a PCI bus; with a "MediaSubType" number when given.
  NetMachine& Pci(const std::string& name, std::optional<uint32_t> subType = std::nullopt);
  // A connection that is not a PCI device (a software or USB device).
  NetMachine& NotPci(const std::string& name, std::optional<uint32_t> subType = std::nullopt);
  // A numbered driver instance under the class key.
  NetMachine& Instance(const std::string& number, const std::string& instanceId, uint32_t characteristics);
  linux_platform::RegistryKey& ClassKey();
  // Adapters the list gains after its first read.
  NetMachine& AdapterAddedLater(const std::string& name, uint32_t type = 6);

  linux_platform::Machine machine;
};

// The run's registry calls, one line each:
//   "open HKLM NET"              RegOpenKeyExA (NET and CLASS stand for the
//   "open key:1 {A...}\Connection"   two long key paths)
//   "query key:2 PnpInstanceID 260"  RegQueryValueExA with the size passed
//   "count key:1"                RegQueryInfoKeyA
//   "close key:2"                RegCloseKey
// It also checks what every such call must pass: option 0 and KEY_READ,
// no reserved pointer, a place for the type, and RegQueryInfoKeyA asked
// for the subkey count alone.
std::vector<std::string> RegistryTrace();

using Lines = std::vector<std::string>;
Lines Join(std::initializer_list<Lines> parts);

// Expected lines of one look-up of an adapter's connection value
// (IsPciConnection reads "PnpInstanceID", ReadMediaSubType "MediaSubType").
enum class Reach { Value, NoConnectionKey, NameTooLong, NoNetworkKey };
Lines ConnectionLookup(const std::string& name, const std::string& value, Reach reach = Reach::Value);
inline Lines PciCheck(const std::string& name, Reach reach = Reach::Value) {
  return ConnectionLookup(name, "PnpInstanceID", reach);
}
inline Lines SubTypeRead(const std::string& name, Reach reach = Reach::Value) {
  return ConnectionLookup(name, "MediaSubType", reach);
}
// Expected lines of a walk over the adapter list that asks the connections
// through one opening of the network connections key: the key opened, the
// questions, the key closed. Without the key, its one failed opening.
Lines ConnectionWalk(const Lines& questions);
inline Lines NoConnectionsKey() { return {"open HKLM NET"}; }
// One adapter's question in such a walk: its connection key opened, the
// values read in order, the key closed; or a connection key that does not
// open.
Lines Asked(const std::string& name, const Lines& values);
inline Lines AskedPci(const std::string& name) { return Asked(name, {"PnpInstanceID"}); }
inline Lines AskedPciAndSubType(const std::string& name) { return Asked(name, {"PnpInstanceID", "MediaSubType"}); }
inline Lines NotAnswered(const std::string& name) { return {"open key:1 " + name + "\\Connection"}; }
// The same lines one key deeper ("key:1" becomes "key:2" and so on), as a
// class-key reading shows while the connections key is open.
Lines Deeper(const Lines& lines);
// Expected lines of IsPhysicalAdapter: the class key opened and counted,
// the instance lines, the class key closed.
Lines ClassScan(const Lines& instances);
// One instance: not there; there with an id that is read (and differs or
// is followed by no further read); there, named, with "Characteristics" read.
Lines InstanceMissing(const std::string& number);
Lines InstanceIdRead(const std::string& number);
Lines InstanceNamed(const std::string& number);
// The fallback's one reading of the class key: an instance whose flags are
// read (and lack NCF_PHYSICAL, or cannot be read), and one that has the
// flag, whose name is read after it.
Lines InstanceFlagsRead(const std::string& number);
Lines InstancePhysical(const std::string& number);

}  // namespace nettest
