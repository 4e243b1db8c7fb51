"""velquor capture --redact on every profile and every Linux fixture tree:
the capture replays to the machine's own answers; its redaction replays to
answers of the same shape that make the same choices (the disk strategy,
the fallback, the adapter's place in the list, the report's lines and
network kind), and holds none of the identifying texts. The same
--redact-key gives the same redaction; without one each run differs."""
import glob
import json
import os

import support

IDENTIFYING = ("computer_name", "disk_serial", "mac_address")


def machines(source_dir):
    """(what, environment, arguments) of each machine."""
    found = sorted(glob.glob(os.path.join(source_dir, "profiles", "*.json")) +
                   glob.glob(os.path.join(source_dir, "profiles", "fixtures", "*.json")))
    out = [(os.path.relpath(p, source_dir), {}, ["--machine", p]) for p in found]
    for tree in sorted(glob.glob(os.path.join(source_dir, "tests", "fixtures", "linux", "*"))):
        if os.path.isdir(tree):
            out.append((os.path.relpath(tree, source_dir), {}, ["--root", tree]))
    return out


def json_of(runner, command, what, env=None):
    return json.loads(support.run_checked(runner, command, what, env=env))


def choices(explanation, profile):
    e = explanation["explanation"]
    names = [a["name"] for a in profile["network"]["adapters"]]
    return {
        "disk strategy": e["disk_strategy"],
        "disk messages": e["disk_messages"],
        "fallback ran": e["fallback_ran"],
        "adapter": names.index(e["mac_adapter"]["name"]) if e["mac_adapter"] else None,
        "primary MAC found": e["primary_mac"] not in ("", "00-00-00-00-00-00"),
    }


def shape(results):
    """Lengths of the answers, the report's line lengths, and the report's
    fields that redaction keeps."""
    fields = dict(results["report_fields"])
    for name in ("os", "display_adapters", "network_adapter", "ssid"):
        value = fields.pop(name)
        fields[name + " length"] = None if value is None else (
            [len(v) for v in value] if isinstance(value, list) else len(value))
    return {"lengths": {k: len(results[k]) for k in ("computer_name", "disk_serial", "disk_model", "mac_address",
                                                      "signature")},
            "report lines": [len(line) for line in results["report"]], "fields": fields,
            "model": results["disk_model"], "debug": results["debug"]}


def write(work, name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def main():
    args = support.arguments(("--tool", "the velquor program"))
    runner = support.Runner()
    tool = args.tool
    os.makedirs(args.work_dir, exist_ok=True)
    for number, (what, env, machine) in enumerate(machines(args.source_dir)):
        captured = support.run_checked(runner, [tool] + machine + ["capture"], what + ": capture", env=env)
        redacted = support.run_checked(runner, [tool] + machine + ["capture", "--redact"], what + ": --redact",
                                       env=env)
        capture_path = write(args.work_dir, "capture-%d.json" % number, captured)
        redacted_path = write(args.work_dir, "redacted-%d.json" % number, redacted)

        own = json_of(runner, [tool] + machine + ["--json", "--debug", "all"], what, env=env)
        replayed = json_of(runner, [tool, "--machine", capture_path, "--json", "--debug", "all"], what + " replayed")
        support.expect_equal("%s: the capture's answers" % what, replayed, own)

        hidden = json_of(runner, [tool, "--machine", redacted_path, "--json", "--debug", "all"], what + " redacted")
        support.expect_equal("%s: the shape of the redaction's answers" % what, shape(hidden), shape(own))
        for key in IDENTIFYING:
            if len(own[key]) > 2:
                support.expect("%s: the redaction's %s %r is not the machine's" % (what, key, hidden[key]),
                               hidden[key] != own[key])
                stored = own[key].replace("-", " ") if key == "mac_address" else own[key]
                support.expect("%s: the redacted profile does not hold %s %r" % (what, key, stored),
                               stored not in redacted)
        plain_e = json_of(runner, [tool, "--machine", capture_path, "--json", "explain"], what + " explain")
        hidden_e = json_of(runner, [tool, "--machine", redacted_path, "--json", "explain"], what + " explain")
        support.expect_equal("%s: the redaction's choices" % what, choices(hidden_e, json.loads(redacted)),
                             choices(plain_e, json.loads(captured)))

    # Pseudonyms: the same key gives the same ones, a fresh key others.
    sample = ["--machine", support.sample_profile(args.source_dir), "capture", "--redact"]
    keyed = [support.run_checked(runner, [tool] + sample + ["--redact-key", "a long secret"], "keyed")
             for _ in range(2)]
    support.expect_equal("two redactions with one --redact-key", keyed[1], keyed[0])
    fresh = [support.run_checked(runner, [tool] + sample, "fresh") for _ in range(2)]
    support.expect("two redactions without a key differ", fresh[0] != fresh[1])
    profile = json.loads(keyed[0])
    support.expect_equal("the redacted profile's description", profile["description"],
                         "Captured by velquor capture --redact")
    # What the rules read stays: the bus of a PnpInstanceID and "Wireless".
    network = profile["registry"]["HKEY_LOCAL_MACHINE"]["keys"]["SYSTEM"]["keys"]["CurrentControlSet"]["keys"][
        "Control"]["keys"]["Network"]["keys"]["{4D36E972-E325-11CE-BFC1-08002BE10318}"]["keys"]
    pnp = sorted(bytes.fromhex(k["keys"]["Connection"]["values"]["PnpInstanceID"]["bytes"]).split(b"\\")[0]
                 for k in network.values())
    support.expect_equal("the buses of the redacted PnpInstanceIDs", pnp, [b"PCI", b"PCI", b"SWD"])
    descriptions = [a["description"] for a in profile["network"]["adapters"]]
    support.expect_equal("the redacted descriptions' lengths and the word Wireless",
                         [(len(d), "Wireless" in d) for d in descriptions],
                         [(35, False), (32, True)])
    support.finish("redaction")


if __name__ == "__main__":
    main()
