"""The tool as people run it: --help and --version, a one-line error and
exit code 2 for every bad argument or profile, and on the sample machine
(Linux build: a profile's) the same results in every layout: single commands, `all`,
--json and --debug."""
import hashlib
import json
import os

import support

HELP = """\
usage: velquor [--json] [--debug] [--machine PROFILE] COMMAND

Shows what libVelquor finds out about this machine.

commands:
  name       the computer name
  serial     the first disk's serial and model number
  mac        the MAC address of the wired PCI adapter, else of the wireless one
  signature  the machine signature (MD5 of serial|MAC)
  report     the PC report, one line per item
  all        everything above
  capture    print the machine as a profile for --machine (Linux build only)
  help       this text

options:
  --json             print one JSON object; its keys, in this order:
                     computer_name, disk_serial, disk_model, mac_address,
                     signature, report (a list of lines), debug (with --debug)
  --debug            also show the messages the library wrote to the debugger
  --machine PROFILE  describe the machine of a JSON profile (Linux build only;
                     default: $VELQUOR_MACHINE, else this machine)
  --version          the version of the tool and library
  --help, -h         this text

exit codes:
  0  success
  2  a bad argument or machine profile (one line on standard error says which)
  3  a library call returned an error
"""

ALL_KEYS = ["computer_name", "disk_serial", "disk_model", "mac_address", "signature", "report"]


def check_run(runner, what, command, code, out, err="", env=None, steady=False):
    """Exit code and output exactly (with `steady`, but for the free disk
    space under Wine). Under Wine standard error comes inside standard
    output."""
    actual_code, actual_out, actual_err = runner.run(command, env=env)
    if runner.windows:
        out, err = out + err, ""
    if steady:
        actual_out, out = support.steady(actual_out, runner), support.steady(out, runner)
    support.expect_equal(what + ": exit code", actual_code, code)
    support.expect_equal(what + ": output", actual_out, out)
    support.expect_equal(what + ": error output", actual_err, err)
    return actual_out


def json_text(pairs):
    """The tool's JSON layout: one key a line, lists on one line."""
    if not pairs:
        return "{}\n"
    lines = ["  %s: %s" % (json.dumps(k), json.dumps(v, ensure_ascii=False)) for k, v in pairs]
    return "{\n" + ",\n".join(lines) + "\n}\n"


def check_readme(source_dir):
    """The README shows the tool's --help as it is."""
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    support.expect("README.md shows the text of velquor --help", "```\n" + HELP + "```\n" in readme)


def check_arguments(runner, tool, version):
    for args in (["--help"], ["-h"], ["help"], ["all", "--help"], ["--json", "help"]):
        check_run(runner, "velquor " + " ".join(args), [tool] + args, 0, HELP)
    check_run(runner, "velquor --version", [tool, "--version"], 0, "velquor %s\n" % version)

    errors = [
        ([], "no command given (see velquor --help)"),
        (["--json"], "no command given (see velquor --help)"),
        (["--frob", "name"], "unknown option '--frob' (see velquor --help)"),
        (["-x", "name"], "unknown option '-x' (see velquor --help)"),
        (["frob"], "unknown command 'frob' (see velquor --help)"),
        ([""], "unknown command '' (see velquor --help)"),
        (["name", "mac"], "only one command at a time, got 'name' and 'mac'"),
        (["name", "--machine"], "--machine needs a profile file"),
        (["--machine=", "name"], "--machine needs a profile file"),
        (["--machine", "a.json", "--machine=b.json", "name"], "--machine given twice"),
    ]
    if runner.windows:
        errors.append((["--machine", "a.json", "name"],
                       "--machine is only available in the Linux build; on Windows the tool describes this machine"))
    for args, message in errors:
        check_run(runner, "velquor " + " ".join(args), [tool] + args, 2, "", "velquor: %s\n" % message)


def check_profiles(runner, tool, work):
    os.makedirs(work, exist_ok=True)

    def profile(name, text):
        path = os.path.join(work, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    missing = os.path.join(work, "missing.json")
    unknown_key = profile("unknown-key.json", '{"system": {"computer_nam": "PC01"}}\n')
    wrong_type = profile("wrong-type.json", '{"system": {"computer_name": 7}}\n')
    errors = [
        (["--machine", missing], missing + ": cannot be read"),
        (["--machine", work], work + ": is a folder, not a profile file"),
        (["--machine=" + unknown_key], unknown_key + ": system.computer_nam: unknown key"),
    ]
    for args, message in errors:
        check_run(runner, "velquor %s name" % " ".join(args), [tool] + args + ["name"], 2, "",
                  "velquor: %s\n" % message)
    check_run(runner, "VELQUOR_MACHINE=missing velquor name", [tool, "name"], 2, "",
              "velquor: %s: cannot be read (from VELQUOR_MACHINE)\n" % missing, env={"VELQUOR_MACHINE": missing})

    # Messages of the JSON parser and of a wrong type: one line that names
    # the file (and the key).
    not_json = profile("not-json.json", '{"system": \n')
    for path, key in ((not_json, ": not valid JSON: "), (wrong_type, ": system.computer_name: ")):
        code, out, err = runner.run([tool, "--machine", path, "name"])
        support.expect_equal("velquor --machine %s name: exit code" % path, code, 2)
        support.expect_equal("velquor --machine %s name: output" % path, out, "")
        support.expect("velquor --machine %s name: one line naming file and key, got %r" % (path, err),
                       err.startswith("velquor: " + path + key) and err.endswith("\n") and err.count("\n") == 1)

    # Another machine: --machine and VELQUOR_MACHINE; --machine wins.
    other = profile("other.json", '{"system": {"computer_name": "OTHER-PC"}}\n')
    check_run(runner, "velquor --machine other name", [tool, "--machine", other, "name"], 0, "OTHER-PC\n")
    check_run(runner, "VELQUOR_MACHINE=other velquor name", [tool, "name"], 0, "OTHER-PC\n",
              env={"VELQUOR_MACHINE": other})
    check_run(runner, "VELQUOR_MACHINE=missing velquor --machine other name", [tool, "--machine", other, "name"],
              0, "OTHER-PC\n", env={"VELQUOR_MACHINE": missing})

    # A machine with no disk and no network adapter: empty texts, exit 0,
    # and the signature of "|".
    results = support.tool_results(runner, tool, extra=["--machine", other])
    support.expect_equal("keys of --json all on a bare machine", list(results), ALL_KEYS)
    support.expect_equal("--json all on a bare machine",
                         [results[k] for k in ALL_KEYS[:5]],
                         ["OTHER-PC", "", "", "", hashlib.md5(b"|").hexdigest()])


def adapter_macs(profile_path):
    with open(profile_path, encoding="utf-8") as f:
        adapters = json.load(f).get("network", {}).get("adapters", [])
    return ["-".join(adapter["address"].split()).upper() for adapter in adapters if "address" in adapter]


def check_machine(runner, tool, sample=None):
    """The same results in every layout. With the sample profile (Linux),
    also the computer name it gives and the signature's input."""
    results = support.tool_results(runner, tool)
    support.expect_equal("keys of --json all", list(results), ALL_KEYS)
    name = results["computer_name"]
    if sample:
        support.expect_equal("--json all: computer name", name, support.profile_computer_name(sample))
    support.expect("--json all: a computer name", name != "")

    pairs = [(k, results[k]) for k in ALL_KEYS]
    check_run(runner, "velquor --json all", [tool, "--json", "all"], 0, json_text(pairs), steady=True)
    check_run(runner, "velquor all", [tool, "all"], 0, support.all_layout(results), steady=True)
    check_run(runner, "velquor name", [tool, "name"], 0, name + "\n")
    check_run(runner, "velquor --json name", [tool, "--json", "name"], 0, '{\n  "computer_name": "%s"\n}\n' % name)
    check_run(runner, "velquor serial", [tool, "serial"], 0,
              "serial: %s\nmodel: %s\n" % (results["disk_serial"], results["disk_model"]))
    check_run(runner, "velquor --json serial", [tool, "--json", "serial"], 0,
              json_text([("disk_serial", results["disk_serial"]), ("disk_model", results["disk_model"])]))
    check_run(runner, "velquor mac", [tool, "mac"], 0, results["mac_address"] + "\n")
    check_run(runner, "velquor signature", [tool, "signature"], 0, results["signature"] + "\n")
    check_run(runner, "velquor report", [tool, "report"], 0, "".join(l + "\n" for l in results["report"]),
              steady=True)
    check_run(runner, "velquor report --json", [tool, "report", "--json"], 0,
              json_text([("report", results["report"])]), steady=True)

    # The signature is the digest of serial|MAC: the primary MAC when the
    # mac command finds one, else the fallback's choice among the adapters.
    if results["mac_address"]:
        macs = [results["mac_address"]]
    elif sample:
        macs = [""] + adapter_macs(sample)
    else:
        macs = []
    if macs:
        digests = [hashlib.md5(("%s|%s" % (results["disk_serial"], m)).encode()).hexdigest() for m in macs]
        support.expect("signature %r is the MD5 of serial|MAC for one of %r" % (results["signature"], macs),
                       results["signature"] in digests)

    # --debug: the same messages as plain lines and as the last JSON key.
    debug = support.tool_results(runner, tool, extra=["--debug"])
    support.expect_equal("keys of --json --debug all", list(debug), ALL_KEYS + ["debug"])
    check_run(runner, "velquor --debug all", [tool, "--debug", "all"], 0,
              support.all_layout(results) + "".join("debug: %s\n" % m.rstrip("\n") for m in debug["debug"]),
              steady=True)


def check_capture(runner, tool, source_dir, work):
    """velquor capture writes the machine as a profile that gives the same
    answers: for a fixture tree below VELQUOR_LINUX_ROOT, and for a profile."""
    tree = os.path.join(source_dir, "tests", "fixtures", "linux", "nvme-laptop")
    sources = [("the nvme-laptop tree", {"VELQUOR_LINUX_ROOT": tree}, []),
               ("the sample profile", {}, ["--machine", support.sample_profile(source_dir)])]
    for i, (what, env, machine) in enumerate(sources):
        code, profile, err = runner.run([tool] + machine + ["capture"], env=env)
        support.expect_equal("velquor capture of %s: exit code and errors" % what, (code, err), (0, ""))
        path = os.path.join(work, "capture-%d.json" % i)
        with open(path, "w", encoding="utf-8") as f:
            f.write(profile)
        expected = support.run_checked(runner, [tool] + machine + ["--json", "--debug", "all"], what, env=env)
        check_run(runner, "velquor --machine <capture of %s> --json --debug all" % what,
                  [tool, "--machine", path, "--json", "--debug", "all"], 0, expected)


def main():
    args = support.arguments(("--tool", "the velquor program"), ("--version", "the project's version"))
    runner = support.Runner(args.wine)
    check_readme(args.source_dir)
    check_arguments(runner, args.tool, args.version)
    if runner.windows:
        check_machine(runner, args.tool)
    else:
        check_profiles(runner, args.tool, args.work_dir)
        sample = support.sample_profile(args.source_dir)
        check_machine(support.Runner(machine=sample), args.tool, sample)
        check_run(runner, "velquor --machine sample name", [args.tool, "--machine", sample, "name"], 0,
                  support.profile_computer_name(sample) + "\n")
        check_capture(runner, args.tool, args.source_dir, args.work_dir)
    support.finish("tool")


if __name__ == "__main__":
    main()
