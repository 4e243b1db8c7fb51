"""The installed package over machine profiles: the typed functions give
what the exports give, the report parses into the fields its lines say;
and without a profile, on whatever machine the library then describes,
the answers agree with each other.

Each profile runs in a process of its own, over the replay library
(libVelquorReplay.so, named by VELQUOR_TEST_REPLAY_LIBRARY), which the
package loads and tells the profile; the product library answers for the
machine it runs on alone. VELQUOR_TEST_PROFILES names the profiles
folder; VELQUOR_TEST_TOOL, when set, is the velquor tool whose
`--json all` every profile is compared with."""
import hashlib
import json
import os
import re
import subprocess
import sys

import pytest

import velquor

PROFILES = os.environ.get("VELQUOR_TEST_PROFILES") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "profiles")
TOOL = os.environ.get("VELQUOR_TEST_TOOL")
REPLAY = os.environ.get("VELQUOR_TEST_REPLAY_LIBRARY")

ASK = """
import ctypes, json, sys, velquor
reason = ctypes.create_string_buffer(256)
if velquor.load(sys.argv[1]).VelquorReplay_UseProfile(sys.argv[2].encode(), reason, 256) != 0:
    raise SystemExit(reason.value.decode())
serial, model = velquor.disk()
report = velquor.report()
print(json.dumps({"computer_name": velquor.computer_name(), "disk_serial": serial, "disk_model": model,
                  "mac_address": velquor.mac(), "signature": velquor.signature(), "report": report.lines,
                  "fields": report.fields(), "raw_disk": [b.hex() for b in velquor.get_hd_serial()],
                  "version": velquor.__version__, "file": velquor.__file__}))
"""


def ask(profile):
    assert REPLAY, "VELQUOR_TEST_REPLAY_LIBRARY names no replay library"
    done = subprocess.run([sys.executable, "-c", ASK, REPLAY, os.path.join(PROFILES, profile)],
                          cwd=os.path.dirname(PROFILES),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    assert done.stderr == b""
    return json.loads(done.stdout)


def all_profiles():
    found = []
    for folder in ("", "fixtures"):
        found += sorted(os.path.join(folder, n) for n in os.listdir(os.path.join(PROFILES, folder))
                        if n.endswith(".json"))
    return found


def test_sample_desktop():
    got = ask("sample-desktop.json")
    assert {k: got[k] for k in ("computer_name", "disk_serial", "disk_model", "mac_address", "signature")} == {
        "computer_name": "VELQUOR-DESK", "disk_serial": "DWW-AC1V3254768", "disk_model": "WDC WD10EZEX-08WN4A0",
        "mac_address": "00-1A-2B-3C-4D-5E", "signature": "4e3280a14f6bebfc2ca330269f53a281"}
    assert got["raw_disk"] == [b"DWW-AC1V3254768".hex(), b"WDC WD10EZEX-08WN4A0".hex()]
    assert got["fields"] == {
        "screen_width": 1920, "screen_height": 1080, "bits": 64, "os": "Microsoft Windows 10 Pro",
        "display_adapters": ["NVIDIA GeForce GTX 1660"], "disk_total_gb": 931.5, "disk_free_gb": 402.3,
        "disk_models": ["WDC WD10EZEX-08WN4A0"], "network_kind": "LAN",
        "network_adapter": "Intel(R) Ethernet Connection I219-V", "ssid": None}
    assert got["version"] == velquor.__version__


# What the report of each machine holds where it differs from the sample.
REPORT_FIELDS = [
    ("rich-laptop-wlan.json", {"screen_width": 1920, "screen_height": 1200, "os": "Microsoft Windows 11 Home",
                               "display_adapters": ["Intel(R) Iris(R) Xe Graphics"], "network_kind": "WLAN",
                               "ssid": "CoffeeShop-5G", "network_adapter": None,
                               "disk_models": ["WDC WD10SPZX-22Z10T1"]}),
    ("rich-workstation.json", {"display_adapters": ["NVIDIA GeForce RTX 3070", "Intel(R) UHD Graphics 630"],
                               "disk_models": ["ST2000DM008-2FR102", "Samsung SSD 860 EVO 500GB",
                                               "NVMe Samsung SSD 970"],
                               "disk_total_gb": 3260.3, "disk_free_gb": 1512.9}),
    ("rich-server.json", {"os": "Microsoft Windows Server 2008 R2 Standard Service Pack 1",
                          "display_adapters": ["Microsoft Basic Display Adapter"],
                          "network_adapter": "WAN Miniport (IP)"}),
    ("fixtures/report-wireless-laptop.json", {"os": None, "display_adapters": ["Intel(R) Iris(R) Xe Graphics"],
                                              "disk_models": [], "network_kind": "WLAN", "ssid": "CafeGuest",
                                              "network_adapter": None}),
    ("fixtures/wmi-mixed-drives.json", {"os": None, "display_adapters": [], "disk_total_gb": 0.0,
                                        "disk_free_gb": 0.0,
                                        "disk_models": ["WDC WD10EZEX-08WN4A0", "Samsung SSD 970 EVO 1TB", ""],
                                        "network_kind": None, "network_adapter": None}),
]


@pytest.mark.parametrize("profile, fields", REPORT_FIELDS, ids=[p for p, _ in REPORT_FIELDS])
def test_report_fields(profile, fields):
    got = ask(profile)["fields"]
    for name, value in fields.items():
        assert (name, got[name]) == (name, value)


@pytest.mark.skipif(not TOOL, reason="VELQUOR_TEST_TOOL names no tool")
@pytest.mark.parametrize("profile", all_profiles())
def test_same_as_the_tool(profile):
    path = os.path.join(PROFILES, profile)
    done = subprocess.run([TOOL, "--json", "--machine", path, "all"], stdout=subprocess.PIPE, check=True)
    expected = json.loads(done.stdout)
    got = ask(profile)
    for key in ("computer_name", "disk_serial", "disk_model", "mac_address", "signature", "report"):
        assert (key, got[key]) == (key, expected[key])
    assert velquor.parse_report(expected["report"]).fields() == got["fields"]


def test_a_library_that_is_not_there():
    with pytest.raises(velquor.VelquorError, match="cannot load libVelquor from /nonexistent/libVelquor.so"):
        velquor.load("/nonexistent/libVelquor.so")


ASK_LIVE = """
import json, velquor
serial, model = velquor.disk()
first, second = velquor.signature(), velquor.signature()
report = velquor.report()
print(json.dumps({"serial": serial, "model": model, "mac": velquor.mac(), "name": velquor.computer_name(),
                  "signatures": [first, second], "lines": report.lines, "fields": report.fields()}))
"""


def test_the_machine_without_a_profile():
    """The packaged library describes the machine it runs on: whatever that
    is, the answers hang together."""
    done = subprocess.run([sys.executable, "-c", ASK_LIVE], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    got = json.loads(done.stdout)
    first, second = got["signatures"]
    assert first == second and re.fullmatch(r"[0-9a-f]{32}", first)
    if got["mac"] not in ("", "00-00-00-00-00-00"):
        assert first == hashlib.md5((got["serial"] + "|" + got["mac"]).encode("utf-8", "surrogateescape")).hexdigest()
    assert len(got["name"]) <= 15 and got["name"] == got["name"].upper()
    assert re.fullmatch(r"([0-9A-F]{2}-){5}[0-9A-F]{2}|", got["mac"])
    fields = got["fields"]
    assert None not in (fields["screen_width"], fields["screen_height"], fields["bits"], fields["disk_total_gb"],
                        fields["disk_free_gb"]), got["lines"]
    assert fields["disk_free_gb"] <= fields["disk_total_gb"]
