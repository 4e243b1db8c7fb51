#!/usr/bin/env python3
"""Writes the wheel of the velquor package, offline and with nothing but
the standard library: the package's sources, the library beside them, and
the .dist-info metadata (METADATA, WHEEL, RECORD, the licence).

usage: build_wheel.py --platform linux|windows --library PATH --out-dir DIR
                      [--notices FILE] [--strip PROGRAM]

  linux    tag py3-none-linux_x86_64, carries PATH as velquor/libVelquor.so
  windows  tag py3-none-win_amd64, carries PATH as velquor/libVelquor.dll

With --strip the wheel carries the library without its debug information.
The version is read from include/velquor.h. Every entry gets the same
time stamp ($SOURCE_DATE_EPOCH, else 1980-01-01), so the same inputs give
the same bytes. Prints the wheel's path."""
import argparse
import base64
import hashlib
import os
import runpy
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
PACKAGE_FILES = ("__init__.py", "_library.py", "report.py")
PLATFORMS = {
    "linux": ("linux_x86_64", "libVelquor.so", "POSIX :: Linux"),
    "windows": ("win_amd64", "libVelquor.dll", "Microsoft :: Windows"),
}


def library_version():
    # The source tree's velquor/_version.py reads include/velquor.h.
    return runpy.run_path(os.path.join(HERE, "velquor", "_version.py"))["__version__"]


def record_hash(data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return "sha256=" + digest


def library_bytes(library, strip=None):
    if not strip:
        with open(library, "rb") as f:
            return f.read()
    with tempfile.TemporaryDirectory() as scratch:
        stripped = os.path.join(scratch, os.path.basename(library))
        subprocess.run([strip, "--strip-debug", "-o", stripped, library], check=True)
        with open(stripped, "rb") as f:
            return f.read()


def build(platform, library, out_dir, notices=None, strip=None):
    tag, library_name, os_classifier = PLATFORMS[platform]
    version = library_version()
    dist_info = "velquor-%s.dist-info" % version
    entries = []  # (name in the wheel, bytes, executable)
    for name in PACKAGE_FILES:
        with open(os.path.join(HERE, "velquor", name), "rb") as f:
            entries.append(("velquor/" + name, f.read(), False))
    entries.append(("velquor/_version.py",
                    ('"""The package\'s version: the library\'s."""\n__version__ = "%s"\n' % version).encode(), False))
    entries.append(("velquor/" + library_name, library_bytes(library, strip), True))

    metadata = "\n".join([
        "Metadata-Version: 2.1",
        "Name: velquor",
        "Version: " + version,
        "Summary: libVelquor from Python: disk serial, MAC address, computer name, machine signature, PC report",
        "License: see LICENSE",
        "Classifier: Operating System :: " + os_classifier,
        "Classifier: Programming Language :: Python :: 3",
        "Requires-Python: >=3.7",
        "", ""])
    wheel = "\n".join(["Wheel-Version: 1.0", "Generator: velquor build_wheel.py", "Root-Is-Purelib: false",
                       "Tag: py3-none-" + tag, ""])
    entries.append((dist_info + "/METADATA", metadata.encode(), False))
    entries.append((dist_info + "/WHEEL", wheel.encode(), False))
    with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
        entries.append((dist_info + "/LICENSE", f.read(), False))
    if notices:
        with open(notices, "rb") as f:
            entries.append((dist_info + "/THIRD-PARTY-NOTICES.txt", f.read(), False))

    record_name = dist_info + "/RECORD"
    record = "".join("%s,%s,%d\n" % (name, record_hash(data), len(data)) for name, data, _ in entries)
    record += record_name + ",,\n"
    entries.append((record_name, record.encode(), False))

    stamp = time.gmtime(max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800))[:6]
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "velquor-%s-py3-none-%s.whl" % (version, tag))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data, executable in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            z.writestr(info, data)
    return path


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the velquor wheel.")
    parser.add_argument("--platform", choices=sorted(PLATFORMS), required=True)
    parser.add_argument("--library", required=True, help="libVelquor.so or libVelquor.dll to carry")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--notices", help="third-party notices to carry in .dist-info")
    parser.add_argument("--strip", help="strip program: the wheel's library leaves its debug information out")
    args = parser.parse_args(argv)
    print(build(args.platform, args.library, args.out_dir, args.notices, args.strip))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
