"""The round trip of a Windows capture: velquor.exe capture under Wine, in
each of the network registry's phases (no keys, then the connection and
class keys written into the prefix for Wine's own adapters), replayed by the
Linux tool with --machine. Every answer (--json --debug all, --json explain)
is byte for byte the DLL's under Wine, free space aside; a redacted capture
replays to the same choices. Skipped when the Linux build is missing."""
import json
import os
import subprocess
import sys
import tempfile

import support

NETWORK_KEY = r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Network\{4D36E972-E325-11CE-BFC1-08002BE10318}"
CLASS_KEY = r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002BE10318}"
PCI = r"PCI\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02\3&61AAA01&0&18"
ROOT = r"ROOT\NET\0000"
SKIPPED = 77


def wine(args, missing_dlls=None):
    """A Windows program under Wine: its exit code and standard output
    (CR LF made LF). Output goes through a file, as in scripts/wine-run.sh;
    `missing_dlls` ("wlanapi") are libraries the system does not have."""
    env = dict(os.environ)
    if missing_dlls:
        overrides = env.get("WINEDLLOVERRIDES", "")
        env["WINEDLLOVERRIDES"] = (overrides + ";" if overrides else "") + missing_dlls + "=d"
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(["wine"] + args, stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=env).returncode
        out.seek(0)
        text = support.tool_text(out.read().replace(b"\r\n", b"\n"))
    return code, text


def native(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return done.returncode, support.tool_text(done.stdout) + support.tool_text(done.stderr)


def reg_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def phase_keys(adapters, connection, instances):
    """A .reg file: a connection key per adapter (connection(i, n) gives
    (PnpInstanceID, MediaSubType or None)) and the class key's instances
    (a list of (subkey, NetCfgInstanceId or None, Characteristics))."""
    lines = ["REGEDIT4", ""]
    for i, a in enumerate(adapters):
        pnp, subtype = connection(i, len(adapters))
        lines.append("[%s\\%s\\Connection]" % (NETWORK_KEY, a["name"]))
        lines.append('"PnpInstanceID"=%s' % reg_text(pnp))
        if subtype is not None:
            lines.append('"MediaSubType"=dword:%08x' % subtype)
        lines.append("")
    for subkey, instance, characteristics in instances:
        lines.append("[%s\\%s]" % (CLASS_KEY, subkey))
        if instance is not None:
            lines.append('"NetCfgInstanceId"=%s' % reg_text(instance))
            lines.append('"Characteristics"=dword:%08x' % characteristics)
        lines.append("")
    return "\n".join(lines) + "\n"


def check_replay(args, what, number, missing_dlls=None):
    """Captures the Wine machine, replays the capture natively and compares
    each answer with the DLL's; returns the capture."""
    tool = args.tool
    code, captured = wine([tool, "capture"], missing_dlls)
    support.expect_equal("%s: capture's exit code" % what, code, 0)
    path = os.path.join(args.work_dir, "capture-%s.json" % number)
    with open(path, "w", encoding="utf-8") as f:
        f.write(captured)
    runner = support.Runner(wine=args.wine)
    for command in (["--json", "--debug", "all"], ["--json", "explain"], ["all"]):
        dll = wine([tool] + command, missing_dlls)
        replay = native([args.linux_tool, "--machine", path] + command)
        support.expect_equal("%s: velquor %s, replayed" % (what, " ".join(command)),
                             (replay[0], support.steady(replay[1], runner)),
                             (dll[0], support.steady(dll[1], runner)))
    return path, captured


def phases(adapters):
    n = len(adapters)
    second = adapters[min(1, n - 1)]["name"] if n else ""
    first = adapters[0]["name"] if n else ""
    return [
        ("no network keys", None),
        ("the last adapter wired, those before it wireless",
         phase_keys(adapters, lambda i, n: (PCI, 1 if i + 1 == n else 2), [])),
        ("every adapter wireless", phase_keys(adapters, lambda i, n: (PCI, 2), [])),
        ("no subtype: the list's type decides", phase_keys(adapters, lambda i, n: (PCI, None), [])),
        ("subtype 0: the fallback over the class key, adapter #2 physical",
         phase_keys(adapters, lambda i, n: (PCI, 0) if i == 0 else (ROOT, 0),
                    [("0000", first, 0x0), ("0001", second, 0x84), ("Properties", None, 0)])),
        ("off the PCI bus: the fallback stops at the first physical adapter",
         phase_keys(adapters, lambda i, n: (ROOT, 1), [("0000", second, 0x4), ("0001", first, 0x1)])),
    ]


def remove_keys():
    for key in (NETWORK_KEY, CLASS_KEY):
        wine(["reg", "delete", key, "/f"])


def choices(explanation, profile):
    """What the library chose: the disk strategy, whether the fallback ran
    and the adapter's place in the list."""
    e = explanation["explanation"]
    names = [a["name"] for a in profile["network"]["adapters"]]
    adapter = names.index(e["mac_adapter"]["name"]) if e["mac_adapter"] else None
    return {"disk_strategy": e["disk_strategy"], "fallback_ran": e["fallback_ran"], "adapter": adapter,
            "disk_serial_length": len(e["disk_serial"]), "mac_length": len(e["mac_address"])}


def main():
    args = support.arguments(("--tool", "velquor.exe"), ("--linux-tool", "the Linux build's velquor"))
    if not os.path.exists(args.linux_tool):
        print("skipped: no Linux build at %s (scripts/test-all.sh builds it first)" % args.linux_tool)
        sys.exit(SKIPPED)
    os.makedirs(args.work_dir, exist_ok=True)
    tool = args.tool
    code, first = wine([tool, "capture"])
    support.expect_equal("velquor.exe capture: exit code", code, 0)
    profile = json.loads(first)
    if profile["registry"]["HKEY_LOCAL_MACHINE"] != {}:
        print("the Wine prefix has network keys already; a test that wrote them did not remove them")
        sys.exit(1)
    adapters = profile["network"]["adapters"]
    print("Wine lists %d adapter(s)" % len(adapters))
    try:
        for number, (what, keys) in enumerate(phases(adapters)):
            remove_keys()
            if keys is not None:
                reg = os.path.join(args.work_dir, "phase-%d.reg" % number)
                with open(reg, "w", encoding="ascii") as f:
                    f.write(keys)
                code, out = wine(["reg", "import", "Z:" + reg.replace("/", "\\")])
                support.expect_equal("%s: reg import" % what, code, 0)
            path, captured = check_replay(args, what, number)
            # The redaction of the same capture makes the same choices.
            code, redacted = wine([tool, "capture", "--redact"])
            redacted_path = os.path.join(args.work_dir, "redacted-%d.json" % number)
            with open(redacted_path, "w", encoding="utf-8") as f:
                f.write(redacted)
            plain = json.loads(native([args.linux_tool, "--machine", path, "--json", "explain"])[1])
            hidden = json.loads(native([args.linux_tool, "--machine", redacted_path, "--json", "explain"])[1])
            support.expect_equal("%s: the redacted capture's choices" % what,
                                 choices(hidden, json.loads(redacted)), choices(plain, json.loads(captured)))
            print("%s: replayed" % what)
        # A system without the WLAN client library (Windows Server without
        # its Wireless LAN Service), with the last phase's keys.
        path, captured = check_replay(args, "without wlanapi.dll", "no-wlan", "wlanapi")
        support.expect_equal("without wlanapi.dll: the capture says so",
                             json.loads(captured)["desktop"]["wlan"], {"library_present": False})
    finally:
        remove_keys()
    support.finish("capture round trip")


if __name__ == "__main__":
    main()
