/*
 * Builds registry keys and values for a model machine out of fuzz input. The two Add functions
 * work down from the caller's root, decide by draws which keys refuse to open and which values
 * exist, and take the values from FuzzedValue. The draws come from one FuzzedDataProvider in
 * sequence, so adding, removing or reordering one changes what an existing input means.
 */
#include "fuzz_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegDword = 4;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Spends one draw per character, also on those without case, which come back unchanged.
std::string InSomeCase(FuzzedDataProvider& in, std::string text) {
  for (char& c : text) {
    if (in.ConsumeBool()) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
  }
  return text;
}

}  // namespace

linux_platform::RegistryValue FuzzedValue(FuzzedDataProvider& in, bool text_like, const std::string& typical) {
  linux_platform::RegistryValue value;
  // Three of the six draws, 3 to 5, land in the default. Spent input draws 0, the usual form.
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:  // the usual form
      if (text_like) {
        value.type = kRegSz;
        value.data = Bytes(typical);
        value.data.push_back(0);
      } else {
        value.type = kRegDword;
        const uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 3);
        // Lowest byte first: n = 2 gives the bytes 2, 0, 0, 0.
        value.data = {static_cast<uint8_t>(n), 0, 0, 0};
      }
      break;
    case 1:  // a text without its terminator, up to and past the 260-byte buffer
      value.type = kRegSz;
      value.data = Bytes(typical);
      // Cuts as well as pads: "PCI" becomes "PC" at size 2 and "PCIXX" at size 5.
      value.data.resize(in.ConsumeIntegralInRange<size_t>(0, 300), 'X');
      break;
    case 2:  // exactly the room of the buffer, or one byte more
      value.type = in.ConsumeIntegral<uint32_t>();
      value.data.assign(in.ConsumeBool() ? 260 : 261, static_cast<uint8_t>(in.ConsumeIntegral<uint8_t>()));
      // The cap matters because AddFuzzedInstances passes ids of up to 280 characters, longer than
      // the value they are copied into.
      if (in.ConsumeBool()) std::copy_n(typical.begin(), std::min<size_t>(typical.size(), 260), value.data.begin());
      break;
    default:  // any type, any bytes, any length
      value.type = in.ConsumeIntegral<uint32_t>();
      value.data = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 270));
      break;
  }
  return value;
}

void AddFuzzedConnection(FuzzedDataProvider& in, linux_platform::RegistryKey& root, const std::string& name) {
  linux_platform::RegistryKey& connections = root.Key(kConnectionsKeyPath);
  if (in.ConsumeIntegralInRange(0, 15) == 0) connections.open_refused = true;
  linux_platform::RegistryKey& adapter = connections.Key(name);
  if (in.ConsumeIntegralInRange(0, 7) == 0) return;  // no "Connection" subkey
  linux_platform::RegistryKey& connection = adapter.Key("Connection");
  if (in.ConsumeIntegralInRange(0, 15) == 0) connection.open_refused = true;
  // Beside a full PCI id stand the bare prefix, a lower-case one, two other buses and "PC", one
  // letter short of the prefix. The draw below must stay within these six.
  const char* kinds[] = {"PCI\\VEN_8086&DEV_15BC", "PCI", "pci\\ven_8086", "ROOT\\NET\\0000", "USB\\VID_0BDA", "PC"};
  if (in.ConsumeIntegralInRange(0, 5) != 0) {
    connection.values.emplace_back("PnpInstanceID", FuzzedValue(in, true, kinds[in.ConsumeIntegralInRange(0, 5)]));
  }
  if (in.ConsumeIntegralInRange(0, 3) != 0) connection.values.emplace_back("MediaSubType", FuzzedValue(in, false, ""));
}

void AddFuzzedInstances(FuzzedDataProvider& in, linux_platform::RegistryKey& root, const std::vector<std::string>& names) {
  linux_platform::RegistryKey& adapter_class = root.Key(kClassKeyPath);
  if (in.ConsumeIntegralInRange(0, 15) == 0) adapter_class.open_refused = true;
  adapter_class.subkey_count_unreadable = in.ConsumeIntegralInRange(0, 7) == 0;
  const int instances = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < instances; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04u", in.ConsumeIntegralInRange<unsigned>(0, 110));
    std::string key_name = number;
    // number + 1 skips the first digit, so "0042" becomes "042".
    if (in.ConsumeIntegralInRange(0, 9) == 0) key_name = in.ConsumeBool() ? "Properties" : std::string(number + 1);
    linux_platform::RegistryKey& instance = adapter_class.Key(key_name);
    if (in.ConsumeIntegralInRange(0, 15) == 0) instance.open_refused = true;
    // The test for an empty list comes first, since names.size() - 1 would wrap around to a huge
    // index.
    std::string id = names.empty() || in.ConsumeIntegralInRange(0, 4) == 0
                         ? in.ConsumeRandomLengthString(280)
                         : InSomeCase(in, names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]);
    if (in.ConsumeIntegralInRange(0, 7) != 0) instance.values.emplace_back("NetCfgInstanceId", FuzzedValue(in, true, id));
    if (in.ConsumeIntegralInRange(0, 7) != 0) {
      linux_platform::RegistryValue flags = FuzzedValue(in, false, "");
      // Replaces the bytes alone: the type FuzzedValue chose stays, and need not be a number's.
      if (in.ConsumeBool()) flags.data = {static_cast<uint8_t>(in.ConsumeBool() ? 0x84 : 0x01), 0, 0, 0};
      instance.values.emplace_back("Characteristics", flags);
    }
  }
}
