// Times the real DLL's exports under a real Win32 implementation beside
// the platform calls a host program would make to learn the same facts
// without the library, all in one process, and prints Markdown tables:
//
//   velquor_wine_bench [--rounds N] [--host-security-first] [--network-keys]
//   velquor_wine_bench [--rounds N] --class-key-growth 10,100,1000
//   velquor_wine_bench [--rounds N] --side-by-side OTHER.dll [--class-subkeys 50]
//   velquor_wine_bench [--rounds N] --fresh-load BEFORE.dll NOW.dll [--first-call EXPORT]
//
// Each round times every pair once, the library and the host's way one
// right after the other (who goes first alternates from round to round), so
// both see the same machine state; the tables give medians over the rounds.
// The first call of each, in a fresh process, is shown apart: it pays for
// loading the WMI components.
//
// The process's COM security can be set once. The library's WMI queries
// ask to set it on every report; a host sets it once at start-up. By
// default the library goes first in the process; --host-security-first
// lets the host set it before the library's first call, to show what the
// library's report then holds.
//
// --network-keys first writes the network connection keys that Windows
// has and Wine lacks (network_keys.h), so that HD_GetMACAddr and HD_Velquor
// choose an adapter as they do on Windows; the keys are removed at the end.
//
// --class-key-growth times HD_Velquor as the network class key grows
// (class_key_growth.h); it writes the prefix's registry and removes what
// it wrote.
//
// --fresh-load times LoadLibraryA of two builds, each in a fresh process
// of velquor_load_probe.exe (which imports kernel32 alone), the order
// turning from round to round; --first-call adds the load and that
// export's first call together (fresh_load.h).
//
// --side-by-side loads another build of the library (copied under another
// name) beside libVelquor.dll and times each export of both and its floor,
// the fewest platform calls that give its answers (side_by_side.h).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "bench_table.h"
#include "class_key_growth.h"
#include "host_sections.h"
#include "network_keys.h"
#include "fresh_load.h"
#include "side_by_side.h"
#include "single_calls.h"
#include "velquor_library.h"
#include "wmi_host_query.h"

#include <objbase.h>

namespace {

struct Options {
  int rounds = 51;
  bool host_security_first = false;
  bool network_keys = false;
  std::vector<int> class_key_sizes;  // not empty: the class key growth run
  const char* other_build = nullptr;  // the side-by-side run
  int class_subkeys = 50;
  const char* fresh_before = nullptr;  // the fresh-load run: two DLLs
  const char* fresh_now = nullptr;
  std::string first_call;  // and the export whose first call it times too
};

// "10,100,1000"; false on anything else.
bool ParseSizes(const char* text, std::vector<int>& sizes) {
  std::string rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const int size = std::atoi(rest.substr(0, comma).c_str());
    if (size < 1 || (!sizes.empty() && size <= sizes.back())) return false;
    sizes.push_back(size);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  return !sizes.empty();
}

VelquorLibrary velquor;
std::map<std::string, std::vector<double>> samples;

double MedianOf(const std::string& name) { return Median(samples[name]); }

void Sample(const std::string& name, const std::function<void()>& work) {
  samples[name].push_back(TimeMicroseconds(work));
}

// ---- The library's answers -------------------------------------------------

std::string LibrarySerial() {
  char serial[64] = {}, model[64] = {};
  velquor.HD_GetHDSerial(serial, model);
  return serial;
}

std::string LibraryText(VelquorLibrary::TextFn export_fn, size_t room) {
  std::vector<char> buffer(room, '\0');
  export_fn(buffer.data());
  return buffer.data();
}

std::string LibraryMac() { return LibraryText(velquor.HD_GetMACAddr, 64); }
std::string LibraryName() { return LibraryText(velquor.HD_GetComputerName, 64); }
std::string LibrarySignature() { return LibraryText(velquor.HD_Velquor, 64); }
// An empty text in a buffer with more than the report's bound of room.
std::string LibraryReport() { return LibraryText(velquor.SYS_GetUserPCInfo, 8192); }

// ---- The host's way ----------------------------------------------------------

HRESULT host_security = S_OK;
bool host_security_tried = false;

// The first WMI text among the objects' first property.
std::string FirstText(const WmiAnswer& answer) {
  for (const auto& object : answer.objects) {
    if (object[0].is_text && !object[0].text.empty()) return object[0].text;
  }
  return std::string();
}

// The host's first connection also sets the process's COM security.
WmiAnswer HostQuery(const wchar_t* query, const wchar_t* property) {
  const bool first = !host_security_tried;
  host_security_tried = true;
  return QueryWmi(query, {property}, first, &host_security);
}

std::string HostSerial() { return FirstText(HostQuery(L"SELECT SerialNumber FROM Win32_DiskDrive", L"SerialNumber")); }

// WMI writes the address with colons; the library with hyphens.
std::string HostMac() {
  std::string mac = FirstText(HostQuery(L"SELECT MACAddress FROM Win32_NetworkAdapter", L"MACAddress"));
  for (char& c : mac) c = c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return mac;
}

std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

// ---- The report, section by section --------------------------------------

struct Section {
  const char* name;
  const char* calls;
  std::string (*run)();
};

bool wireless_first = false;
std::string NetworkKind() { return HostNetworkKind(&wireless_first); }

const Section kSections[] = {
    {"screen", "GetSystemMetrics x2", HostScreen},
    {"word size", "GetNativeSystemInfo", HostWordSize},
    {"operating system", "WMI Win32_OperatingSystem (connection included)", HostOsCaption},
    {"display adapter", "EnumDisplayDevicesA until it answers 0", HostDisplayAdapter},
    {"disk space", "GetLogicalDriveStringsA, GetDriveTypeA, GetDiskFreeSpaceExA", HostDiskSpace},
    {"disk models", "WMI Win32_DiskDrive (connection included)", HostDiskModels},
    {"network kind", "GetAdaptersInfo", NetworkKind},
};

struct ReportCheck {
  int reports = 0;
  int with_wmi_sections = 0;  // both the OS line and the disk-model line there
  int equal_to_host = 0;      // the whole text equal to the host's sections
};

// One round of the report pair: the library's report, then (or before) each
// section the host's way, each timed on its own; the WLAN look-up is timed
// too and counted in the host's sum only when the report needs it (first
// adapter wireless).
void ReportRound(const std::string& prefix, bool library_first, ReportCheck& check) {
  std::string report;
  auto library = [&] { Sample(prefix + "library.report", [&] { report = LibraryReport(); }); };
  if (library_first) library();
  std::string host_text, os_text, models_text;
  double host_sum = 0.0;
  for (const Section& section : kSections) {
    std::string text;
    const double took = TimeMicroseconds([&] { text = section.run(); });
    samples[prefix + "host." + section.name].push_back(took);
    host_sum += took;
    host_text += text;
    if (section.run == HostOsCaption) os_text = text;
    if (section.run == HostDiskModels) models_text = text;
  }
  std::string ssid;
  const double wlan = TimeMicroseconds([&] { ssid = HostWlanSsid(); });
  samples[prefix + "host.wlan"].push_back(wlan);
  if (wireless_first) {
    host_sum += wlan;
    host_text += ssid;
  }
  samples[prefix + "host.report"].push_back(host_sum);
  if (!library_first) library();

  ++check.reports;
  if (!os_text.empty() && report.find(os_text) != std::string::npos && !models_text.empty() &&
      report.find(models_text) != std::string::npos) {
    ++check.with_wmi_sections;
  }
  if (report == host_text) ++check.equal_to_host;
}

// ---- Printing --------------------------------------------------------------

std::string Count(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

std::string SecurityText(HRESULT result) {
  char text[48];
  if (result == S_OK) return "S_OK";
  if (result == static_cast<HRESULT>(0x80010119L)) return "RPC_E_TOO_LATE (0x80010119)";
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

void PrintMachine() {
  using WineVersionFn = const char*(__cdecl*)();
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto wine_version = reinterpret_cast<WineVersionFn>(
      reinterpret_cast<void*>(ntdll != nullptr ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
  std::printf("Platform: %s\n", wine_version != nullptr ? (std::string("Wine ") + wine_version()).c_str()
                                                        : "Windows (no Wine)");
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      options.rounds = std::atoi(argv[++i]);
      if (options.rounds < 1) return false;
    } else if (std::strcmp(argv[i], "--host-security-first") == 0) {
      options.host_security_first = true;
    } else if (std::strcmp(argv[i], "--network-keys") == 0) {
      options.network_keys = true;
    } else if (std::strcmp(argv[i], "--side-by-side") == 0 && i + 1 < argc) {
      options.other_build = argv[++i];
    } else if (std::strcmp(argv[i], "--fresh-load") == 0 && i + 2 < argc) {
      options.fresh_before = argv[++i];
      options.fresh_now = argv[++i];
    } else if (std::strcmp(argv[i], "--first-call") == 0 && i + 1 < argc) {
      options.first_call = argv[++i];
    } else if (std::strcmp(argv[i], "--class-subkeys") == 0 && i + 1 < argc) {
      options.class_subkeys = std::atoi(argv[++i]);
      if (options.class_subkeys < 1) return false;
    } else if (std::strcmp(argv[i], "--class-key-growth") == 0 && i + 1 < argc) {
      if (!ParseSizes(argv[++i], options.class_key_sizes)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: velquor_wine_bench [--rounds N] [--host-security-first] [--network-keys]\n"
                 "       velquor_wine_bench [--rounds N] --class-key-growth SIZE,SIZE,...\n"
                 "       velquor_wine_bench [--rounds N] --side-by-side OTHER.dll [--class-subkeys N]\n"
                 "       velquor_wine_bench [--rounds N] --fresh-load BEFORE.dll NOW.dll [--first-call EXPORT]\n");
    return 2;
  }
  if (options.fresh_before != nullptr) {
    // Each load in a fresh child process that imports kernel32 alone.
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string probe = self;
    probe = probe.substr(0, probe.find_last_of("\\/") + 1) + "velquor_load_probe.exe";
    PrintMachine();
    return RunFreshLoads(probe, options.fresh_before, options.fresh_now, options.first_call, options.rounds) ? 0 : 1;
  }
  if (!LoadVelquor(velquor)) return 1;
  PrintMachine();
  if (!options.class_key_sizes.empty()) return RunClassKeyGrowth(velquor, options.class_key_sizes, options.rounds) ? 0 : 1;
  if (options.other_build != nullptr) {
    VelquorLibrary other;
    if (!LoadVelquor(other, options.other_build)) return 1;
    return RunSideBySide(velquor, other, options.class_subkeys, options.rounds) ? 0 : 1;
  }
  NetworkKeys network_keys;
  if (options.network_keys && !network_keys.Write()) return 1;
  std::printf("Rounds: %d; times are medians in microseconds, ratios library / host's way.\n", options.rounds);
  std::printf("Network connection keys: %s.\n", options.network_keys
                                                     ? "written for Wine's adapters (PCI, wired), as Windows has them"
                                                     : "none (Wine's registry has none), so no adapter is on a PCI bus");

  // ---- First calls in this process -----------------------------------------
  BenchTable cold({"first call in the process", "microseconds"});
  auto cold_library = [&] {
    cold.Row({"library HD_GetComputerName", Micros(TimeMicroseconds([] { LibraryName(); }))});
    cold.Row({"library HD_GetHDSerial", Micros(TimeMicroseconds([] { LibrarySerial(); }))});
    cold.Row({"library HD_GetMACAddr", Micros(TimeMicroseconds([] { LibraryMac(); }))});
    cold.Row({"library HD_Velquor", Micros(TimeMicroseconds([] { LibrarySignature(); }))});
    std::string report;
    cold.Row({"library SYS_GetUserPCInfo", Micros(TimeMicroseconds([&] { report = LibraryReport(); }))});
    return report;
  };
  auto cold_host = [&] {
    cold.Row({"host WMI Win32_DiskDrive SerialNumber (sets COM security)", Micros(TimeMicroseconds([] { HostSerial(); }))});
    cold.Row({"host WMI Win32_NetworkAdapter MACAddress", Micros(TimeMicroseconds([] { HostMac(); }))});
  };
  std::string first_report;
  if (options.host_security_first) {
    cold_host();
    first_report = cold_library();
  } else {
    first_report = cold_library();
    cold_host();
  }
  cold.Print(options.host_security_first ? "First calls (the host set the COM security first)"
                                         : "First calls (the library first in the process)");

  // ---- Rounds: each export beside the host's way -------------------------
  ReportCheck plain;
  std::string serial[2], mac[2], name[2], signature_input;
  for (int round = 0; round < options.rounds; ++round) {
    const bool library_first = round % 2 == 0;
    auto pair = [&](const char* lib_name, const std::function<void()>& lib, const char* host_name,
                    const std::function<void()>& host) {
      if (library_first) Sample(lib_name, lib);
      Sample(host_name, host);
      if (!library_first) Sample(lib_name, lib);
    };
    pair("library.name", [&] { name[0] = LibraryName(); }, "host.name", [&] { name[1] = HostName(); });
    pair("library.serial", [&] { serial[0] = LibrarySerial(); }, "host.serial", [&] { serial[1] = HostSerial(); });
    pair("library.mac", [&] { mac[0] = LibraryMac(); }, "host.mac", [&] { mac[1] = HostMac(); });
    pair("library.signature", [&] { LibrarySignature(); }, "host.signature", [&] {
      signature_input = HostSerial() + "|" + HostMac();
    });
    ReportRound("", library_first, plain);
  }

  BenchTable exports({"export", "library", "host's way", "host's platform calls", "ratio"});
  auto export_row = [&](const char* label, const char* key, const char* calls) {
    exports.Row({label, Micros(MedianOf(std::string("library.") + key)), Micros(MedianOf(std::string("host.") + key)),
                 calls, Ratio(MedianOf(std::string("library.") + key), MedianOf(std::string("host.") + key))});
  };
  export_row("HD_GetComputerName", "name", "GetComputerNameA");
  export_row("HD_GetHDSerial", "serial", "WMI Win32_DiskDrive SerialNumber, connection included");
  export_row("HD_GetMACAddr", "mac", "WMI Win32_NetworkAdapter MACAddress, connection included");
  export_row("HD_Velquor", "signature", "both WMI queries above, each with its connection");
  export_row("SYS_GetUserPCInfo", "report", "the sections below, summed per round");
  exports.Print("Each export beside the host's way to the same facts");

  BenchTable facts({"fact", "library", "host's way"});
  facts.Row({"computer name", Cell(name[0]), Cell(name[1])});
  facts.Row({"disk serial", Cell(serial[0]), Cell(serial[1])});
  facts.Row({"MAC address", Cell(mac[0]), Cell(mac[1])});
  facts.Row({"signature input", "(inside the DLL)", Cell(signature_input)});
  facts.Print("What each side found (last round)");

  BenchTable sections({"report section", "host's platform calls", "host's way", "share of the host's sum"});
  const double host_sum = MedianOf("host.report");
  for (const Section& section : kSections) {
    const double took = MedianOf(std::string("host.") + section.name);
    sections.Row({section.name, section.calls, Micros(took), Share(took, host_sum)});
  }
  sections.Row({"WLAN SSID", "WlanOpenHandle, WlanEnumInterfaces, WlanGetAvailableNetworkList",
                Micros(MedianOf("host.wlan")), wireless_first ? Share(MedianOf("host.wlan"), host_sum)
                                                              : "not in the sum: the first adapter is wired"});
  sections.Row({"sum (median of the per-round sums)", "", Micros(host_sum), "100%"});
  sections.Row({"library SYS_GetUserPCInfo", "", Micros(MedianOf("library.report")),
                Share(MedianOf("library.report"), host_sum)});
  sections.Print("SYS_GetUserPCInfo: each section the host's way, as a share of the host's sum");

  // ---- The calling thread's COM state ----------------------------------
  ReportCheck in_sta;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (int round = 0; round < options.rounds; ++round) ReportRound("sta.", round % 2 == 0, in_sta);
  CoUninitialize();

  ReportCheck in_mta;
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (int round = 0; round < options.rounds; ++round) ReportRound("mta.", round % 2 == 0, in_mta);
    CoUninitialize();
  }).join();

  BenchTable com({"calling thread", "library report", "host's sections", "ratio", "reports with OS and disk-model lines",
                  "reports equal to the host's text"});
  auto com_row = [&](const char* label, const std::string& prefix, const ReportCheck& check) {
    com.Row({label, Micros(MedianOf(prefix + "library.report")), Micros(MedianOf(prefix + "host.report")),
             Ratio(MedianOf(prefix + "library.report"), MedianOf(prefix + "host.report")),
             Count(check.with_wmi_sections, check.reports), Count(check.equal_to_host, check.reports)});
  };
  com_row("no COM (the library enters and leaves an apartment per query)", "", plain);
  com_row("already in a single-threaded apartment", "sta.", in_sta);
  com_row("in the multithreaded apartment", "mta.", in_mta);
  com.Print("SYS_GetUserPCInfo and the calling thread's COM state");

  std::printf("\nCoInitializeSecurity, as the host asked on its first connection (%s): %s\n",
              options.host_security_first ? "before the library's first call" : "after the library's first report",
              SecurityText(host_security).c_str());
  std::printf("The library's first report in the process: %s\n", Cell(first_report).c_str());

  PrintSingleCallCosts(options.rounds);
  return 0;
}
