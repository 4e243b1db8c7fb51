// velquor: prints what libVelquor finds out about this machine.
//
//   velquor [--json] [--debug] [--machine PROFILE] COMMAND
//   COMMAND: name | serial | mac | signature | report | all
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "json_text.h"
#include "machine_option.h"
#include "velquor.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitCallFailed = 3;

const char* const kUsage =
    "usage: velquor [--json] [--debug] [--machine PROFILE] COMMAND\n"
    "\n"
    "commands:\n"
    "  name       the computer name\n"
    "  serial     the first disk's serial and model number\n"
    "  mac        the MAC address of the wired PCI adapter, else the wireless one\n"
    "  signature  the machine signature (MD5 of serial|MAC)\n"
    "  report     the multi-line PC report\n"
    "  all        everything above\n"
    "\n"
    "options:\n"
    "  --json             machine-readable output: one JSON object\n"
    "  --debug            also show the debugger messages the calls wrote\n"
    "  --machine PROFILE  describe the machine of a JSON profile (Linux build)\n"
    "  --help             this text\n";

struct Results {
  bool name = false, serial = false, mac = false, signature = false, report = false;
  char computer_name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE + 1] = {};
  char disk_serial[VELQUOR_SERIAL_BUFFER_SIZE] = {};
  char disk_model[VELQUOR_MODEL_BUFFER_SIZE] = {};
  char mac_address[VELQUOR_MAC_BUFFER_SIZE] = {};
  char machine_signature[VELQUOR_SIGNATURE_BUFFER_SIZE] = {};
  char pc_report[VELQUOR_REPORT_EXTRA_SIZE] = {};
};

bool Run(Results& r) {
  bool ok = true;
  if (r.name) ok &= HD_GetComputerName(r.computer_name) == 0;
  if (r.serial) ok &= HD_GetHDSerial(r.disk_serial, r.disk_model) == 0;
  if (r.mac) ok &= HD_GetMACAddr(r.mac_address) == 0;
  if (r.signature) ok &= HD_Velquor(r.machine_signature) == 0;
  if (r.report) ok &= SYS_GetUserPCInfo(r.pc_report) == 0;
  return ok;
}

std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(*p);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void PrintPlain(const Results& r, bool single) {
  if (single) {
    if (r.name) std::printf("%s\n", r.computer_name);
    if (r.serial) std::printf("serial: %s\nmodel: %s\n", r.disk_serial, r.disk_model);
    if (r.mac) std::printf("%s\n", r.mac_address);
    if (r.signature) std::printf("%s\n", r.machine_signature);
    if (r.report) std::fputs(r.pc_report, stdout);
    return;
  }
  std::printf("computer name: %s\n", r.computer_name);
  std::printf("disk serial: %s\n", r.disk_serial);
  std::printf("disk model: %s\n", r.disk_model);
  std::printf("MAC address: %s\n", r.mac_address);
  std::printf("signature: %s\n", r.machine_signature);
  std::printf("report:\n");
  for (const std::string& line : Lines(r.pc_report)) std::printf("  %s\n", line.c_str());
}

void PrintJson(const Results& r, const std::vector<std::string>* debug) {
  JsonObjectWriter out(stdout);
  if (r.name) out.String("computer_name", r.computer_name);
  if (r.serial) {
    out.String("disk_serial", r.disk_serial);
    out.String("disk_model", r.disk_model);
  }
  if (r.mac) out.String("mac_address", r.mac_address);
  if (r.signature) out.String("signature", r.machine_signature);
  if (r.report) out.StringList("report", Lines(r.pc_report));
  if (debug != nullptr) out.StringList("debug", *debug);
  out.Close();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velquor: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false, debug = false, machine_given = false;
  std::string machine, command;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--debug") {
      debug = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--machine") {
      if (i + 1 >= argc) return Fail("--machine needs a profile file");
      machine = argv[++i];
      machine_given = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Fail("unknown option '" + arg + "' (see velquor --help)");
    } else if (command.empty()) {
      command = arg;
    } else {
      return Fail("only one command at a time, got '" + command + "' and '" + arg + "'");
    }
  }
  if (command.empty()) return Fail("no command given (see velquor --help)");

  Results r;
  if (command == "name") r.name = true;
  else if (command == "serial") r.serial = true;
  else if (command == "mac") r.mac = true;
  else if (command == "signature") r.signature = true;
  else if (command == "report") r.report = true;
  else if (command == "all") r.name = r.serial = r.mac = r.signature = r.report = true;
  else return Fail("unknown command '" + command + "' (see velquor --help)");

  if (machine_given && !MachineOptionSupported()) return Fail(SelectMachine(machine));
  if (!machine_given) machine = DefaultMachineProfile();
  if (!machine.empty()) {
    const std::string error = SelectMachine(machine);
    if (!error.empty()) return Fail(error);
  }

  DebugCapture capture;
  const bool ok = Run(r);
  const std::vector<std::string> messages = capture.Messages();

  if (json) {
    PrintJson(r, debug ? &messages : nullptr);
  } else {
    PrintPlain(r, command != "all");
    if (debug) {
      for (const std::string& m : messages) {
        std::string shown = m;
        while (!shown.empty() && shown.back() == '\n') shown.pop_back();
        std::printf("debug: %s\n", shown.c_str());
      }
    }
  }
  if (!ok) {
    std::fprintf(stderr, "velquor: a library call returned an error\n");
    return kExitCallFailed;
  }
  return kExitOk;
}
