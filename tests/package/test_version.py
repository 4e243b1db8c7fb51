"""One version everywhere: the three VELQUOR_VERSION_* macros of velquor.h
are the project's version, and the binaries carry the same: on Windows
the fixed part of the version resource of libVelquor.dll and velquor.exe
(file and product version, 1.2.3.0 for 1.2.3), on Linux the shared
library's file name and SONAME."""
import os
import re
import struct

import support

FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def header_version(source_dir):
    with open(os.path.join(source_dir, "include", "velquor.h"), encoding="ascii") as f:
        found = re.findall(r"^#define VELQUOR_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$", f.read(), re.M)
    support.expect_equal("version macros in velquor.h", [name for name, _ in found], ["MAJOR", "MINOR", "PATCH"])
    return tuple(int(number) for _, number in found)


def resource_versions(path):
    """(file version, product version) of the VS_FIXEDFILEINFO record."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(FIXED_FILE_INFO_SIGNATURE)
    support.expect(path + " has a version resource", at >= 0 and data.find(FIXED_FILE_INFO_SIGNATURE, at + 1) < 0)
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return split(file_ms, file_ls), split(product_ms, product_ls)


def main():
    args = support.arguments(("--version", "the project's version"), ("--library", "the built library"),
                             ("--tool", "the built tool (Windows)"), ("--soname", "the library's SONAME (Linux)"))
    version = header_version(args.source_dir)
    text = "%d.%d.%d" % version
    support.expect_equal("velquor.h's version and the project's", text, args.version)
    if args.tool:
        for path in (args.library, args.tool):
            support.expect_equal(os.path.basename(path) + ": file and product version", resource_versions(path),
                                 (version + (0,), version + (0,)))
    else:
        support.expect_equal("the shared library's file name", os.path.basename(args.library), "libVelquor.so." + text)
        support.expect_equal("the shared library's SONAME", args.soname, "libVelquor.so.%d" % version[0])
    print("velquor.h: " + text)
    support.finish("version")


if __name__ == "__main__":
    main()
