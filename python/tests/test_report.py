"""Parsing the report: each section may be missing but the first two and
the disk-space line, display lines may repeat, and a WLAN line may come
without its SSID."""
import pytest

import velquor

SPACE = "Hard disk, total space:931.5GB, free space:402.3GB"
BASE = {"screen_width": 1920, "screen_height": 1080, "bits": 64, "os": None, "display_adapters": [],
        "disk_total_gb": 931.5, "disk_free_gb": 402.3, "disk_models": None, "network_kind": None,
        "network_adapter": None, "ssid": None}

CASES = [
    ("typical desktop",
     ["Screen resolution: 1920*1080", "64 bits", "Microsoft Windows 10 Pro", "NVIDIA GeForce GTX 1660", SPACE,
      "WDC WD10EZEX-08WN4A0;", "LAN", "Intel(R) Ethernet Connection I219-V"],
     {"os": "Microsoft Windows 10 Pro", "display_adapters": ["NVIDIA GeForce GTX 1660"],
      "disk_models": ["WDC WD10EZEX-08WN4A0"], "network_kind": "LAN",
      "network_adapter": "Intel(R) Ethernet Connection I219-V"}),
    ("no OS line, a display that calls itself Microsoft",
     ["Screen resolution: 1920*1080", "64 bits", "Microsoft Basic Display Adapter", SPACE, "", "LAN", "WAN Miniport (IP)"],
     {"display_adapters": ["Microsoft Basic Display Adapter"], "disk_models": [], "network_kind": "LAN",
      "network_adapter": "WAN Miniport (IP)"}),
    ("two display lines, three models, one of them empty",
     ["Screen resolution: 1920*1080", "64 bits", "Microsoft Windows Server 2008 R2 Standard Service Pack 1",
      "NVIDIA GeForce RTX 3070", "Intel(R) UHD Graphics 630", SPACE, "A;B C;;", "LAN", "Realtek"],
     {"os": "Microsoft Windows Server 2008 R2 Standard Service Pack 1",
      "display_adapters": ["NVIDIA GeForce RTX 3070", "Intel(R) UHD Graphics 630"], "disk_models": ["A", "B C", ""],
      "network_kind": "LAN", "network_adapter": "Realtek"}),
    ("no WMI at all, WLAN with an SSID",
     ["Screen resolution: 1920*1080", "64 bits", "Intel(R) Iris(R) Xe Graphics", SPACE, "WLAN", "CafeGuest"],
     {"display_adapters": ["Intel(R) Iris(R) Xe Graphics"], "network_kind": "WLAN", "ssid": "CafeGuest"}),
    ("WLAN without a network in sight",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "X;", "WLAN"],
     {"disk_models": ["X"], "network_kind": "WLAN"}),
    ("an SSID of length 0",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "WLAN", ""],
     {"network_kind": "WLAN", "ssid": ""}),
    ("an SSID called WLAN, no disk-model line",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "WLAN", "WLAN"],
     {"network_kind": "WLAN", "ssid": "WLAN"}),
    ("a LAN adapter described as LAN",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "", "LAN", "LAN"],
     {"disk_models": [], "network_kind": "LAN", "network_adapter": "LAN"}),
    ("an SSID with a line feed inside",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "", "WLAN", "two", "lines"],
     {"disk_models": [], "network_kind": "WLAN", "ssid": "two\nlines"}),
    ("no network and no display",
     ["Screen resolution: 1920*1080", "64 bits", SPACE, "WDC;Samsung;"],
     {"disk_models": ["WDC", "Samsung"]}),
]


@pytest.mark.parametrize("lines, fields", [(c[1], c[2]) for c in CASES], ids=[c[0] for c in CASES])
def test_parse_lines(lines, fields):
    report = velquor.parse_report(lines)
    assert report.lines == lines
    assert report.fields() == dict(BASE, **fields)


def test_parse_text_drops_only_the_last_line_feed():
    report = velquor.parse_report("Screen resolution: 800*600\n32 bits\n" + SPACE + "\n\nWLAN\n")
    assert report.lines == ["Screen resolution: 800*600", "32 bits", SPACE, "", "WLAN"]
    assert (report.screen_width, report.screen_height, report.bits) == (800, 600, 32)
    assert report.disk_models == [] and report.network_kind == "WLAN" and report.ssid is None
    assert report.text == "\n".join(report.lines) + "\n"


def test_an_os_line_named_by_the_caller():
    lines = ["Screen resolution: 1024*768", "64 bits", "Debian GNU/Linux 12 (bookworm)", SPACE, "", "LAN", "eth0"]
    assert velquor.parse_report(lines).display_adapters == ["Debian GNU/Linux 12 (bookworm)"]
    named = velquor.parse_report(lines, os_names=velquor.OS_NAMES + ("Debian GNU/Linux 12 (bookworm)", None))
    assert (named.os, named.display_adapters) == ("Debian GNU/Linux 12 (bookworm)", [])


# The library's fields document: every section from its own text, so the
# operating system of a machine without a display stays the operating
# system, and the display of a machine without WMI stays a display.
FIELDS_CASES = [
    ("an operating system and no display",
     {"format": 1, "screen": {"width": 2560, "height": 1600}, "bits": 64, "processor_architecture": 9,
      "os": "Ubuntu 24.04.1 LTS", "display_adapters": [], "disk_space": {"total_gb": 887.6, "free_gb": 391.9},
      "disk_models": ["Samsung SSD 970 EVO Plus 1TB"], "network": {"kind": "WLAN", "ssid": "CoffeeShop 5G"},
      "text": "Screen resolution: 2560*1600\n64 bits\nUbuntu 24.04.1 LTS\n"
              "Hard disk, total space:887.6GB, free space:391.9GB\nSamsung SSD 970 EVO Plus 1TB;\n"
              "WLAN\nCoffeeShop 5G\n"},
     {"screen_width": 2560, "screen_height": 1600, "os": "Ubuntu 24.04.1 LTS", "disk_total_gb": 887.6,
      "disk_free_gb": 391.9, "disk_models": ["Samsung SSD 970 EVO Plus 1TB"], "network_kind": "WLAN",
      "ssid": "CoffeeShop 5G"}),
    ("a display and no WMI, a LAN adapter without a description, bytes of the code page",
     {"format": 1, "screen": {"width": 1920, "height": 1080}, "bits": 64, "processor_architecture": 9,
      "os": None, "display_adapters": ["Intel(R) Iris(R) Xe Graphics", "Caf\u00e9"],
      "disk_space": {"total_gb": 931.5, "free_gb": 402.3}, "disk_models": None,
      "network": {"kind": "LAN", "adapter": ""},
      "text": "Screen resolution: 1920*1080\n64 bits\nIntel(R) Iris(R) Xe Graphics\nCaf\u00e9\n" + SPACE +
              "\nLAN\n\n"},
     {"display_adapters": ["Intel(R) Iris(R) Xe Graphics", "Caf\u00e9"], "network_kind": "LAN",
      "network_adapter": ""}),
]


@pytest.mark.parametrize("document, fields", [(c[1], c[2]) for c in FIELDS_CASES], ids=[c[0] for c in FIELDS_CASES])
def test_report_from_the_librarys_fields(document, fields):
    report = velquor.report_from_fields(document, lambda data: data.decode("cp1252"))
    assert report.fields() == dict(BASE, **fields)
    assert report.text == document["text"]


def test_first_display_adapter():
    lines = ["Screen resolution: 1*2", "64 bits", "Microsoft Windows 11 Home", "A", "B", SPACE]
    assert velquor.parse_report(lines).display_adapter == "A"
    assert velquor.parse_report(lines[:3] + [SPACE]).display_adapter is None


def test_empty_and_cut_reports_leave_fields_empty():
    assert velquor.parse_report("").fields() == dict(BASE, screen_width=None, screen_height=None, bits=None,
                                                      disk_total_gb=None, disk_free_gb=None)
    cut = velquor.parse_report(["Screen resolution: 12345678901*1", "64 bits"])
    assert (cut.screen_width, cut.bits, cut.disk_total_gb) == (12345678901, 64, None)
