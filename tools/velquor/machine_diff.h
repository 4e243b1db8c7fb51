// velquor diff A B: which facts of two machines differ, which of the
// library's answers change with them, and why. The comparison works on
// plain data: each machine's profile (as velquor capture writes it, every
// member in its long form) and the answers the library gave on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct MachineAnswers {
  nlohmann::ordered_json profile;
  std::string computer_name, disk_serial, disk_model, mac_address, signature;
  std::vector<std::string> report;  // its lines
  // Where the signature comes from (explain.h).
  std::optional<std::string> disk_strategy;
  std::string primary_mac;
  bool fallback_ran = false;
  std::string mac_hashed;
  std::optional<std::string> mac_adapter_name;
};

struct FactChange {
  std::string path;                    // "network.adapters[1].address"
  std::optional<nlohmann::ordered_json> a, b;  // absent on one side: none
};

struct AnswerChange {
  std::string answer;  // "computer_name", "disk_serial", ...
  std::string a, b;
};

struct MachineDiff {
  std::vector<FactChange> facts;
  std::vector<AnswerChange> answers;
  std::vector<std::string> report_removed, report_added;  // lines only in A, only in B
  std::vector<std::string> reasons;
};

MachineDiff DiffMachines(const MachineAnswers& a, const MachineAnswers& b);

// The plain layout and the JSON one ({"diff": ...}; texts decoded as
// text_decoding.h says).
std::string DiffText(const MachineDiff& diff);
nlohmann::ordered_json DiffJson(const MachineDiff& diff);
