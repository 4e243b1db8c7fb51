// CollectUserPCInfo: the seven report sections, each built in a zero-filled
// buffer of its own and appended to the caller's text in a fixed order.
#include <cstring>

#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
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

}  // namespace

void CVelquor::CollectUserPCInfo(char* report) {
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

  char wordSize[kWordSizeSectionSize];
  std::memset(wordSize, 0, sizeof wordSize);
  CopyBounded(wordSize, WordSizeText(ReadProcessorArchitecture()));
  AppendSection(report, wordSize, sizeof wordSize);

  // Each WMI section runs in a COM section of its own, which leaves the
  // thread in the COM state it came in. A thread that cannot enter COM
  // leaves the section empty.
  char os[kOsSectionSize];
  std::memset(os, 0, sizeof os);
  RunWmiSection(QueryOsCaption, os);
  AppendSection(report, os, sizeof os);

  // The display and disk-space sections share one buffer, zero-filled
  // again for the second.
  char desktop[kDisplaySectionSize];
  static_assert(kDisplaySectionSize == kDiskSpaceSectionSize, "one buffer serves both sections");
  std::memset(desktop, 0, sizeof desktop);
  AppendDisplayAdapter(desktop);
  AppendSection(report, desktop, sizeof desktop);

  std::memset(desktop, 0, sizeof desktop);
  AppendDiskSpace(desktop);
  AppendSection(report, desktop, sizeof desktop);

  char disks[kDiskModelSectionSize];
  std::memset(disks, 0, sizeof disks);
  RunWmiSection(QueryDiskModels, disks);
  AppendSection(report, disks, sizeof disks);

  char network[kNetworkSectionSize];
  std::memset(network, 0, sizeof network);
  AppendNetworkKind(network);
  AppendSection(report, network, sizeof network);
}
