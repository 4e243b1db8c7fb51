/*
 * Turns the argument vector into a CommandLine and supplies the help text. ParseCommandLine first
 * scans the options for --json, then goes through the arguments from left to right. SetMachine
 * stores the choice of machine, and TakeCommand the command word, which ProbesFor translates into
 * probes or an action. SetMachine and TakeCommand report trouble as a non-empty string that the
 * parser returns at once, so the user sees the leftmost mistake, and `out` then holds what was
 * read before it, plus json.
 */
#include "command_line.h"

#include <cstring>

namespace {

// Plain text that is not derived from the parser: a new command or option has to be added both
// here and in the code below.
const char* const kUsage =
    "usage: velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--] COMMAND\n"
    "\n"
    "Shows what libVelquor finds out about this machine.\n"
    "\n"
    "commands:\n"
    "  name       the computer name\n"
    "  serial     the first disk's serial and model number\n"
    "  mac        the MAC address of the wired PCI adapter, else of the wireless one\n"
    "  signature  the machine signature (MD5 of serial|MAC)\n"
    "  report     the PC report, one line per item\n"
    "  all        the five above\n"
    "  explain    where the signature comes from: the disk and the strategy that\n"
    "             read it, the MAC and its adapter, the text hashed, the digest\n"
    "  capture    print the machine as a profile for --machine (Linux build only)\n"
    "  help       this text\n"
    "\n"
    "options:\n"
    "  --json, -j         print one JSON object (format_version 2, see the README);\n"
    "                     errors then come as {\"error\": ...} on standard error\n"
    "  --debug            also show the messages the library wrote to the debugger\n"
    "  --machine PROFILE  describe the machine of a JSON profile (Linux build only;\n"
    "                     default: this machine)\n"
    "  --root DIR         describe the Linux machine whose files lie below DIR\n"
    "                     (a fixture tree; Linux build only)\n"
    "  --version          the versions of the tool and of the library\n"
    "  --help, -h         this text\n"
    "  --                 the end of the options: what follows is the command\n"
    "\n"
    "exit codes:\n"
    "  0  success\n"
    "  2  a bad argument or machine profile (one line on standard error says which)\n"
    "  3  a library call returned an error\n";

// Translates a command word into flags. The probe words leave the action at Run, while explain and
// capture change the action and switch no probe on. For an unknown word it returns false with
// `out` untouched.
bool ProbesFor(const std::string& command, CommandLine& out) {
  Probes& probes = out.probes;
  if (command == "name") probes.name = true;
  else if (command == "serial") probes.serial = true;
  else if (command == "mac") probes.mac = true;
  else if (command == "signature") probes.signature = true;
  else if (command == "report") probes.report = true;
  else if (command == "all") probes = Probes{true, true, true, true, true};
  else if (command == "explain") out.action = CommandLine::Action::Explain;
  else if (command == "capture") out.action = CommandLine::Action::Capture;
  else return false;
  return true;
}

// --machine and --root each name one machine, so only one of them, once.
std::string SetMachine(CommandLine& out, std::optional<std::string> CommandLine::*slot, const std::string& option,
                       const std::string& value) {
  // The slot tells which option is being set, so one function serves both; the leading blank joins
  // this text to the option's name.
  const char* what = slot == &CommandLine::machine ? " needs a profile file" : " needs a folder";
  // The repeat is tested before the exclusion, because a repeated option would also match the next
  // line: "--root a --root b" is "given twice", "--root a --machine b" is the conflict.
  if (out.*slot) return option + " given twice";
  if (out.machine || out.root) return "--machine and --root exclude each other";
  if (value.empty()) return option + what;
  out.*slot = value;
  return "";
}

bool IsJsonOption(const std::string& arg) { return arg == "--json" || arg == "-j"; }

// A command word, before or after "--".
std::string TakeCommand(const std::string& arg, CommandLine& out) {
  // Comes before the test for a second command, so "name help" shows the help instead of an error.
  if (arg == "help") {
    out.action = CommandLine::Action::Help;
    return "";
  }
  // The word is stored only after ProbesFor accepted it, so a non-empty command means that one was
  // already taken.
  if (!out.command.empty()) return "only one command at a time, got '" + out.command + "' and '" + arg + "'";
  if (!ProbesFor(arg, out)) return "unknown command '" + arg + "' (see velquor --help)";
  out.command = arg;
  return "";
}

}  // namespace

const char* UsageText() { return kUsage; }

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
  // Clears what an earlier parse left, so that the fields not mentioned in the arguments have
  // their defaults.
  out = CommandLine{};
  // An error is written the way the output would have been: look for
  // --json among the options first.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    // With "--bogus --json" the second loop stops at --bogus and would not reach --json; here the
    // flag is already set when that error is returned. The scan ends at "--", since a --json
    // behind it is a command word.
    if (IsJsonOption(argv[i])) out.json = true;
  }
  const std::string machine_equals = "--machine=";
  const std::string root_equals = "--root=";
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended) {
      // Behind "--" a leading dash has no meaning any more: "-- --debug" fails as an unknown
      // command, not as an option.
      const std::string error = TakeCommand(arg, out);
      if (!error.empty()) return error;
      // TakeCommand returns "" for help and for a real command alike; the action tells them apart.
      // Help ends the parse, so later arguments are not checked.
      if (out.action == CommandLine::Action::Help) return "";
    } else if (arg == "--") {
      options_ended = true;
    } else if (IsJsonOption(arg)) {
      out.json = true;
    } else if (arg == "--debug") {
      out.debug = true;
    } else if (arg == "--help" || arg == "-h") {
      out.action = CommandLine::Action::Help;
      return "";
    } else if (arg == "--version") {
      out.action = CommandLine::Action::Version;
      return "";
    } else if (arg == "--machine") {
      if (i + 1 >= argc) return "--machine needs a profile file";
      // Takes the next argument whatever it looks like, even with a leading dash, and steps `i`
      // over it so that the loop does not read it as a command. The bounds test above has to come
      // first.
      const std::string error = SetMachine(out, &CommandLine::machine, "--machine", argv[++i]);
      if (!error.empty()) return error;
    } else if (arg.compare(0, machine_equals.size(), machine_equals) == 0) {
      // The part behind the equals sign may be empty: "--machine=" gives "", which SetMachine
      // refuses with the same message as a missing value.
      const std::string error = SetMachine(out, &CommandLine::machine, "--machine", arg.substr(machine_equals.size()));
      if (!error.empty()) return error;
    } else if (arg == "--root") {
      if (i + 1 >= argc) return "--root needs a folder";
      const std::string error = SetMachine(out, &CommandLine::root, "--root", argv[++i]);
      if (!error.empty()) return error;
    } else if (arg.compare(0, root_equals.size(), root_equals) == 0) {
      const std::string error = SetMachine(out, &CommandLine::root, "--root", arg.substr(root_equals.size()));
      if (!error.empty()) return error;
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option '" + arg + "' (see velquor --help)";
    } else {
      // An empty argument also lands here, as it has no dash to test, and is refused as unknown
      // command ''.
      const std::string error = TakeCommand(arg, out);
      if (!error.empty()) return error;
      if (out.action == CommandLine::Action::Help) return "";
    }
  }
  // Reached when only options were given, for example "--json" alone. Help and version have
  // returned earlier and need no command.
  if (out.command.empty()) return "no command given (see velquor --help)";
  if (out.command == "capture") out.action = CommandLine::Action::Capture;
  return "";
}
