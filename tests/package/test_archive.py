"""The Windows release archive: cpack makes the ZIP; it holds exactly the
expected files under one top folder, the same bytes as the build, and a
CMake project built from it with an MSVC-style toolchain (clang-cl,
lld-link) links Velquor.lib and runs under Wine beside the archive's DLL.
Beside it lie the debug archive (the debug files of the DLL and the tool,
which the stripped binaries name in .gnu_debuglink) and the SHA-256 sum of
each archive, all written by cpack (components and CPACK_PACKAGE_CHECKSUM)."""
import filecmp
import hashlib
import os
import shutil
import struct
import time
import zipfile
import zlib

import support


def check_debug_and_sums(args, host, archive, top):
    debug_archive = os.path.join(args.work_dir, args.archive_name + "-debug.zip")
    # The tool's size is mostly its static C++ runtime's streams and locales,
    # which the command-line parser brings in; with its debug information it
    # would be above 3 MB.
    binaries = (("libVelquor.dll", 300 * 1024), ("velquor.exe", 2048 * 1024))
    with zipfile.ZipFile(debug_archive) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        support.expect_equal("files in the debug archive", names,
                             sorted(args.archive_name + "/bin/%s.debug" % b for b, _ in binaries))
        debug_files = {b: z.read(args.archive_name + "/bin/%s.debug" % b) if names else b"" for b, _ in binaries}
    for binary, limit in binaries:
        debug = debug_files[binary]
        with open(os.path.join(args.build_dir, "bin", binary + ".debug"), "rb") as f:
            support.expect("the debug archive's %s.debug is the build's" % binary, debug == f.read())

        # The stripped binary: no DWARF section left, and a .gnu_debuglink
        # that names the debug file (NUL, padding to 4 bytes, the file's CRC-32).
        path = os.path.join(top, "bin", binary)
        sections = support.run_checked(host, [args.objdump, "-h", path], "objdump -h")
        support.expect("the archive's %s still holds DWARF sections:\n%s" % (binary, sections), ".debug_" not in sections)
        link_file = os.path.join(args.work_dir, binary + ".debuglink.bin")
        support.run_checked(host, [args.objcopy, "--dump-section", ".gnu_debuglink=" + link_file, path,
                                   os.path.join(args.work_dir, "objcopy-output-" + binary)],
                            "objcopy --dump-section .gnu_debuglink")
        with open(link_file, "rb") as f:
            link = f.read()
        name = (binary + ".debug\0").encode()
        name += b"\0" * (-len(name) % 4)
        support.expect_equal(".gnu_debuglink of " + binary, link, name + struct.pack("<I", zlib.crc32(debug)))
        support.expect("%s without its debug information is smaller than %d KB: %d bytes"
                       % (binary, limit // 1024, os.path.getsize(path)), os.path.getsize(path) < limit)

    # The sums, one file beside each archive, as `sha256sum -c` reads them.
    shown = []
    for path in (archive, debug_archive):
        with open(path, "rb") as f:
            line = "%s  %s\n" % (hashlib.sha256(f.read()).hexdigest(), os.path.basename(path))
        with open(path + ".sha256", encoding="ascii") as f:
            support.expect_equal(os.path.basename(path) + ".sha256", f.read(), line)
        shown.append(line)
    print("== beside the archives")
    print("".join(shown), end="")


def main():
    args = support.arguments(("--cpack", "cpack"), ("--cmake", "cmake"), ("--make-program", "ninja"),
                             ("--expected", "listing file"), ("--config", "build type, lower case"),
                             ("--archive-name", "file name without .zip"), ("--clang-cl", "clang-cl"),
                             ("--lld-link", "lld-link"), ("--llvm-mt", "llvm-mt"), ("--llvm-rc", "llvm-rc"),
                             ("--kernel32", "kernel32 import library"), ("--objdump", "MinGW objdump"),
                             ("--objcopy", "MinGW objcopy"))
    runner = support.Runner(args.wine)
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)

    # With SOURCE_DATE_EPOCH the archives' entries carry that time, so that
    # two runs (two builds of one commit) write the same bytes.
    epoch = {"SOURCE_DATE_EPOCH": "1700000000"}
    config = os.path.join(args.build_dir, "CPackConfig.cmake")
    support.run_checked(host, [args.cpack, "--config", config, "-B", args.work_dir], "cpack", env=epoch)
    again = os.path.join(args.work_dir, "again")
    time.sleep(1.1)  # the second run in another second of the clock: no time of its own may enter
    support.run_checked(host, [args.cpack, "--config", config, "-B", again], "cpack a second time", env=epoch)
    for name in (args.archive_name + ".zip", args.archive_name + "-debug.zip", args.archive_name + ".zip.sha256",
                 args.archive_name + "-debug.zip.sha256"):
        support.expect(name + " differs between two runs of cpack with SOURCE_DATE_EPOCH",
                       filecmp.cmp(os.path.join(args.work_dir, name), os.path.join(again, name), shallow=False))
    archive = os.path.join(args.work_dir, args.archive_name + ".zip")
    with zipfile.ZipFile(archive) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        z.extractall(os.path.join(args.work_dir, "unpacked"))
    print("== %s" % os.path.basename(archive))
    for name in names:
        print(name)

    with open(args.expected, encoding="utf-8") as f:
        wanted = sorted(args.archive_name + "/" + line.strip().replace("{config}", args.config)
                        for line in f if line.strip() and not line.startswith("#"))
    support.expect_equal("files in the archive", "\n".join(names) + "\n", "\n".join(wanted) + "\n")

    top = os.path.join(args.work_dir, "unpacked", args.archive_name)
    build = args.build_dir
    for inside, original in (("bin/libVelquor.dll", os.path.join(build, "bin", "libVelquor.dll")),
                             ("bin/velquor.exe", os.path.join(build, "bin", "velquor.exe")),
                             ("lib/libVelquor.dll.a", os.path.join(build, "lib", "libVelquor.dll.a")),
                             ("lib/Velquor.lib", os.path.join(build, "lib", "Velquor.lib")),
                             ("lib/velquor.def", os.path.join(args.source_dir, "src", "velquor.def")),
                             ("include/velquor.h", os.path.join(args.source_dir, "include", "velquor.h")),
                             ("README.md", os.path.join(args.source_dir, "README.md")),
                             ("THIRD-PARTY-NOTICES.txt", os.path.join(args.source_dir, "THIRD-PARTY-NOTICES.txt")),
                             ("LICENSE", os.path.join(args.source_dir, "LICENSE"))):
        path = os.path.join(top, inside)
        support.expect(inside + " in the archive is not a copy of " + original,
                       os.path.isfile(path) and filecmp.cmp(path, original, shallow=False))

    check_debug_and_sums(args, host, archive, top)

    # A consumer built with an MSVC-style toolchain against the unpacked
    # archive links Velquor.lib and runs beside the archive's DLL.
    check = os.path.join(args.work_dir, "msvc_consumer")
    support.run_checked(host, [args.cmake, "-S", os.path.join(args.source_dir, "tests", "package", "msvc_consumer"),
                               "-B", check, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.make_program,
                               "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_SYSTEM_NAME=Windows",
                               "-DCMAKE_SYSTEM_PROCESSOR=AMD64",
                               "-DCMAKE_C_COMPILER=" + args.clang_cl,
                               "-DCMAKE_C_COMPILER_TARGET=x86_64-pc-windows-msvc",
                               # No SDK: the compiler's own test program could not link.
                               "-DCMAKE_C_COMPILER_WORKS=ON", "-DCMAKE_C_STANDARD_LIBRARIES=",
                               "-DCMAKE_LINKER=" + args.lld_link, "-DCMAKE_MT=" + args.llvm_mt,
                               "-DCMAKE_RC_COMPILER=" + args.llvm_rc,
                               "-DKERNEL32_IMPORT_LIBRARY=" + args.kernel32,
                               "-DCMAKE_PREFIX_PATH=" + top], "configuring the MSVC-style consumer")
    build = support.run_checked(host, [args.cmake, "--build", check, "--verbose"], "building the MSVC-style consumer")
    link = [line for line in build.splitlines() if args.lld_link in line]
    support.expect("the MSVC-style consumer is linked with the archive's Velquor.lib, not libVelquor.dll.a: %r" % link,
                   len(link) == 1 and os.path.join(top, "lib", "Velquor.lib") in link[0] and ".dll.a" not in link[0])
    shutil.copy(os.path.join(top, "bin", "libVelquor.dll"), check)
    linked = support.run_checked(runner, [os.path.join(check, "msvc_link_check.exe")],
                                 "the program linked with Velquor.lib")
    name = support.run_checked(runner, [os.path.join(top, "bin", "velquor.exe"), "name"], "the archive's velquor.exe")
    support.expect_equal("the program linked with Velquor.lib", linked, "name: " + name)
    print("== built with clang-cl, linked with Velquor.lib by lld-link, under Wine")
    print(linked, end="")
    support.finish("release archive")


if __name__ == "__main__":
    main()
