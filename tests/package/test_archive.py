"""The Windows release archive: cpack makes the ZIP; it holds exactly the
expected files under one top folder, the same bytes as the build, and its
MSVC import library links a program with an MSVC-compatible linker
(lld-link, no C runtime) that runs under Wine beside the archive's DLL."""
import filecmp
import os
import shutil
import zipfile

import support


def main():
    args = support.arguments(("--cpack", "cpack"), ("--expected", "listing file"),
                             ("--config", "build type, lower case"), ("--archive-name", "file name without .zip"),
                             ("--c-compiler", "MinGW C compiler"), ("--lld-link", "lld-link"),
                             ("--kernel32", "kernel32 import library"))
    runner = support.Runner(args.wine)
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)

    support.run_checked(host, [args.cpack, "--config", os.path.join(args.build_dir, "CPackConfig.cmake"),
                               "-B", args.work_dir], "cpack")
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
                             ("LICENSE", os.path.join(args.source_dir, "LICENSE"))):
        path = os.path.join(top, inside)
        support.expect(inside + " in the archive is not a copy of " + original,
                       os.path.isfile(path) and filecmp.cmp(path, original, shallow=False))

    # An MSVC-style link against the archive's Velquor.lib alone.
    check = os.path.join(args.work_dir, "check")
    os.makedirs(check)
    obj = os.path.join(check, "msvc_link_check.obj")
    exe = os.path.join(check, "msvc_link_check.exe")
    support.run_checked(host, [args.c_compiler, "-c", "-O1", "-ffreestanding", "-fno-builtin",
                               "-fno-stack-protector", "-fno-asynchronous-unwind-tables", "-Wall", "-Wextra",
                               "-Werror", "-I" + os.path.join(top, "include"), "-o", obj,
                               os.path.join(args.source_dir, "tests", "package", "msvc_link_check.c")],
                        "compiling the link check")
    support.run_checked(host, [args.lld_link, "/nologo", "/entry:VelquorLinkCheck", "/subsystem:console",
                               "/nodefaultlib", "/out:" + exe, obj, os.path.join(top, "lib", "Velquor.lib"),
                               args.kernel32], "lld-link with Velquor.lib")
    shutil.copy(os.path.join(top, "bin", "libVelquor.dll"), check)
    linked = support.run_checked(runner, [exe], "the program linked with Velquor.lib")
    name = support.run_checked(runner, [os.path.join(top, "bin", "velquor.exe"), "name"], "the archive's velquor.exe")
    support.expect_equal("the program linked with Velquor.lib", linked, "name: " + name)
    print("== linked with Velquor.lib by lld-link, under Wine")
    print(linked, end="")
    support.finish("release archive")


if __name__ == "__main__":
    main()
