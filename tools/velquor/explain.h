// velquor explain: where the machine signature comes from. It goes the way
// HD_Velquor goes, on one probe object of the library's own code: the
// primary MAC, the fallback when that is empty or all zeros, then the disk
// chain; it digests the same text with the same function, so its digest is
// HD_Velquor's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "debug_capture.h"

struct AdapterIdentity {
  std::string name;         // AdapterName of the list record
  std::string description;  // its Description
};

struct Explanation {
  std::string disk_serial, disk_model;
  // The strategy whose debugger line said "ret:1"; none when no strategy
  // found a serial.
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

// `capture` must be catching the debugger messages.
Explanation ExplainSignature(const DebugCapture& capture);

void PrintExplanation(const Explanation& explanation);
// Texts decoded as text_decoding.h says.
nlohmann::ordered_json ExplanationJson(const Explanation& explanation);
