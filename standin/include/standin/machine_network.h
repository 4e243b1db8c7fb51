// The modeled machine's network adapters and its registry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// One record of GetAdaptersInfo's list.
struct AdapterModel {
  std::string name;         // AdapterName, a GUID text in braces
  std::string description;  // Description
  std::array<uint8_t, 8> address{};
  uint32_t address_length = 6;
  uint32_t type = 6;  // MIB_IF_TYPE_ETHERNET
};

struct NetworkModel {
  std::vector<AdapterModel> adapters;
  // Adapters that appear after the first GetAdaptersInfo call of a process
  // reset, to model a list that grows between the size query and the read.
  std::vector<AdapterModel> adapters_added_after_first_call;
};

struct RegistryModel {};

}  // namespace standin
