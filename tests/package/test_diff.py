"""velquor diff A B on pairs of machines (tests/fixtures/diff/): which
answers change and why, in text and JSON; a machine against itself, and a
profile against its own capture, differ in nothing."""
import json
import os

import support

PAIRS = "tests/fixtures/diff"
SAME = "the signature is the same: the same disk serial and the same MAC go into it"

# pair: (answers that change, report lines that go, that come, reasons)
EXPECTED = {
    "linux-probe-order": (
        ["mac_address", "signature"],
        ["Intel Corporation Ethernet Connection (4) I219-V"],
        ["Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller"],
        ["the signature changed because adapter #1 (Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express "
         "Gigabit Ethernet Controller) is now the first wired PCI adapter, whose MAC the primary selection takes "
         "(before: adapter #1 (Intel Corporation Ethernet Connection (4) I219-V))",
         "HD_GetMACAddr changed because adapter #1 (Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express "
         "Gigabit Ethernet Controller) is the one the primary selection takes now",
         "the report's network lines describe the first adapter in the list, now adapter #1 (Realtek Semiconductor "
         "Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller) instead of Intel Corporation Ethernet "
         "Connection (4) I219-V",
         "the report changes: 1 line(s) go and 1 come"]),
    "linux-usb-disk": (
        ["disk_serial", "disk_model", "signature"], [], [],
        ["the signature changed because the first disk that answers is now 'WD Elements 25A2' with the serial "
         "'XW169A483512', read by ReadPhysicalDriveInNTWithZeroRights (before: 'Samsung SSD 970 EVO Plus 1TB', "
         "'4SWEXNR0214365A', ReadPhysicalDriveInNTWithZeroRights)"]),
    "linux-virtual-adapter": ([], [], [], [SAME, "adapter #2 (docker0) is new in the list"]),
    "windows-usb-adapter": (
        [], ["WLAN", "VelquorHome"], ["LAN", "Realtek USB GbE Family Controller"],
        [SAME, "adapter #1 (Realtek USB GbE Family Controller) is new in the list",
         "the report's network lines describe the first adapter in the list, now adapter #1 (Realtek USB GbE Family "
         "Controller) instead of Intel(R) Wireless-AC 9560 160MHz",
         "the report changes: 2 line(s) go and 2 come"]),
    "windows-wired-disabled": (
        ["mac_address", "signature"], ["LAN", "Intel(R) Ethernet Connection I219-V"], ["WLAN", "VelquorHome"],
        ["the signature changed because adapter #1 (Intel(R) Wireless-AC 9560 160MHz) is now the last wireless PCI "
         "adapter, whose MAC the primary selection takes (before: adapter #1 (Intel(R) Ethernet Connection I219-V))",
         "HD_GetMACAddr changed because adapter #1 (Intel(R) Wireless-AC 9560 160MHz) is the one the primary "
         "selection takes now",
         "adapter #1 (Intel(R) Ethernet Connection I219-V) is no longer in the list (an adapter that is disabled or "
         "unplugged leaves it)",
         "the report's network lines describe the first adapter in the list, now adapter #1 (Intel(R) Wireless-AC 9560 "
         "160MHz) instead of Intel(R) Ethernet Connection I219-V",
         "the report changes: 2 line(s) go and 2 come"]),
}

# The whole plain layout of one pair.
USB_DISK_TEXT = """\
facts that differ: 17
  storage.physical_drives[0].descriptor.product: "Samsung SSD 970 EVO Plus 1TB" -> "WD Elements 25A2"
  storage.physical_drives[0].descriptor.serial: "S4EWNX0R123456A" -> "575836314139383435333231"
  storage.physical_drives[0].descriptor.bus_type: 17 -> 7
  storage.physical_drives[1].number: (none) -> 1
  storage.physical_drives[1].opens_without_rights: (none) -> true
  storage.physical_drives[1].opens_read_write: (none) -> false
  storage.physical_drives[1].descriptor.vendor: (none) -> ""
  storage.physical_drives[1].descriptor.product: (none) -> "Samsung SSD 970 EVO Plus 1TB"
  storage.physical_drives[1].descriptor.revision: (none) -> ""
  storage.physical_drives[1].descriptor.serial: (none) -> "S4EWNX0R123456A"
  storage.physical_drives[1].descriptor.bus_type: (none) -> 17
  storage.physical_drives[1].descriptor.removable: (none) -> false
  storage.physical_drives[1].smart_version.fails: (none) -> false
  storage.physical_drives[1].smart_version.version: (none) -> 1
  storage.physical_drives[1].smart_version.revision: (none) -> 1
  storage.physical_drives[1].smart_version.ide_device_map: (none) -> 1
  storage.physical_drives[1].smart_version.capabilities: (none) -> 7
answers that change: 3
  disk_serial: 4SWEXNR0214365A -> XW169A483512
  disk_model: Samsung SSD 970 EVO Plus 1TB -> WD Elements 25A2
  signature: e5578387e9402eb53ef9592e24f86521 -> 02dea75fc104ec72b8f79d5e2347c572
why:
  the signature changed because the first disk that answers is now 'WD Elements 25A2' with the serial \
'XW169A483512', read by ReadPhysicalDriveInNTWithZeroRights (before: 'Samsung SSD 970 EVO Plus 1TB', \
'4SWEXNR0214365A', ReadPhysicalDriveInNTWithZeroRights)
"""


def main():
    args = support.arguments(("--tool", "the velquor program"))
    runner = support.Runner()
    pairs = os.path.join(args.source_dir, PAIRS)
    for pair, (answers, removed, added, reasons) in sorted(EXPECTED.items()):
        a, b = os.path.join(pairs, pair + "-a.json"), os.path.join(pairs, pair + "-b.json")
        out = json.loads(support.run_checked(runner, [args.tool, "--json", "diff", a, b], "velquor diff " + pair))
        d = out["diff"]
        support.expect_equal(pair + ": keys", list(out), ["diff", "format_version"])
        support.expect_equal(pair + ": answers that change", [c["answer"] for c in d["answers"]], answers)
        support.expect_equal(pair + ": report lines that go", d["report_removed"], removed)
        support.expect_equal(pair + ": report lines that come", d["report_added"], added)
        support.expect_equal(pair + ": reasons", d["reasons"], reasons)
        support.expect(pair + ": facts differ", len(d["facts"]) > 0)
        # The same machine on both sides: nothing differs.
        same = json.loads(support.run_checked(runner, [args.tool, "--json", "diff", a, a], "velquor diff A A"))["diff"]
        support.expect_equal(pair + ": A against A", same, {"facts": [], "answers": [], "report_removed": [],
                                                            "report_added": [], "reasons": [SAME]})

    text = support.run_checked(runner, [args.tool, "diff", os.path.join(pairs, "linux-usb-disk-a.json"),
                                        os.path.join(pairs, "linux-usb-disk-b.json")], "velquor diff")
    support.expect_equal("velquor diff linux-usb-disk: text", text, USB_DISK_TEXT)

    # The README shows the wired-disabled pair from its answers on.
    text = support.run_checked(runner, [args.tool, "diff", os.path.join(pairs, "windows-wired-disabled-a.json"),
                                        os.path.join(pairs, "windows-wired-disabled-b.json")], "velquor diff")
    shown = text[text.index("answers that change"):]
    with open(os.path.join(args.source_dir, "README.md"), encoding="utf-8") as f:
        support.expect("README.md shows velquor diff on the wired-disabled pair:\n" + shown,
                       "```\n" + shown + "```\n" in f.read())

    # A profile and its capture are one machine.
    sample = support.sample_profile(args.source_dir)
    captured = support.run_checked(runner, [args.tool, "--machine", sample, "capture"], "velquor capture")
    os.makedirs(args.work_dir, exist_ok=True)
    path = os.path.join(args.work_dir, "sample-capture.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(captured)
    d = json.loads(support.run_checked(runner, [args.tool, "--json", "diff", sample, path], "velquor diff"))["diff"]
    support.expect_equal("a profile against its capture", (d["facts"], d["answers"]), ([], []))

    # A Linux machine's tree and its capture are one machine too; two trees differ.
    trees = os.path.join(args.source_dir, "tests", "fixtures", "linux")
    laptop = os.path.join(trees, "nvme-laptop")
    captured = support.run_checked(runner, [args.tool, "--root", laptop, "capture"], "velquor capture of a tree")
    path = os.path.join(args.work_dir, "nvme-laptop-capture.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(captured)
    d = json.loads(support.run_checked(runner, [args.tool, "--json", "diff", laptop, path], "velquor diff"))["diff"]
    support.expect_equal("a tree against its capture", (d["facts"], d["answers"], d["reasons"]), ([], [], [SAME]))
    d = json.loads(support.run_checked(runner, [args.tool, "--json", "diff", laptop, os.path.join(trees, "sata-desktop")],
                                       "velquor diff"))["diff"]
    support.expect_equal("two trees: the answers that change", [c["answer"] for c in d["answers"]],
                         ["computer_name", "disk_serial", "disk_model", "mac_address", "signature"])

    code, out, err = runner.run([args.tool, "diff", sample, os.path.join(args.work_dir, "missing.json")])
    support.expect_equal("velquor diff with a missing profile", (code, out, err),
                         (2, "", "velquor: %s: cannot be read\n" % os.path.join(args.work_dir, "missing.json")))
    support.finish("diff")


if __name__ == "__main__":
    main()
