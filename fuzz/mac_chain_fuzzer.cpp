// Both MAC selections over adapter lists of any shape, laid out by the
// stand-in as GetAdaptersInfo lays them out: any number of records, names
// and descriptions of any length, any address length and type, a list
// that grows between the size query and the read, and fuzzed registry
// classification for each adapter. The chosen text must be empty or the
// MAC text of one of the machine's adapters, within the field, with
// nothing left open.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <set>
#include <string>

#include "fuzz_registry.h"
#include "fuzz_support.h"
#include "probe/velquor_probe.h"
#include "robustness/result_forms.h"
#include "test_harness/control.h"

namespace {

linux_platform::AdapterModel FuzzedAdapter(FuzzedDataProvider& in, int index) {
  linux_platform::AdapterModel adapter;
  char guid[48];
  std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012X}", index, index * 7919);
  adapter.name = in.ConsumeIntegralInRange(0, 5) == 0 ? in.ConsumeRandomLengthString(300) : std::string(guid);
  adapter.description = in.ConsumeRandomLengthString(140);
  const std::string address = in.ConsumeBytesAsString(8);
  std::memcpy(adapter.address.data(), address.data(), address.size());
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: adapter.address_length = 6; break;
    case 1: adapter.address_length = in.ConsumeIntegralInRange<uint32_t>(0, 9); break;
    default: adapter.address_length = in.ConsumeIntegral<uint32_t>(); break;
  }
  const uint32_t types[] = {6, 71, 23, 24, 1, in.ConsumeIntegral<uint32_t>()};
  adapter.type = types[in.ConsumeIntegralInRange(0, 5)];
  return adapter;
}

std::set<std::string> MacTexts(const linux_platform::Machine& machine) {
  std::set<std::string> texts = {""};
  for (const auto* list : {&machine.network.adapters, &machine.network.adapters_added_after_first_call}) {
    for (const auto& adapter : *list) texts.insert(MacTextOf(adapter.address.data()));
  }
  return texts;
}

void CheckField(const char* field, const std::set<std::string>& allowed, const char* which) {
  FuzzCheck(std::memchr(field, '\0', CVelquor::kFieldSize) != nullptr, std::string(which) + " left MacAddress unterminated");
  FuzzCheck(allowed.count(field) != 0, std::string(which) + " chose \"" + field + "\", no adapter's MAC text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  linux_platform::Machine machine;
  std::vector<std::string> names;
  const int count = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < count; ++i) machine.network.adapters.push_back(FuzzedAdapter(in, i));
  const int later = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(1, 3) : 0;
  for (int i = 0; i < later; ++i) machine.network.adapters_added_after_first_call.push_back(FuzzedAdapter(in, 100 + i));
  for (const auto* list : {&machine.network.adapters, &machine.network.adapters_added_after_first_call}) {
    for (const auto& adapter : *list) {
      const std::string name = adapter.name.substr(0, adapter.name.find('\0')).substr(0, 259);
      names.push_back(name);
      if (in.ConsumeIntegralInRange(0, 4) != 0) AddFuzzedConnection(in, machine.registry.local_machine, name);
    }
  }
  AddFuzzedInstances(in, machine.registry.local_machine, names);
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  const std::set<std::string> allowed = MacTexts(machine);

  {
    CVelquor probe;
    const char* chosen = probe.ReadMacAddress();
    FuzzCheck(allowed.count(chosen) != 0, std::string("ReadMacAddress answered \"") + chosen + "\"");
    CheckField(probe.MacAddress, allowed, "ReadMacAddress");
    // The fallback runs on the same probe, after the primary selection.
    const char* fallback = probe.ReadPhysicalMacAddress();
    FuzzCheck(fallback == probe.MacAddress, "ReadPhysicalMacAddress answered another text than its field");
    CheckField(probe.MacAddress, allowed, "ReadPhysicalMacAddress");
  }
  CheckNothingOutstanding("the MAC selections");
  {
    CVelquor probe;
    probe.ReadPhysicalMacAddress();
    CheckField(probe.MacAddress, allowed, "ReadPhysicalMacAddress on a fresh probe");
  }
  CheckNothingOutstanding("the fallback selection");
  CheckEveryExport();
  return 0;
}
