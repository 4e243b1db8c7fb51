// The five exports' results, gathered in the tool's own buffers of the
// sizes that velquor.h documents, and their plain layout (json_output.h
// has the JSON one).
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "velquor.h"

struct Results {
  char computer_name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE] = {};
  char disk_serial[VELQUOR_SERIAL_BUFFER_SIZE] = {};
  char disk_model[VELQUOR_MODEL_BUFFER_SIZE] = {};
  char mac_address[VELQUOR_MAC_BUFFER_SIZE] = {};
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE] = {};
  char report[VELQUOR_REPORT_EXTRA_SIZE] = {};  // starts empty: the report alone
};

// Calls the exports that `probes` names, in the order of the list above.
// False when one of them returned an error.
bool CollectResults(const Probes& probes, Results& results);

// The report's lines, without their line feeds.
std::vector<std::string> ReportLines(const char* report);

// One command: its bare value(s). "all": one labelled line per result and
// the report indented below. Debugger messages follow as "debug: ..." lines.
void PrintPlain(const Probes& probes, bool all, const Results& results,
                const std::vector<std::string>* debug);
// "debug: ..." lines, one per message.
void PrintDebugLines(const std::vector<std::string>& messages);
