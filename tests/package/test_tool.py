"""The tool as people run it: --help and --version, a one-line error (a
JSON object under --json) and exit code 2 for every bad argument or
profile; on the sample machine (Linux build: a profile's) the same results
in every layout: single commands, `all`, --json and --debug; `explain`,
whose digest is the signature's, on every profile (Linux) or the Wine
machine; and `capture`, whose profile gives the same answers."""
import glob
import hashlib
import json
import os

import support

HELP = """\
usage: velquor [--json] [--debug] [--machine PROFILE | --root DIR] [--] COMMAND

Shows what libVelquor finds out about this machine.

commands:
  name       the computer name
  serial     the first disk's serial and model number
  mac        the MAC address of the wired PCI adapter, else of the wireless one
  signature  the machine signature (MD5 of serial|MAC)
  report     the PC report, one line per item
  all        the five above
  explain    where the signature comes from: the disk and the strategy that
             read it, the MAC and its adapter, the text hashed, the digest
  capture    print the machine as a profile for --machine (Linux build only)
  help       this text

options:
  --json, -j         print one JSON object (format_version 2, see the README);
                     errors then come as {"error": ...} on standard error
  --debug            also show the messages the library wrote to the debugger
  --machine PROFILE  describe the machine of a JSON profile (Linux build only;
                     default: this machine)
  --root DIR         describe the Linux machine whose files lie below DIR
                     (a fixture tree; Linux build only)
  --version          the versions of the tool and of the library
  --help, -h         this text
  --                 the end of the options: what follows is the command

exit codes:
  0  success
  2  a bad argument or machine profile (one line on standard error says which)
  3  a library call returned an error
"""

RESULT_KEYS = ["computer_name", "disk_serial", "disk_model", "mac_address", "signature", "report"]
ALL_KEYS = RESULT_KEYS + ["report_fields", "format_version"]
DEBUG_KEYS = RESULT_KEYS + ["debug", "report_fields", "format_version"]
NO_SERIAL_MESSAGE = "\u65e0\u6cd5\u83b7\u53d6\u5230\u786c\u76d8\u5e8f\u5217\u53f7"  # 无法获取到硬盘序列号
NT_CHAIN_FAILS = ["ReadPhysicalDriveInNTWithZeroRights ret:0", "ReadPhysicalDriveInNTWithAdminRights ret:0",
                  "ReadIdeDriveAsScsiDriveInNT ret:0", "ReadPhysicalDriveInNTUsingSmart ret:0", NO_SERIAL_MESSAGE]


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


def json_text(value):
    """The tool's JSON layout: nlohmann-json's with an indent of two, which
    is Python's with the same indent; texts in UTF-8."""
    return json.dumps(value, indent=2, ensure_ascii=False) + "\n"


def versioned(pairs):
    """An object of the tool's: the pairs, then the format version."""
    return dict(list(pairs) + [("format_version", 2)])


def json_error(message):
    return json_text(versioned([("error", message)]))


SAMPLE_FIELDS = {
    "screen_width": 1920, "screen_height": 1080, "bits": 64, "os": "Microsoft Windows 10 Pro",
    "display_adapters": ["NVIDIA GeForce GTX 1660"], "disk_total_gb": 931.5, "disk_free_gb": 402.3,
    "disk_models": ["WDC WD10EZEX-08WN4A0"], "network_kind": "LAN",
    "network_adapter": "Intel(R) Ethernet Connection I219-V", "ssid": None,
}


def readme_text(source_dir):
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
        return f.read()


def check_readme(source_dir):
    """The README shows the tool's --help as it is."""
    support.expect("README.md shows the text of velquor --help", "```\n" + HELP + "```\n" in readme_text(source_dir))


def check_readme_samples(runner, tool, source_dir):
    """The README's outputs on the sample desktop are the tool's."""
    readme = readme_text(source_dir)
    for fence, args in (("```json\n", ["--json", "--debug", "all"]), ("```\n", ["explain"]), ("```\n", ["all"])):
        out = support.run_checked(runner, [tool] + args, "velquor " + " ".join(args))
        support.expect("README.md shows the output of velquor %s:\n%s" % (" ".join(args), out),
                       fence + out + "```\n" in readme)


def check_arguments(runner, tool, version):
    for args in (["--help"], ["-h"], ["help"], ["all", "--help"], ["--json", "help"], ["--", "help"]):
        check_run(runner, "velquor " + " ".join(args), [tool] + args, 0, HELP)
    check_run(runner, "velquor --version", [tool, "--version"], 0,
              "velquor %s\nlibVelquor %s\n" % (version, version))

    errors = [
        ([], "no command given (see velquor --help)"),
        (["--frob", "name"], "unknown option '--frob' (see velquor --help)"),
        (["-x", "name"], "unknown option '-x' (see velquor --help)"),
        (["frob"], "unknown command 'frob' (see velquor --help)"),
        ([""], "unknown command '' (see velquor --help)"),
        (["name", "mac"], "only one command at a time, got 'name' and 'mac'"),
        (["name", "--machine"], "--machine needs a profile file"),
        (["--machine=", "name"], "--machine needs a profile file"),
        (["--machine", "a.json", "--machine=b.json", "name"], "--machine given twice"),
        (["name", "--root"], "--root needs a folder"),
        (["--root=", "name"], "--root needs a folder"),
        (["--root", "a", "--root=b", "name"], "--root given twice"),
        (["--machine", "a.json", "--root", "b", "name"], "--machine and --root exclude each other"),
        (["--root=b", "--machine=a.json", "name"], "--machine and --root exclude each other"),
        # After "--" every word is a command.
        (["--", "-x"], "unknown command '-x' (see velquor --help)"),
        (["--", "--json"], "unknown command '--json' (see velquor --help)"),
        (["name", "--", "mac"], "only one command at a time, got 'name' and 'mac'"),
        (["--"], "no command given (see velquor --help)"),
    ]
    if runner.windows:
        errors.append((["--machine", "a.json", "name"],
                       "--machine is only available in the Linux build; on Windows the tool describes this machine"))
        errors.append((["--root", "a", "name"],
                       "--root is only available in the Linux build; on Windows the tool describes this machine"))
    for args, message in errors:
        check_run(runner, "velquor " + " ".join(args), [tool] + args, 2, "", "velquor: %s\n" % message)
        # Under --json (or -j, anywhere before "--") the same error as JSON.
        variants = [["--json"] + args]
        if "--" not in args and args[-1:] not in (["--machine"], ["--root"]):
            variants.append(args + ["-j"])
        for json_args in variants:
            check_run(runner, "velquor " + " ".join(json_args), [tool] + json_args, 2, "", json_error(message))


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
    not_json = profile("not-json.json", '{"system": \n')
    errors = [
        (["--machine", missing], missing + ": cannot be read"),
        (["--machine", work], work + ": is a folder, not a profile file"),
        (["--machine=" + unknown_key], unknown_key + ": system.computer_nam: unknown key"),
        (["--machine", wrong_type], wrong_type + ": system.computer_name: expected a string"),
        (["--machine", not_json],
         not_json + ": line 2, column 1: not valid JSON in system: the text ends before the document does"),
    ]
    for args, message in errors:
        check_run(runner, "velquor %s name" % " ".join(args), [tool] + args + ["name"], 2, "",
                  "velquor: %s\n" % message)
        check_run(runner, "velquor -j %s name" % " ".join(args), [tool, "-j"] + args + ["name"], 2, "",
                  json_error(message))
    for folder, message in ((missing, missing + ": not a folder"), (not_json, not_json + ": not a folder")):
        check_run(runner, "velquor --root %s name" % folder, [tool, "--root", folder, "name"], 2, "",
                  "velquor: %s\n" % message)

    # Another machine only on purpose: --machine or --root. The variables
    # that once chose one change nothing.
    other = profile("other.json", '{"system": {"computer_name": "OTHER-PC"}}\n')
    tree = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures", "linux",
                        "sata-desktop")
    check_run(runner, "velquor --machine other name", [tool, "--machine", other, "name"], 0, "OTHER-PC\n")
    check_run(runner, "velquor --root sata-desktop name", [tool, "--root", tree, "name"], 0, "VELQUOR-TOWER\n")
    live_name = support.run_checked(runner, [tool, "name"], "velquor name")
    for env in ({"VELQUOR_MACHINE": other}, {"VELQUOR_MACHINE": missing}, {"VELQUOR_LINUX_ROOT": tree}):
        check_run(runner, "%s velquor name" % env, [tool, "name"], 0, live_name, env=env)
    check_run(runner, "VELQUOR_MACHINE=missing velquor --machine other name", [tool, "--machine", other, "name"],
              0, "OTHER-PC\n", env={"VELQUOR_MACHINE": missing})

    # A machine with no disk and no network adapter: empty texts, exit 0,
    # and the signature of "|".
    results = support.tool_results(runner, tool, extra=["--machine", other])
    support.expect_equal("keys of --json all on a bare machine", list(results), ALL_KEYS)
    support.expect_equal("--json all on a bare machine",
                         [results[k] for k in RESULT_KEYS[:5]],
                         ["OTHER-PC", "", "", "", hashlib.md5(b"|").hexdigest()])
    check_disk_message(runner, tool, ["--machine", other])

    # The modeled machine's ANSI code page is Windows-1252: a caption that
    # WMI gives in UTF-16 comes out of the library in 1252 bytes (a
    # character the code page lacks as "?"), and in the JSON as the text.
    caption = profile("caption.json", json.dumps({"desktop": {"wmi": {"classes": {
        "Win32_OperatingSystem": [{"Caption": "Windows 10 Famille \u00e9dition \u20ac \u03a9"}],
        "Win32_DiskDrive": []}}}}))
    lines = ["Screen resolution: 1024*768", "64 bits", "Windows 10 Famille \u00e9dition \u20ac ?",
             "Hard disk, total space:0.0GB, free space:0.0GB", ""]
    fields = {"screen_width": 1024, "screen_height": 768, "bits": 64, "os": lines[2], "display_adapters": [],
              "disk_total_gb": 0.0, "disk_free_gb": 0.0, "disk_models": [], "network_kind": None,
              "network_adapter": None, "ssid": None}
    check_run(runner, "velquor --json report on a 1252 caption", [tool, "--json", "--machine", caption, "report"], 0,
              json_text(versioned([("report", lines), ("report_fields", fields)])))


def check_disk_message(runner, tool, machine):
    """The disk chain's message of code page 936 comes out as its text."""
    check_run(runner, "velquor --json --debug serial on a machine without a disk serial",
              [tool, "--json", "--debug"] + machine + ["serial"], 0,
              json_text(versioned([("disk_serial", ""), ("disk_model", ""), ("debug", NT_CHAIN_FAILS)])))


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

    check_run(runner, "velquor --json all", [tool, "--json", "all"], 0, json_text(results), steady=True)
    check_run(runner, "velquor -j all", [tool, "-j", "all"], 0, json_text(results), steady=True)
    check_run(runner, "velquor all", [tool, "all"], 0, support.all_layout(results), steady=True)
    check_run(runner, "velquor name", [tool, "name"], 0, name + "\n")
    check_run(runner, "velquor -- name", [tool, "--", "name"], 0, name + "\n")
    check_run(runner, "velquor --json name", [tool, "--json", "name"], 0,
              '{\n  "computer_name": "%s",\n  "format_version": 2\n}\n' % name)
    check_run(runner, "velquor serial", [tool, "serial"], 0,
              "serial: %s\nmodel: %s\n" % (results["disk_serial"], results["disk_model"]))
    check_run(runner, "velquor --json serial", [tool, "--json", "serial"], 0,
              json_text(versioned([("disk_serial", results["disk_serial"]), ("disk_model", results["disk_model"])])))
    check_run(runner, "velquor mac", [tool, "mac"], 0, results["mac_address"] + "\n")
    check_run(runner, "velquor signature", [tool, "signature"], 0, results["signature"] + "\n")
    check_run(runner, "velquor report", [tool, "report"], 0, "".join(l + "\n" for l in results["report"]),
              steady=True)
    check_run(runner, "velquor report --json", [tool, "report", "--json"], 0,
              json_text(versioned([("report", results["report"]), ("report_fields", results["report_fields"])])),
              steady=True)
    if sample:
        support.expect_equal("report_fields of the sample desktop", results["report_fields"], SAMPLE_FIELDS)
    if results["disk_serial"] == "":
        check_disk_message(runner, tool, [])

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
    support.expect_equal("keys of --json --debug all", list(debug), DEBUG_KEYS)
    check_run(runner, "velquor --debug all", [tool, "--debug", "all"], 0,
              support.all_layout(results) + "".join("debug: %s\n" % plain_debug(m) for m in debug["debug"]),
              steady=True)


def plain_debug(message):
    """A debugger message as the plain layout shows it: its bytes as the
    library wrote them (code page 936 for the disk message, else 1252)."""
    data = message.encode("gbk" if message == NO_SERIAL_MESSAGE else "cp1252")
    return support.tool_text(data).rstrip("\n")


SAMPLE_EXPLAIN = """\
disk serial: DWW-AC1V3254768
disk model: WDC WD10EZEX-08WN4A0
disk strategy: ReadPhysicalDriveInNTWithZeroRights
primary MAC: 00-1A-2B-3C-4D-5E
fallback ran: no
MAC hashed: 00-1A-2B-3C-4D-5E
MAC adapter name: {3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}
MAC adapter description: Intel(R) Ethernet Connection I219-V
hashed text: DWW-AC1V3254768|00-1A-2B-3C-4D-5E
signature: 4e3280a14f6bebfc2ca330269f53a281
"""

# The fallback's choice: no PCI adapter gives a MAC, so the walk over all
# adapters ends on the last address it wrote.
WIRELESS_LAPTOP_EXPLAIN = {
    "disk_serial": "", "disk_model": "", "disk_strategy": None, "disk_messages": NT_CHAIN_FAILS,
    "primary_mac": "", "fallback_ran": True, "mac_address": "00-1A-2B-3C-4D-5E",
    "mac_adapter": {"name": "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}",
                    "description": "Intel(R) Ethernet Connection I219-V"},
    "hashed_text": "|00-1A-2B-3C-4D-5E", "signature": hashlib.md5(b"|00-1A-2B-3C-4D-5E").hexdigest(),
}


def explain_layout(e):
    """The plain layout of `velquor explain` for its JSON explanation."""
    lines = ["disk serial: " + e["disk_serial"], "disk model: " + e["disk_model"],
             "disk strategy: " + (e["disk_strategy"] or "none"), "primary MAC: " + e["primary_mac"],
             "fallback ran: " + ("yes" if e["fallback_ran"] else "no"), "MAC hashed: " + e["mac_address"]]
    if e["mac_adapter"]:
        lines += ["MAC adapter name: " + e["mac_adapter"]["name"],
                  "MAC adapter description: " + e["mac_adapter"]["description"]]
    else:
        lines.append("MAC adapter: none")
    lines += ["hashed text: " + e["hashed_text"], "signature: " + e["signature"]]
    return "".join(line + "\n" for line in lines)


def check_explain(runner, tool, profile=None):
    """explain's digest is HD_Velquor's (the signature command's), and each
    part of the explanation is what the other commands and the machine say."""
    machine = ["--machine", profile] if profile else []
    where = " on " + os.path.basename(profile) if profile else ""
    code, out, err = runner.run([tool, "--json"] + machine + ["explain"])
    support.expect_equal("velquor --json explain%s: exit code" % where, (code, err), (0, ""))
    document = json.loads(out)
    support.expect_equal("velquor --json explain%s: keys" % where, list(document), ["explanation", "format_version"])
    e = document["explanation"]
    signature = support.run_checked(runner, [tool] + machine + ["signature"], "velquor signature").rstrip("\n")
    mac = support.run_checked(runner, [tool] + machine + ["mac"], "velquor mac").rstrip("\n")
    disk = json.loads(support.run_checked(runner, [tool, "--json"] + machine + ["serial"], "velquor --json serial"))

    support.expect_equal("explain%s: digest and HD_Velquor's" % where, e["signature"], signature)
    support.expect_equal("explain%s: the digest of the hashed text" % where,
                         hashlib.md5(e["hashed_text"].encode("cp1252")).hexdigest(), signature)
    support.expect_equal("explain%s: hashed text" % where, e["hashed_text"], e["disk_serial"] + "|" + e["mac_address"])
    support.expect_equal("explain%s: disk" % where, [e["disk_serial"], e["disk_model"]],
                         [disk["disk_serial"], disk["disk_model"]])
    support.expect_equal("explain%s: primary MAC" % where, e["primary_mac"], mac)
    support.expect_equal("explain%s: fallback" % where, e["fallback_ran"], mac in ("", "00-00-00-00-00-00"))
    if not e["fallback_ran"]:
        support.expect_equal("explain%s: MAC hashed without the fallback" % where, e["mac_address"], mac)
    found = [m for m in e["disk_messages"] if m.endswith(" ret:1")]
    support.expect_equal("explain%s: the strategy is the one whose line says ret:1" % where,
                         e["disk_strategy"], found[0][:-len(" ret:1")] if found else None)
    if profile:
        with open(profile, encoding="utf-8") as f:
            adapters = json.load(f).get("network", {}).get("adapters", [])
        named = [a for a in adapters if e["mac_adapter"] and a["name"] == e["mac_adapter"]["name"]]
        if e["mac_adapter"]:
            support.expect("explain%s: the adapter %r is in the profile" % (where, e["mac_adapter"]), len(named) == 1)
            support.expect_equal("explain%s: the adapter's description and address" % where,
                                 [e["mac_adapter"]["description"], e["mac_address"]],
                                 [named[0].get("description", ""),
                                  "-".join(named[0].get("address", "").replace(":", " ").replace("-", " ").split())
                                  .upper()] if named else [])
        else:
            support.expect("explain%s: no adapter, so no MAC or the primary's zeros" % where,
                           e["mac_address"] in ("", "00-00-00-00-00-00"))
    check_run(runner, "velquor explain" + where, [tool] + machine + ["explain"], 0, explain_layout(e))
    return e


def check_capture(runner, tool, source_dir, work):
    """velquor capture writes the machine as a profile that gives the same
    answers: for a fixture tree (--root), and for a profile."""
    tree = os.path.join(source_dir, "tests", "fixtures", "linux", "nvme-laptop")
    sources = [("the nvme-laptop tree", {}, ["--root", tree]),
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
        check_explain(runner, args.tool)
    else:
        found = sorted(glob.glob(os.path.join(args.source_dir, "profiles", "*.json")) +
                       glob.glob(os.path.join(args.source_dir, "profiles", "fixtures", "*.json")))
        explained = {os.path.basename(p): check_explain(runner, args.tool, p) for p in found}
        support.expect_equal("explain on the wireless laptop", explained.get("report-wireless-laptop.json"),
                             WIRELESS_LAPTOP_EXPLAIN)
        sample = support.sample_profile(args.source_dir)
        on_sample = support.Runner(machine=sample)
        check_run(on_sample, "velquor explain", [args.tool, "explain"], 0, SAMPLE_EXPLAIN)
        check_readme_samples(on_sample, args.tool, args.source_dir)
        check_run(on_sample, "velquor --json --debug explain", [args.tool, "--json", "--debug", "explain"], 0,
                  json_text(versioned([("debug", ["ReadPhysicalDriveInNTWithZeroRights ret:1"]),
                                       ("explanation", explained["sample-desktop.json"])])))
        check_profiles(runner, args.tool, args.work_dir)
        check_machine(on_sample, args.tool, sample)
        check_run(runner, "velquor --machine sample name", [args.tool, "--machine", sample, "name"], 0,
                  support.profile_computer_name(sample) + "\n")
        check_capture(runner, args.tool, args.source_dir, args.work_dir)
    support.finish("tool")


if __name__ == "__main__":
    main()
