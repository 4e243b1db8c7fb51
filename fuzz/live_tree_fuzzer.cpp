// The live source's reading of machine trees of any layout, held in
// memory: the base machine reshaped by the input's lines
// (live_tree_input.h). The tree must only be asked about resolved paths,
// the adapters' texts must fit, and an adapter's address must be the one
// its file holds. What the exports make of such trees is the
// live_tree_exports target's part: they cost ten times the reading.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "live/kernel_files.h"
#include "live/kernel_parsers.h"
#include "live/memory_file_tree.h"
#include "live/live.h"
#include "live_tree_input.h"

namespace live = linux_platform::live;

namespace {

// The key of the network adapters' connections, or nothing.
const linux_platform::RegistryKey* ConnectionsKey(const linux_platform::Machine& machine) {
  static const std::string parts[] = {"SYSTEM", "CurrentControlSet", "Control", "Network",
                                      "{4D36E972-E325-11CE-BFC1-08002BE10318}"};
  const linux_platform::RegistryKey* key = &machine.registry.local_machine;
  for (const std::string& part : parts) {
    if (key != nullptr) key = key->FindSubkey(part);
  }
  return key;
}

// The interface an adapter stands for: its connection key's "Name".
std::string InterfaceName(const linux_platform::RegistryKey* connections, const std::string& adapter_name) {
  static const std::string connection = "Connection", name_value = "Name";
  const linux_platform::RegistryKey* key = connections == nullptr ? nullptr : connections->FindSubkey(adapter_name);
  if (key != nullptr) key = key->FindSubkey(connection);
  const linux_platform::RegistryValue* name = key == nullptr ? nullptr : key->FindValue(name_value);
  if (name == nullptr || name->data.empty()) return "";
  return std::string(name->data.begin(), name->data.end() - 1);
}

// Each adapter's address is what its interface's address file holds, the
// file read through the tree's own resolution: an address that cannot be
// read leaves the adapter out, never zeros in.
void CheckAddresses(const linux_platform::Machine& machine, MemoryFileTree& tree) {
  // The live source resolves each folder of a path on its own, each within
  // the kernel's bound on links: a path of five names may follow five
  // times as many.
  constexpr int kMostLinks = 5 * live::KernelFiles::kMaxLinks;
  std::vector<std::string_view> names;  // sorted, to tell the names that more than one adapter has
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) names.push_back(adapter.name);
  std::sort(names.begin(), names.end());
  const linux_platform::RegistryKey* connections = ConnectionsKey(machine);
  std::string path, text;
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) {
    const auto same = std::equal_range(names.begin(), names.end(), std::string_view(adapter.name));
    if (same.second - same.first > 1) continue;  // interfaces whose first 15 bytes agree share a key
    const std::string name = InterfaceName(connections, adapter.name);
    if (!tree.ReadFollowingLinks(path.assign("/sys/class/net/").append(name).append("/address"),
                                 live::KernelFiles::kSmallFileLimit, kMostLinks, text)) {
      FuzzFail("adapter " + name + " is listed without an address file that reads");
    }
    const auto bytes = live::ParseHardwareAddress(text);
    if (!bytes) {
      if (text != "\n" || adapter.address_length != 0) FuzzFail("adapter " + name + " has an address its file does not hold");
      continue;
    }
    if (adapter.address_length != bytes->size()) FuzzFail("adapter " + name + ": an address length its file does not give");
    for (size_t i = 0; i < bytes->size() && i < adapter.address.size(); ++i) {
      if (adapter.address[i] != (*bytes)[i]) FuzzFail("adapter " + name + ": an address byte its file does not hold");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::shared_ptr<MemoryFileTree>& tree = InputTree(data, size);
  // The live source's reading of the tree: the model it makes.
  const linux_platform::Machine machine = linux_platform::ReadLiveTree(tree);
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) {
    if (adapter.description.size() > 131 || live::ValidUtf8(adapter.description) != adapter.description) {
      FuzzFail("an adapter description that is too long or not UTF-8: \"" + adapter.description + "\"");
    }
    if (adapter.address_length > 32) FuzzFail("an adapter address of " + std::to_string(adapter.address_length) + " bytes");
  }
  FuzzCheck(machine.system.computer_name.size() <= 15, "a computer name of more than 15 bytes");
  CheckAddresses(machine, *tree);
  FuzzCheck(tree->unresolved_paths() == 0, "the tree was asked about a path that was not resolved first");
  return 0;
}
