/*
 * Calls the same five exports in two builds of a library, compares their answers and debugger
 * lines, then times both builds beside a replay of the platform calls. RunSideBySide does so in
 * three registry states; for the last two an object writes the keys and deletes them when its
 * scope ends, so that the states don't mix. MeasureState works through kExports for one state and
 * adds a row per export to both tables. The keys must be absent at the start and are checked again
 * at the end.
 */
#include "side_by_side.h"

#include <iphlpapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_table.h"
#include "debug_capture.h"
#include "floor_calls.h"
#include "network_keys.h"

namespace {

const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

bool SetInstance(HKEY adapter_class, int number, const std::string& id, DWORD characteristics) {
  char name[16];
  // Four decimal digits, the form in which ClassKey in floor_calls.cpp looks the subkeys up.
  std::snprintf(name, sizeof name, "%04d", number);
  HKEY instance = nullptr;
  if (RegCreateKeyExA(adapter_class, name, 0, nullptr, 0, KEY_WRITE, nullptr, &instance, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool ok = RegSetValueExA(instance, "NetCfgInstanceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                                 static_cast<DWORD>(id.size() + 1)) == ERROR_SUCCESS &&
                  RegSetValueExA(instance, "Characteristics", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&characteristics), sizeof characteristics) == ERROR_SUCCESS;
  RegCloseKey(instance);
  return ok;
}

// The class key of a machine whose adapters hang on no PCI bus: the
// instances of all adapters but the last first (virtual), then other
// devices' instances, and the last adapter's instance, physical, as the
// last subkey. Removed again when the owner ends.
class FallbackClassKey {
 public:
  ~FallbackClassKey() {
    if (written_) RegDeleteTreeA(HKEY_LOCAL_MACHINE, kClassKey);
  }
  bool Write(const std::vector<std::string>& adapters, int subkeys) {
    HKEY adapter_class = nullptr;
    // The test for an empty list comes first: it keeps the key from being created and
    // adapters.back() below from being called on nothing.
    if (adapters.empty() || RegCreateKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &adapter_class, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    // Set once the key exists, so that the destructor also removes a half-written tree.
    written_ = true;
    bool ok = true;
    // With adapters A, B and C and 6 subkeys, 0000 and 0001 get A and B with 0x1, 0002 to 0004 get
    // made-up IDs with 0x9, and 0005 gets C with 0x84. The last alone has the physical bit 0x4, so
    // a search for it has to read all six.
    for (int i = 0; i < subkeys && ok; ++i) {
      char other[64];
      std::snprintf(other, sizeof other, "{7C4D2E91-0A3B-4F5C-8D6E-00000000%04X}", i);
      // Tested first, so that the last adapter gets the final subkey even when there are fewer
      // subkeys than adapters.
      if (i == subkeys - 1) {
        ok = SetInstance(adapter_class, i, adapters.back(), 0x84);
      } else if (static_cast<size_t>(i) + 1 < adapters.size()) {
        ok = SetInstance(adapter_class, i, adapters[static_cast<size_t>(i)], 0x1);
      } else {
        ok = SetInstance(adapter_class, i, other, 0x9);
      }
    }
    RegCloseKey(adapter_class);
    return ok;
  }

 private:
  bool written_ = false;
};

struct Answer {
  int result = 0;
  std::vector<std::string> texts;
  std::vector<std::string> debug_lines;
  // The debugger lines count too: two builds that return equal texts but log differently, or in
  // another order, are not the same.
  bool operator==(const Answer& o) const {
    return result == o.result && texts == o.texts && debug_lines == o.debug_lines;
  }
};

// `floor` takes no library, since it makes the platform calls itself.
struct ExportCase {
  const char* name;
  std::function<Answer(const VelquorLibrary&)> run;
  std::function<std::string()> floor;
};

Answer Text(VelquorLibrary::TextFn fn, size_t room) {
  // The export is told no size, so `room` must be enough for whatever it writes; the short texts
  // get 64 bytes and the report 8192.
  std::vector<char> buffer(room, '\0');
  Answer a;
  a.result = fn(buffer.data());
  a.texts = {buffer.data()};
  return a;
}

const ExportCase kExports[] = {
    {"HD_GetComputerName", [](const VelquorLibrary& v) { return Text(v.HD_GetComputerName, 64); }, FloorComputerName},
    {"HD_GetHDSerial",
     [](const VelquorLibrary& v) {
       char serial[64] = {}, model[64] = {};
       Answer a;
       a.result = v.HD_GetHDSerial(serial, model);
       a.texts = {serial, model};
       return a;
     },
     FloorDiskSerial},
    {"HD_GetMACAddr", [](const VelquorLibrary& v) { return Text(v.HD_GetMACAddr, 64); }, FloorMacAddress},
    {"HD_Velquor", [](const VelquorLibrary& v) { return Text(v.HD_Velquor, 64); }, FloorSignatureInput},
    {"SYS_GetUserPCInfo", [](const VelquorLibrary& v) { return Text(v.SYS_GetUserPCInfo, 8192); }, FloorReport},
};

Answer WithDebugLines(const ExportCase& e, const VelquorLibrary& v) {
  // The capture has to exist before the export runs and be read before it goes out of scope.
  DebugCapture capture;
  Answer a = e.run(v);
  a.debug_lines = capture.Messages();
  return a;
}

// One state of the registry: answers compared, then every export timed
// against the other build and its floor, in an order that turns round
// from round to round.
bool MeasureState(const char* state, const VelquorLibrary& now, const VelquorLibrary& before, int rounds,
                  BenchTable& times, BenchTable& answers) {
  bool all_same = true;
  for (const ExportCase& e : kExports) {
    const Answer a_now = WithDebugLines(e, now);
    const Answer a_before = WithDebugLines(e, before);
    const bool same = a_now == a_before;
    // A difference is remembered but stops nothing; the timing still goes ahead.
    all_same = all_same && same;
    // These facts are shown in the table for the reader and don't affect the result.
    std::string floor_facts = e.floor();
    std::string shown = a_now.texts.empty() ? "" : a_now.texts[0];
    answers.Row({state, e.name, same ? "same" : "DIFFERENT", Cell(shown),
                 std::to_string(a_now.debug_lines.size()) + " / " + std::to_string(a_before.debug_lines.size()),
                 Cell(floor_facts)});
    if (!same) {
      std::fprintf(stderr, "%s, %s: the builds differ: now [%s], before [%s]\n", state, e.name, shown.c_str(),
                   a_before.texts.empty() ? "" : a_before.texts[0].c_str());
    }

    std::vector<double> t_now, t_before, t_floor;
    // Each entry makes one timed call and stores one figure, so after the loop each vector holds
    // `rounds` of them.
    const std::function<void()> work[3] = {[&] { t_now.push_back(TimeMicroseconds([&] { e.run(now); })); },
                                           [&] { t_before.push_back(TimeMicroseconds([&] { e.run(before); })); },
                                           [&] { t_floor.push_back(TimeMicroseconds([&] { e.floor(); })); }};
    for (int round = 0; round < rounds; ++round) {
      // Round 0 runs now, before, floor; round 1 runs before, floor, now; round 2 runs floor, now,
      // before. Each of the three thus takes each place equally often when `rounds` is a multiple
      // of 3.
      for (int k = 0; k < 3; ++k) work[(round + k) % 3]();
    }
    const double m_now = Median(t_now), m_before = Median(t_before), m_floor = Median(t_floor);
    times.Row({state, e.name, Micros(m_before), Micros(m_now), Ratio(m_now, m_before), Micros(m_floor),
               Ratio(m_now, m_floor)});
  }
  return all_same;
}

}  // namespace

bool RunSideBySide(const VelquorLibrary& now, const VelquorLibrary& before, int class_subkeys, int rounds) {
  // Checked before anything is written, because the two key objects delete whole trees when they
  // end.
  if (RegistryKeyExists(kClassKey) || RegistryKeyExists(kConnectionsKey)) {
    std::fprintf(stderr, "the network keys exist in this prefix already; the side-by-side run leaves them alone\n");
    return false;
  }
  const std::vector<std::string> adapters = AdapterNames();
  std::printf("Adapters Wine lists: %zu. Rounds: %d; times are medians in microseconds.\n", adapters.size(), rounds);

  BenchTable times({"registry", "export", "before (main)", "now", "now / before", "its calls replayed", "overhead"});
  BenchTable answers({"registry", "export", "answers of both builds", "now", "debugger lines (now / before)",
                      "facts of the floor calls"});
  bool same = MeasureState("Wine's own: no network keys", now, before, rounds, times, answers);
  {
    // The inner scope removes the connection keys before the next state, which must run without
    // them.
    NetworkKeys keys;
    if (!keys.Write()) return false;
    // The call stands to the left of &&, so the state is measured even after an earlier
    // difference.
    same = MeasureState("connection keys: each adapter wired PCI", now, before, rounds, times, answers) && same;
  }
  {
    FallbackClassKey key;
    if (!key.Write(adapters, class_subkeys)) {
      std::fprintf(stderr, "cannot write the class key\n");
      return false;
    }
    const std::string state = "no PCI connection, class key of " + std::to_string(class_subkeys) + " subkeys";
    same = MeasureState(state.c_str(), now, before, rounds, times, answers) && same;
  }
  times.Print(
      "Each export: the build of main, this build, and this build's calls replayed by the host (overhead: now / "
      "replayed), in one process");
  answers.Print("The answers of both builds");
  std::printf("\nEvery answer the same in both builds: %s.\n", same ? "yes" : "NO");
  // Both key objects are gone by now, so a key that still opens was left behind and makes the run
  // fail.
  return same && !RegistryKeyExists(kClassKey) && !RegistryKeyExists(kConnectionsKey);
}
