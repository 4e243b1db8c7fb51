#include "command_line.h"

#include <cstring>

namespace {

const char* const kUsage =
    "usage: velquor [--json] [--debug] [--machine PROFILE] COMMAND\n"
    "\n"
    "Shows what libVelquor finds out about this machine.\n"
    "\n"
    "commands:\n"
    "  name       the computer name\n"
    "  serial     the first disk's serial and model number\n"
    "  mac        the MAC address of the wired PCI adapter, else of the wireless one\n"
    "  signature  the machine signature (MD5 of serial|MAC)\n"
    "  report     the PC report, one line per item\n"
    "  all        everything above\n"
    "  capture    print the machine as a profile for --machine (Linux build only)\n"
    "  help       this text\n"
    "\n"
    "options:\n"
    "  --json             print one JSON object; its keys, in this order:\n"
    "                     computer_name, disk_serial, disk_model, mac_address,\n"
    "                     signature, report (a list of lines), debug (with --debug)\n"
    "  --debug            also show the messages the library wrote to the debugger\n"
    "  --machine PROFILE  describe the machine of a JSON profile (Linux build only;\n"
    "                     default: $VELQUOR_MACHINE, else this machine)\n"
    "  --version          the version of the tool and library\n"
    "  --help, -h         this text\n"
    "\n"
    "exit codes:\n"
    "  0  success\n"
    "  2  a bad argument or machine profile (one line on standard error says which)\n"
    "  3  a library call returned an error\n";

bool ProbesFor(const std::string& command, Probes& probes) {
  if (command == "name") probes.name = true;
  else if (command == "serial") probes.serial = true;
  else if (command == "mac") probes.mac = true;
  else if (command == "signature") probes.signature = true;
  else if (command == "report") probes.report = true;
  else if (command == "all") probes = Probes{true, true, true, true, true};
  else if (command != "capture") return false;
  return true;
}

std::string SetMachine(CommandLine& out, const std::string& profile) {
  if (out.machine) return "--machine given twice";
  if (profile.empty()) return "--machine needs a profile file";
  out.machine = profile;
  return "";
}

}  // namespace

const char* UsageText() { return kUsage; }

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
  out = CommandLine{};
  const std::string machine_equals = "--machine=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      out.json = true;
    } else if (arg == "--debug") {
      out.debug = true;
    } else if (arg == "--help" || arg == "-h" || arg == "help") {
      out.action = CommandLine::Action::Help;
      return "";
    } else if (arg == "--version") {
      out.action = CommandLine::Action::Version;
      return "";
    } else if (arg == "--machine") {
      if (i + 1 >= argc) return "--machine needs a profile file";
      const std::string error = SetMachine(out, argv[++i]);
      if (!error.empty()) return error;
    } else if (arg.compare(0, machine_equals.size(), machine_equals) == 0) {
      const std::string error = SetMachine(out, arg.substr(machine_equals.size()));
      if (!error.empty()) return error;
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option '" + arg + "' (see velquor --help)";
    } else if (!out.command.empty()) {
      return "only one command at a time, got '" + out.command + "' and '" + arg + "'";
    } else if (!ProbesFor(arg, out.probes)) {
      return "unknown command '" + arg + "' (see velquor --help)";
    } else {
      out.command = arg;
    }
  }
  if (out.command.empty()) return "no command given (see velquor --help)";
  if (out.command == "capture") out.action = CommandLine::Action::Capture;
  return "";
}
