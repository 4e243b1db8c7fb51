/*
 * Calls an export on freshly guarded buffers and folds the outcome into an ExportRun: the result,
 * each text up to its NUL, and the buffers' verdicts on stray writes. RunExport chooses the room
 * for each export and hands those with a single text to RunOneBuffer. Describe and ExportName then
 * put a run into words for failure messages. No state is kept between runs.
 */
#include "robustness/export_runs.h"

#include <cstring>
#include <sstream>

#include "robustness/guarded_buffer.h"
#include "velquor.h"

const char* ExportName(Export e) {
  switch (e) {
    case Export::Serial: return "HD_GetHDSerial";
    case Export::Mac: return "HD_GetMACAddr";
    case Export::ComputerName: return "HD_GetComputerName";
    case Export::Signature: return "HD_Velquor";
    case Export::Report: return "SYS_GetUserPCInfo";
  }
  return "?";
}

void PrintTo(Export e, std::ostream* out) { *out << ExportName(e); }

namespace {

ExportRun RunOneBuffer(size_t room, int (*call)(char*)) {
  GuardedBuffer buffer(room);
  ExportRun run;
  run.result = call(buffer.data());
  run.texts = {buffer.Text()};
  run.guards_intact = buffer.GuardsIntact();
  run.untouched_behind_text = buffer.UntouchedBehindText();
  return run;
}

}  // namespace

ExportRun RunExport(Export e) {
  switch (e) {
    case Export::Serial: {
      GuardedBuffer serial(VELQUOR_SERIAL_BUFFER_SIZE);
      GuardedBuffer model(VELQUOR_MODEL_BUFFER_SIZE);
      ExportRun run;
      run.result = HD_GetHDSerial(serial.data(), model.data());
      run.texts = {serial.Text(), model.Text()};
      // One flag stands for both buffers, so a failure does not tell which of the two it came
      // from.
      run.guards_intact = serial.GuardsIntact() && model.GuardsIntact();
      run.untouched_behind_text = serial.UntouchedBehindText() && model.UntouchedBehindText();
      return run;
    }
    case Export::Mac: return RunOneBuffer(VELQUOR_MAC_BUFFER_SIZE, HD_GetMACAddr);
    case Export::ComputerName: return RunOneBuffer(VELQUOR_COMPUTER_NAME_BUFFER_SIZE, HD_GetComputerName);
    case Export::Signature: return RunOneBuffer(VELQUOR_SIGNATURE_BUFFER_SIZE, HD_Velquor);
    case Export::Report: {
      const std::string caller_text = kReportCallerText;
      // The caller's size leaves out its NUL, so the room is 12 characters plus the extra size,
      // and the final NUL has to fit in the extra part.
      GuardedBuffer report(kReportCallerTextSize + VELQUOR_REPORT_EXTRA_SIZE, caller_text);
      ExportRun run;
      run.result = SYS_GetUserPCInfo(report.data());
      const std::string text = report.Text();
      // On a text shorter than the caller's, compare looks at what is there and reports a
      // difference, so substr below runs only when the text has at least those 12 characters.
      run.caller_text_kept = text.compare(0, caller_text.size(), caller_text) == 0;
      run.texts = {run.caller_text_kept ? text.substr(caller_text.size()) : text};
      run.guards_intact = report.GuardsIntact();
      run.untouched_behind_text = report.UntouchedBehindText();
      return run;
    }
  }
  return {};
}

std::string Describe(const ExportRun& run) {
  std::ostringstream out;
  out << "result " << run.result << ", texts [";
  for (size_t i = 0; i < run.texts.size(); ++i) out << (i ? ", " : "") << '"' << run.texts[i] << '"';
  out << "]";
  if (!run.guards_intact) out << ", guard bytes changed";
  if (!run.untouched_behind_text) out << ", bytes written behind the terminator";
  if (!run.caller_text_kept) out << ", the caller's text was not kept";
  return out.str();
}
