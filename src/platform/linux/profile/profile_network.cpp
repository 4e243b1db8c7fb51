// Profile section "network": the adapter list of GetAdaptersInfo.
//
//   "network": { "adapters": [ { "name": "{GUID}", "description": "...",
//                                "address": "00 1A 2B 3C 4D 5E",
//                                "address_length": 6, "type": 6 } ],
//                "adapters_added_after_first_call": [ ... ] }
#include "profile_node.h"

namespace linux_platform {
namespace {

AdapterModel LoadAdapter(ProfileNode& node) {
  AdapterModel adapter;
  adapter.name = node.RequiredString("name");
  if (adapter.name.size() > 259) node.Child("name").Fail("an adapter name has at most 259 characters");
  adapter.description = node.String("description", "");
  if (adapter.description.size() > 131) {
    node.Child("description").Fail("a description has at most 131 characters");
  }
  if (node.Has("address")) {
    ProfileNode address = node.Child("address");
    const auto bytes = address.AsBytes();
    if (bytes.size() > 8) address.Fail("an address has at most 8 bytes");
    for (size_t i = 0; i < bytes.size(); ++i) adapter.address[i] = bytes[i];
    adapter.address_length = static_cast<uint32_t>(bytes.size());
  }
  adapter.address_length = static_cast<uint32_t>(node.Unsigned("address_length", adapter.address_length));
  adapter.type = static_cast<uint32_t>(node.Unsigned("type", adapter.type));
  node.Finish();
  return adapter;
}

}  // namespace

void LoadNetworkSection(ProfileNode& section, Machine& machine) {
  for (ProfileNode& item : section.Items("adapters")) machine.network.adapters.push_back(LoadAdapter(item));
  for (ProfileNode& item : section.Items("adapters_added_after_first_call")) {
    machine.network.adapters_added_after_first_call.push_back(LoadAdapter(item));
  }
}

}  // namespace linux_platform
