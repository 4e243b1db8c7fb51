"""The published schema of machine profiles (tools/velquor/velquor-profile.schema.json,
checked with Debian's python3-jsonschema) and the replay library's own
strict loader agree: every profile of profiles/ passes both, and each
fault of the table below is refused by both, the schema at the same key
and the library with its own one line of reason."""
import ctypes
import json
import os
import shutil

import jsonschema

import support

SAMPLE_ADAPTER = {"name": "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}", "address": "00 1A 2B 3C 4D 5E", "type": 6}

# (name, profile, the key the schema names, the library's reason after the file name)
FAULTS = [
    ("unknown top-level key", {"sytem": {}}, [], "sytem: unknown key"),
    ("computer name too long", {"system": {"computer_name": "A-NAME-OF-16-CHR"}}, ["system", "computer_name"],
     "system.computer_name: a computer name has at most 15 characters"),
    ("code page", {"system": {"ansi_code_page": 437}}, ["system", "ansi_code_page"],
     "system.ansi_code_page: the ANSI code page is 1252 or 65001"),
    ("negative platform", {"system": {"platform_id": -1}}, ["system", "platform_id"],
     "system.platform_id: expected an unsigned number"),
    ("adapter without name", {"network": {"adapters": [{"type": 6}]}}, ["network", "adapters", 0],
     "network.adapters[0].name: missing"),
    ("adapter key", {"network": {"adapters": [dict(SAMPLE_ADAPTER, speed=1000)]}}, ["network", "adapters", 0],
     "network.adapters[0].speed: unknown key"),
    ("odd hex address", {"network": {"adapters": [dict(SAMPLE_ADAPTER, address="00 1A 2")]}},
     ["network", "adapters", 0, "address"], "network.adapters[0].address: odd number of hexadecimal digits"),
    ("drive number", {"storage": {"physical_drives": [{"number": 16}]}}, ["storage", "physical_drives", 0, "number"],
     "storage.physical_drives[0].number: value 16 is above 15"),
    ("serial too long", {"storage": {"physical_drives": [{"number": 0, "identify": {"serial": "X" * 21}}]}},
     ["storage", "physical_drives", 0, "identify", "serial"],
     "storage.physical_drives[0].identify.serial: a serial has at most 20 characters"),
    ("drive letter", {"desktop": {"drives": [{"letter": "CD"}]}}, ["desktop", "drives", 0, "letter"],
     "desktop.drives[0].letter: expected one letter A to Z"),
    ("drive type", {"desktop": {"drives": [{"letter": "C", "type": "ssd"}]}}, ["desktop", "drives", 0, "type"],
     "desktop.drives[0].type: expected one of unknown, no_root_dir, removable, fixed, remote, cdrom, ramdisk"),
    ("apartment", {"desktop": {"com": {"thread_apartment": "both"}}}, ["desktop", "com", "thread_apartment"],
     'desktop.com.thread_apartment: expected "none", "sta" or "mta"'),
    ("wlan call", {"desktop": {"wlan": {"missing_calls": ["WlanScan"]}}}, ["desktop", "wlan", "missing_calls", 0],
     "desktop.wlan.missing_calls[0]: expected one of WlanOpenHandle, WlanEnumInterfaces, "
     "WlanGetAvailableNetworkList, WlanFreeMemory, WlanCloseHandle"),
    ("wlan guid", {"desktop": {"wlan": {"interfaces": [{"guid": "{1234}"}]}}},
     ["desktop", "wlan", "interfaces", 0, "guid"],
     "desktop.wlan.interfaces[0].guid: expected a GUID text such as {00000000-0000-0000-0000-000000000000}"),
    ("registry value", {"registry": {"HKEY_LOCAL_MACHINE": {"values": {"X": {"text": "a", "number": 1}}}}},
     ["registry", "HKEY_LOCAL_MACHINE", "values", "X"],
     "registry.HKEY_LOCAL_MACHINE.values.X: give exactly one of text, number and bytes"),
    ("wmi value", {"desktop": {"wmi": {"classes": {"Win32_DiskDrive": [{"Size": 1.5}]}}}},
     ["desktop", "wmi", "classes", "Win32_DiskDrive", 0, "Size"],
     'desktop.wmi.classes.Win32_DiskDrive[0].Size: expected a string, null, a whole number, true, false or {"bstr": null}'),
]


def main():
    args = support.arguments(("--replay-library", "libVelquorReplay.so"))
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    with open(os.path.join(args.source_dir, "tools", "velquor", "velquor-profile.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    library = ctypes.CDLL(args.replay_library)
    use = library.VelquorReplay_UseProfile
    use.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]

    def library_reason(path):
        reason = ctypes.create_string_buffer(1024)
        result = use(path.encode(), reason, len(reason))
        return result, reason.value.decode("utf-8", "replace")

    profiles = []
    for folder in ("profiles", os.path.join("profiles", "fixtures")):
        profiles += sorted(os.path.join(folder, n) for n in os.listdir(os.path.join(args.source_dir, folder))
                           if n.endswith(".json"))
    for name in profiles:
        path = os.path.join(args.source_dir, name)
        with open(path, encoding="utf-8") as f:
            errors = [(list(e.absolute_path), e.message) for e in validator.iter_errors(json.load(f))]
        support.expect_equal("the schema's view of " + name, errors, [])
        support.expect_equal("the library's view of " + name, library_reason(path), (0, ""))
    print("== %d profiles pass the schema and the library" % len(profiles))

    for what, profile, key, reason in FAULTS:
        path = os.path.join(args.work_dir, what.replace(" ", "-") + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(profile, f)
        errors = list(validator.iter_errors(profile))
        support.expect_equal("the schema's keys for " + what, [list(e.absolute_path) for e in errors], [key])
        support.expect_equal("the library's reason for " + what, library_reason(path), (-1, "%s: %s" % (path, reason)))
        print("refused by both: %-26s %s" % (what, reason))
    support.finish("profile schema")


if __name__ == "__main__":
    main()
