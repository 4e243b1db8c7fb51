// velquor explain: where the machine signature comes from, as the loaded
// library says it (HD_ExplainVelquor): the disk and the method that read
// it, the MAC and its adapter with the rule that took it, the text hashed
// and the digest, all from the one call that made the digest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct AdapterIdentity {
  std::string name;         // AdapterName of the list record
  std::string description;  // its Description
  long long position = 0;   // its place in the list, from 0
  std::string rule;         // the rule that took it (velquor.h names them)
};

struct Explanation {
  std::string disk_serial, disk_model;
  // The strategy that found the serial; none when no strategy did.
  std::optional<std::string> disk_strategy;
  std::vector<std::string> disk_messages;  // the disk chain's debugger lines, as written
  std::string primary_mac;                 // what the primary selection gave (HD_GetMACAddr's text)
  bool fallback_ran = false;
  std::string mac;  // the MAC text in the hashed text
  // The adapter whose address that text is; none when no adapter's
  // address was taken.
  std::optional<AdapterIdentity> mac_adapter;
  std::string hashed_text;
  std::string signature;
};

// The library's explanation document read into an Explanation; none when
// it is not one of format 1 or later.
std::optional<Explanation> ExplanationFromDocument(const nlohmann::json& document);

// Asks the loaded library; none when its export failed.
std::optional<Explanation> ExplainSignature();

void PrintExplanation(const Explanation& explanation);
// Texts decoded as text_decoding.h says.
nlohmann::ordered_json ExplanationJson(const Explanation& explanation);
