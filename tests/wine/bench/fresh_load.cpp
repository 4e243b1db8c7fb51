/*
 * Times the loading of two DLL builds by starting a probe program for each measurement and reading
 * three numbers from its standard output through a pipe. RunFreshLoads makes the command lines and
 * sorts the figures by build, index 0 for before and 1 for now, while RunChild owns the pipe and
 * process handles of a single run. One failed child ends everything before a table is printed.
 */
#include "fresh_load.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench_clock.h"

namespace {

struct ChildTimes {
  double load = 0.0;
  double load_and_call = 0.0;
  double second_call = 0.0;
};

// Runs one child and reads the line it prints.
bool RunChild(const std::string& command, ChildTimes& times) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  // Both ends were made inheritable, but the child needs just the writing one.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes a writable command line, so it gets a copy of its own with a closing
  // zero.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // This copy of the writing end must go before the reading starts: while it is open, ReadFile
  // would not see the end of the pipe and would wait forever.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return false;
  }
  std::string output;
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
  CloseHandle(read_end);
  // The wait comes after the pipe is drained, since a child stuck on a full pipe could not exit.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Exit code 0 is not enough; all three numbers must parse as well.
  return code == 0 &&
         std::sscanf(output.c_str(), "%lf %lf %lf", &times.load, &times.load_and_call, &times.second_call) == 3;
}

}  // namespace

bool RunFreshLoads(const std::string& probe, const std::string& before, const std::string& now,
                   const std::string& first_export, int rounds) {
  std::vector<double> load[2], call[2], again[2];
  const std::string dlls[2] = {before, now};
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      // Even rounds run before and then now, odd rounds the reverse, so neither build has the
      // first place each time.
      const int which = (round % 2 == 0) ? k : 1 - k;
      ChildTimes times;
      const std::string command = "\"" + probe + "\" \"" + dlls[which] + "\"" +
                                  (first_export.empty() ? std::string() : " " + first_export);
      if (!RunChild(command, times)) {
        std::fprintf(stderr, "the load probe failed: %s\n", command.c_str());
        return false;
      }
      load[which].push_back(times.load);
      call[which].push_back(times.load_and_call);
      again[which].push_back(times.second_call);
    }
  }
  const double load_before = Median(load[0]), load_now = Median(load[1]);
  std::printf("\n### Loading the DLL in a fresh process (%d rounds, medians in microseconds)\n\n", rounds);
  std::printf("| measure | before (%s) | now (%s) | now / before |\n|---|---:|---:|---:|\n", before.c_str(),
              now.c_str());
  std::printf("| LoadLibraryA | %.0f | %.0f | %.3gx |\n", load_before, load_now, load_now / load_before);
  if (!first_export.empty()) {
    const double call_before = Median(call[0]), call_now = Median(call[1]);
    std::printf("| LoadLibraryA and the first %s | %.0f | %.0f | %.3gx |\n", first_export.c_str(), call_before,
                call_now, call_now / call_before);
    const double again_before = Median(again[0]), again_now = Median(again[1]);
    std::printf("| the second %s in that process | %.0f | %.0f | %.3gx |\n", first_export.c_str(), again_before,
                again_now, again_now / again_before);
  }
  return true;
}
