// Runs one export the way a host application calls it: with buffers of
// exactly the documented room, guarded on both sides, and collects what
// the caller sees.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

enum class Export { Serial, Mac, ComputerName, Signature, Report };

inline constexpr Export kAllExports[] = {Export::Serial, Export::Mac, Export::ComputerName, Export::Signature,
                                         Export::Report};

const char* ExportName(Export e);
// How GoogleTest shows an export in a test's parameters.
void PrintTo(Export e, std::ostream* out);

// The text a report caller had in its buffer before the call.
inline constexpr const char kReportCallerText[] = "Host notes: ";
inline constexpr size_t kReportCallerTextSize = sizeof kReportCallerText - 1;

struct ExportRun {
  int result = 0;
  // HD_GetHDSerial: serial, model. The others: their one text; for the
  // report, what follows the caller's own text.
  std::vector<std::string> texts;
  // No byte outside the caller's buffers changed.
  bool guards_intact = true;
  // Nothing was written behind the terminator of each text.
  bool untouched_behind_text = true;
  // The report kept the caller's text in front of it.
  bool caller_text_kept = true;

  bool operator==(const ExportRun& other) const {
    return result == other.result && texts == other.texts && guards_intact == other.guards_intact &&
           untouched_behind_text == other.untouched_behind_text && caller_text_kept == other.caller_text_kept;
  }
};

ExportRun RunExport(Export e);

// One line for a failure message.
std::string Describe(const ExportRun& run);
