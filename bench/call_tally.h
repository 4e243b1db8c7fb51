// Platform calls counted by name: as the stand-in's recorder saw them
// during one export call, or as the export's behaviour needs them at least.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using CallTally = std::map<std::string, uint64_t>;

uint64_t Total(const CallTally& tally);

// Adds `count` calls of `name` (nothing when count is 0).
void Add(CallTally& tally, const std::string& name, uint64_t count = 1);
// Adds every count of `more`.
void Add(CallTally& tally, const CallTally& more);

struct CountedRun {
  CallTally calls;
  std::vector<std::string> debug_messages;
};

// Runs `work` once from a clean record, with recording on, and counts the
// platform calls it made by name.
CountedRun CountPlatformCalls(const std::function<void()>& work);

// Per name, the calls that `measured` has beyond `needed` ("+4") or short
// of it ("-1"), e.g. "GetProcessHeap +4, VariantInit +2"; "none" when the
// two agree.
std::string Difference(const CallTally& measured, const CallTally& needed);
