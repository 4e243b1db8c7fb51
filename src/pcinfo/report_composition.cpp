// CollectUserPCInfo: the seven report sections, each built in a zero-filled
// buffer of its own and appended to the caller's text in a fixed order.
#include <cstring>

#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "pcinfo/report_trace.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_section.h"
#include "platform/on_use_libraries.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

namespace {

// The native processor architecture. GetNativeSystemInfo is looked up on
// every call: systems before it only have GetSystemInfo, which a 32-bit
// process under emulation would answer with its own architecture.
unsigned ReadProcessorArchitecture() {
  using SystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  FARPROC entry = nullptr;
  if (HMODULE kernel = GetModuleHandleA("kernel32")) entry = GetProcAddress(kernel, "GetNativeSystemInfo");
  if (entry != nullptr) {
    reinterpret_cast<SystemInfoFunction>(reinterpret_cast<void*>(entry))(&info);
  } else {
    GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

// Keeps a section's text in the trace, when there is one.
template <size_t N>
void Keep(ReportTrace* trace, char (ReportTrace::*kept)[N], const char (&section)[N]) {
  if (trace != nullptr) std::memcpy(trace->*kept, section, N);
}

}  // namespace

void CVelquor::CollectUserPCInfo(char* report) { CollectUserPCInfo(report, nullptr); }

void CVelquor::CollectUserPCInfo(char* report, ReportTrace* trace) {
  // user32, ole32 and oleaut32 are loaded when a section first needs them
  // and freed when the report is done.
  const OnUseLibraries libraries;

  // Screen resolution: the width is asked first, then the height.
  char screen[kScreenSectionSize];
  std::memset(screen, 0, sizeof screen);
  const int width = on_use::GetSystemMetrics(SM_CXSCREEN);
  const int height = on_use::GetSystemMetrics(SM_CYSCREEN);
  FormatScreenLine(screen, sizeof screen, width, height);
  AppendSection(report, screen, sizeof screen);
  if (trace != nullptr) {
    trace->screen_width = width;
    trace->screen_height = height;
  }
  Keep(trace, &ReportTrace::screen, screen);

  char wordSize[kWordSizeSectionSize];
  std::memset(wordSize, 0, sizeof wordSize);
  const unsigned architecture = ReadProcessorArchitecture();
  CopyBounded(wordSize, WordSizeText(architecture));
  AppendSection(report, wordSize, sizeof wordSize);
  if (trace != nullptr) trace->architecture = architecture;
  Keep(trace, &ReportTrace::word_size, wordSize);

  // Each WMI section runs in a COM section of its own, which leaves the
  // thread in the COM state it came in. A thread that cannot enter COM
  // leaves the section empty.
  char os[kOsSectionSize];
  std::memset(os, 0, sizeof os);
  RunWmiSection(QueryOsCaption, os);
  AppendSection(report, os, sizeof os);
  Keep(trace, &ReportTrace::os, os);

  // The display and disk-space sections share one buffer, zero-filled
  // again for the second.
  char desktop[kDisplaySectionSize];
  static_assert(kDisplaySectionSize == kDiskSpaceSectionSize, "one buffer serves both sections");
  std::memset(desktop, 0, sizeof desktop);
  AppendDisplayAdapter(desktop);
  AppendSection(report, desktop, sizeof desktop);
  Keep(trace, &ReportTrace::display, desktop);

  std::memset(desktop, 0, sizeof desktop);
  AppendDiskSpace(desktop, trace != nullptr ? &trace->disk_space : nullptr);
  AppendSection(report, desktop, sizeof desktop);
  Keep(trace, &ReportTrace::disk_space_line, desktop);

  char disks[kDiskModelSectionSize];
  std::memset(disks, 0, sizeof disks);
  RunWmiSection(QueryDiskModels, disks);
  AppendSection(report, disks, sizeof disks);
  Keep(trace, &ReportTrace::disk_models, disks);

  char network[kNetworkSectionSize];
  std::memset(network, 0, sizeof network);
  AppendNetworkKind(network);
  AppendSection(report, network, sizeof network);
  Keep(trace, &ReportTrace::network, network);
}
