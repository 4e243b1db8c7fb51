// Linux: each profile is loaded into the platform layer, written back in its
// long form (so that a hand-written profile and a capture of the same machine
// compare alike) and asked with the exports and explain. A folder is a
// Linux machine's tree (as with --root), read by the live source.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "diff_command.h"
#include "explain.h"
#include "json_output.h"
#include "machine_diff.h"
#include "machine_option.h"
#include "results.h"
#include "machine_choice.h"
#include "profile/profile.h"

namespace {

bool Answer(const std::string& path, MachineAnswers& out, std::string& error) {
  std::error_code ignored;
  const bool tree = std::filesystem::is_directory(path, ignored);
  error = tree ? SelectMachine(std::nullopt, path) : SelectMachine(path, std::nullopt);
  if (!error.empty()) return false;
  out.profile = nlohmann::ordered_json::parse(linux_platform::WriteProfileText(linux_platform::CurrentMachine()));
  Results results;
  CollectResults(Probes{true, true, true, true, true}, results);
  out.computer_name = results.computer_name;
  out.disk_serial = results.disk_serial;
  out.disk_model = results.disk_model;
  out.mac_address = results.mac_address;
  out.signature = results.signature;
  out.report = ReportLines(results.report);
  const std::optional<Explanation> e = ExplainSignature();
  if (!e) {
    error = path + ": the library's explanation could not be read";
    return false;
  }
  out.disk_strategy = e->disk_strategy;
  out.primary_mac = e->primary_mac;
  out.fallback_ran = e->fallback_ran;
  out.mac_hashed = e->mac;
  if (e->mac_adapter) out.mac_adapter_name = e->mac_adapter->name;
  return true;
}

}  // namespace

int RunDiff(const CommandLine& line, std::string& error) {
  MachineAnswers a, b;
  if (!Answer(line.diff_a, a, error) || !Answer(line.diff_b, b, error)) return 2;
  const MachineDiff diff = DiffMachines(a, b);
  if (line.json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["diff"] = DiffJson(diff);
    WriteJson(stdout, out);
  } else {
    std::fputs(DiffText(diff).c_str(), stdout);
  }
  return 0;
}
