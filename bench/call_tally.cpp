/*
 * Turns a recorded run of platform calls into counts by name and compares such counts.
 * CountPlatformCalls is the one function here that touches the harness's shared record; the others
 * work on the tallies they are given.
 */
#include "call_tally.h"

#include <set>

#include "test_harness/control.h"

uint64_t Total(const CallTally& tally) {
  uint64_t total = 0;
  for (const auto& entry : tally) total += entry.second;
  return total;
}

// Skipping a zero count keeps a name that was never called from gaining an entry in the map.
void Add(CallTally& tally, const std::string& name, uint64_t count) {
  if (count != 0) tally[name] += count;
}

void Add(CallTally& tally, const CallTally& more) {
  for (const auto& [name, count] : more) Add(tally, name, count);
}

CountedRun CountPlatformCalls(const std::function<void()>& work) {
  test_harness::SetRecording(true);
  test_harness::Reset();
  work();
  CountedRun run;
  for (const std::string& name : test_harness::CallNames()) ++run.calls[name];
  // Copied before the Reset below empties the record.
  run.debug_messages = test_harness::DebugMessages();
  test_harness::Reset();
  return run;
}

std::string Difference(const CallTally& measured, const CallTally& needed) {
  std::set<std::string> names;
  for (const auto& entry : measured) names.insert(entry.first);
  for (const auto& entry : needed) names.insert(entry.first);
  std::string text;
  for (const std::string& name : names) {
    const auto m = measured.find(name);
    const auto n = needed.find(name);
    const int64_t have = m == measured.end() ? 0 : static_cast<int64_t>(m->second);
    const int64_t need = n == needed.end() ? 0 : static_cast<int64_t>(n->second);
    if (have == need) continue;
    if (!text.empty()) text += ", ";
    // to_string writes the minus itself, so only a surplus needs a sign: 3 against 4 gives "-1".
    text += name + (have > need ? " +" : " ") + std::to_string(have - need);
  }
  return text.empty() ? "none" : text;
}
