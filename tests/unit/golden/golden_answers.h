// What a caller sees from one export on one machine: the frozen answers
// of answers.inc and the answers of the library as built.
#pragma once

#include <string>
#include <vector>

struct GoldenAnswer {
  std::string machine;
  std::string exported;
  int result = 0;
  std::vector<std::string> texts;
  // Every text handed to the debugger during the call, in order.
  std::vector<std::string> debug_lines;
  // The caller's buffers: guards intact, nothing behind the terminator,
  // the report's caller text kept.
  bool buffers_clean = true;
  // What stayed acquired (COM initialisation of the thread included);
  // empty when everything was released.
  std::string outstanding;

  bool operator==(const GoldenAnswer& other) const {
    return machine == other.machine && exported == other.exported && result == other.result &&
           texts == other.texts && debug_lines == other.debug_lines && buffers_clean == other.buffers_clean &&
           outstanding == other.outstanding;
  }
};

// The table frozen from the library before its platform calls were cut
// down to the fewest that give the same answers.
const std::vector<GoldenAnswer>& FrozenAnswers();

// The same, from the library as built, on every machine of GoldenMachines().
std::vector<GoldenAnswer> CurrentAnswers();

// `answers` as the C++ initialisers of answers.inc.
std::string AsTableSource(const std::vector<GoldenAnswer>& answers);
