"""Two builds of the same sources give the same libVelquor.dll and
libVelquor.dll.debug, byte for byte: the sources are copied to another
folder and only the library is built there, in a build folder of another
name, then compared with this build's."""
import os
import shutil

import support


def source_copy(source_dir, to):
    """The source tree without its build folders and git data."""
    top = os.path.abspath(source_dir)

    def leave_out(folder, names):
        skipped = {"__pycache__"}
        if os.path.abspath(folder) == top:
            skipped |= {"build", "out", ".git"}
        return [n for n in names if n in skipped]
    # Links stay links: the Linux fixture trees link in cycles, as sysfs does.
    shutil.copytree(source_dir, to, ignore=leave_out, symlinks=True)


def main():
    args = support.arguments(("--cmake", "cmake"), ("--make-program", "ninja"), ("--toolchain", "toolchain file"),
                             ("--config", "build type"))
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    source = os.path.join(args.work_dir, "another-source-folder")
    source_copy(args.source_dir, source)
    build = os.path.join(args.work_dir, "second-build")
    toolchain = os.path.join(source, "cmake", os.path.basename(args.toolchain))
    support.run_checked(host, [args.cmake, "-S", source, "-B", build, "-G", "Ninja",
                               "-DCMAKE_MAKE_PROGRAM=" + args.make_program, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain,
                               "-DCMAKE_BUILD_TYPE=" + args.config, "-DVELQUOR_BUILD_TESTS=OFF",
                               "-DVELQUOR_WARNINGS_AS_ERRORS=ON"], "configuring the second build")
    support.run_checked(host, [args.cmake, "--build", build, "--target", "velquor"], "building the second library")
    for name in ("libVelquor.dll", "libVelquor.dll.debug"):
        with open(os.path.join(args.build_dir, "bin", name), "rb") as f:
            first = f.read()
        with open(os.path.join(build, "bin", name), "rb") as f:
            second = f.read()
        differ = next((i for i in range(min(len(first), len(second))) if first[i] != second[i]), None)
        support.expect("%s differs between the two builds (%d and %d bytes, first difference at byte %s)"
                       % (name, len(first), len(second), differ), first == second)
        if first == second:
            print("%s: %d bytes, the same in both builds" % (name, len(first)))
    support.finish("reproducible build")


if __name__ == "__main__":
    main()
