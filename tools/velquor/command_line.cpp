#include "command_line.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

const char* const kUsage =
    "usage: velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--redact] [--] COMMAND\n"
    "       velquor [--json] diff PROFILE_A PROFILE_B\n"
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
    "  capture    print the machine as a profile for --machine\n"
    "  diff A B   which facts of two profiles differ, which answers change and\n"
    "             why (Linux build only)\n"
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
    "  --redact           capture: serials, MACs, names, SSIDs and descriptions\n"
    "                     become pseudonyms of the same shape (see the README)\n"
    "  --redact-key TEXT  capture --redact: the same TEXT gives the same pseudonyms\n"
    "                     in every capture (default: new ones every time)\n"
    "  --version          the versions of the tool and of the library\n"
    "  --help, -h         this text\n"
    "  --                 the end of the options: what follows is the command\n"
    "\n"
    "exit codes:\n"
    "  0  success\n"
    "  2  a bad argument or machine profile (one line on standard error says which)\n"
    "  3  a library call returned an error\n";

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
  else if (command == "diff") out.action = CommandLine::Action::Diff;
  else return false;
  return true;
}

bool IsJsonOption(const char* arg) { return std::strcmp(arg, "--json") == 0 || std::strcmp(arg, "-j") == 0; }

// The words that are not options, in order: the command and, for diff,
// its two machines.
std::string TakeWords(const std::vector<std::string>& words, CommandLine& out) {
  if (words.empty()) return "no command given (see velquor --help)";
  const std::string& command = words[0];
  if (!ProbesFor(command, out)) return "unknown command '" + command + "' (see velquor --help)";
  out.command = command;
  size_t operands = 0;
  if (out.action == CommandLine::Action::Diff) {
    operands = 2;
    if (words.size() < 3) return "diff needs two profiles: velquor diff PROFILE_A PROFILE_B";
    out.diff_a = words[1];
    out.diff_b = words[2];
  }
  if (words.size() > operands + 1) {
    return "only one command at a time, got '" + command + "' and '" + words[operands + 1] + "'";
  }
  if (out.action == CommandLine::Action::Diff && (out.machine || out.root)) {
    return std::string("diff takes its two machines as its operands, not ") + (out.machine ? "--machine" : "--root");
  }
  if ((out.redact || out.redact_key) && out.action != CommandLine::Action::Capture) {
    return std::string(out.redact ? "--redact" : "--redact-key") + " goes with capture only";
  }
  if (out.redact_key && !out.redact) return "--redact-key needs --redact";
  if (out.redact_key && out.redact_key->empty()) return "--redact-key needs a text";
  return "";
}

}  // namespace

const char* UsageText() { return kUsage; }

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
  out = CommandLine{};
  // An error is written the way the output would have been: look for
  // --json among the options first. CLI11 would take the word after an
  // empty "--machine=" for its value: that is refused here.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (IsJsonOption(argv[i])) out.json = true;
  }
  bool empty_machine = false, empty_root = false, empty_key = false;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--machine=") == 0) empty_machine = true;
    if (std::strcmp(argv[i], "--root=") == 0) empty_root = true;
    if (std::strcmp(argv[i], "--redact-key=") == 0) empty_key = true;
  }

  CLI::App app("Shows what libVelquor finds out about this machine.", "velquor");
  app.set_help_flag();  // --help is a flag of ours, with our text
  app.allow_extras();   // unknown options are named in our words below
  bool help = false, version = false, json = false, debug = false, redact = false;
  std::vector<std::string> machines, roots, redact_keys, words;
  app.add_flag("--help,-h", help);
  app.add_flag("--version", version);
  app.add_flag("--json,-j", json);
  app.add_flag("--debug", debug);
  app.add_flag("--redact", redact);
  app.add_option("--machine", machines)
      ->type_size(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--root", roots)
      ->type_size(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--redact-key", redact_keys)
      ->type_size(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("words", words);

  std::vector<std::string> arguments;
  for (int i = argc - 1; i >= 1; --i) arguments.emplace_back(argv[i]);
  std::string missing_value;
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError&) {
    // Only an option without its value gets here: the last word.
    const char* last = argv[argc - 1];
    missing_value = std::strcmp(last, "--redact-key") == 0 ? "--redact-key needs a text"
                    : std::strcmp(last, "--root") == 0     ? "--root needs a folder"
                                                           : "--machine needs a profile file";
  }
  out.debug = debug;
  const bool help_word = std::find(words.begin(), words.end(), "help") != words.end();
  if (help || help_word) {
    out.action = CommandLine::Action::Help;
    return "";
  }
  if (version) {
    out.action = CommandLine::Action::Version;
    return "";
  }
  for (const std::string& extra : app.remaining()) {
    if (extra != "--") return "unknown option '" + extra + "' (see velquor --help)";
  }
  if (!missing_value.empty()) return missing_value;
  if (empty_machine) return "--machine needs a profile file";
  if (empty_root) return "--root needs a folder";
  if (empty_key) return "--redact-key needs a text";
  // --machine and --root each name one machine, so only one of them, once.
  if (machines.size() > 1) return "--machine given twice";
  if (roots.size() > 1) return "--root given twice";
  if (!machines.empty() && !roots.empty()) return "--machine and --root exclude each other";
  if (machines.size() == 1) {
    if (machines[0].empty()) return "--machine needs a profile file";
    out.machine = machines[0];
  }
  if (roots.size() == 1) {
    if (roots[0].empty()) return "--root needs a folder";
    out.root = roots[0];
  }
  if (redact_keys.size() > 1) return "--redact-key given twice";
  if (redact_keys.size() == 1) out.redact_key = redact_keys[0];
  out.redact = redact;
  return TakeWords(words, out);
}
