"""Two builds of the same sources in different folders give the same
release, byte for byte: the sources are copied twice, to folders of
different names, and each copy is built in build folders of other names
(the Windows DLL and tool, and the Linux libraries that the wheels, the
npm and the NuGet packages carry); then each side writes its whole release
under SOURCE_DATE_EPOCH and every file of the two is compared:

  cpack                    libVelquor-V-win64.zip, -debug.zip and their .sha256
  scripts/make-packages.py the sdist, both wheels, the npm tarball, the .nupkg
and the binaries themselves (libVelquor.dll, velquor.exe and their debug
files, Velquor.lib; libVelquor.so and libVelquorReplay.so, which the
Linux packages carry stripped). Both copies are taken first, so that the
two sides see the same sources even while the tree is edited."""
import os
import shutil

import support

EPOCH = "1700000000"
BINARIES = ("bin/libVelquor.dll", "bin/libVelquor.dll.debug", "bin/velquor.exe", "bin/velquor.exe.debug",
            "lib/Velquor.lib", "lib/libVelquor.dll.a")
# The Linux libraries as built (with their debug information), named in the
# comparison as "linux/lib/...".
LINUX_BINARIES = ("lib/libVelquor.so.1", "lib/libVelquorReplay.so.1")


def source_copy(source_dir, to):
    """The source tree without its build folders and git data."""
    top = os.path.abspath(source_dir)

    def leave_out(folder, names):
        skipped = {"__pycache__", "node_modules"}
        if os.path.abspath(folder) == top:
            skipped |= {"build", "out", ".git"}
        return [n for n in names if n in skipped]
    # Links stay links: the Linux fixture trees link in cycles, as sysfs does.
    shutil.copytree(source_dir, to, ignore=leave_out, symlinks=True)


def build(host, args, source, folder, windows):
    configure = [args.cmake, "-S", source, "-B", folder, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.make_program,
                 "-DVELQUOR_BUILD_TESTS=OFF", "-DVELQUOR_BUILD_BENCHMARKS=OFF", "-DVELQUOR_WARNINGS_AS_ERRORS=ON"]
    if windows:
        configure += ["-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, "cmake", os.path.basename(args.toolchain)),
                      "-DCMAKE_BUILD_TYPE=" + args.config]
    else:
        configure += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    what = "the %s build in %s" % ("Windows" if windows else "Linux", folder)
    support.run_checked(host, configure, "configuring " + what)
    support.run_checked(host, [args.cmake, "--build", folder, "-j", "4"], "building " + what)


def release(host, args, source, windows_build, linux_build, out):
    env = {"SOURCE_DATE_EPOCH": EPOCH}
    support.run_checked(host, [args.cpack, "--config", os.path.join(windows_build, "CPackConfig.cmake"), "-B",
                               os.path.join(out, "cpack")], "cpack", env=env)
    files = {}
    for name in os.listdir(os.path.join(out, "cpack")):
        if os.path.isfile(os.path.join(out, "cpack", name)):
            files[name] = os.path.join(out, "cpack", name)
    packages = os.path.join(out, "packages")
    support.run_checked(host, [args.system_python, os.path.join(source, "scripts", "make-packages.py"),
                               "--linux-build", linux_build, "--windows-build", windows_build, "--out", packages],
                        "make-packages.py", env=env)
    for name in os.listdir(packages):
        files[name] = os.path.join(packages, name)
    for name in BINARIES:
        files[name] = os.path.join(windows_build, name)
    for name in LINUX_BINARIES:
        files["linux/" + name] = os.path.join(linux_build, name)
    return files


def main():
    args = support.arguments(("--cmake", "cmake"), ("--cpack", "cpack"), ("--make-program", "ninja"),
                             ("--toolchain", "toolchain file"), ("--config", "build type"),
                             ("--system-python", "Debian's Python, with hatchling"), ("--version", "the version"))
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    sides = []
    for source, windows_build, linux_build in (("first-source", "build-windows", "build-linux"),
                                               ("another-source-folder", "second-windows", "second-linux")):
        source = os.path.join(args.work_dir, source)
        source_copy(args.source_dir, source)
        sides.append((source, os.path.join(args.work_dir, windows_build), os.path.join(args.work_dir, linux_build)))
    releases = []
    for number, (source, windows_build, linux_build) in enumerate(sides):
        build(host, args, source, windows_build, windows=True)
        build(host, args, source, linux_build, windows=False)
        releases.append(release(host, args, source, windows_build, linux_build,
                                os.path.join(args.work_dir, "release-%d" % (number + 1))))
    first, second = releases
    v = args.version
    support.expect_equal("the released files", sorted(first), sorted([
        "libVelquor-%s-win64.zip" % v, "libVelquor-%s-win64-debug.zip" % v, "libVelquor-%s-win64.zip.sha256" % v,
        "libVelquor-%s-win64-debug.zip.sha256" % v,
        "velquor-%s.tar.gz" % v, "velquor-%s-py3-none-manylinux_2_34_x86_64.whl" % v,
        "velquor-%s-py3-none-win_amd64.whl" % v, "velquor-%s.tgz" % v, "Velquor.%s.nupkg" % v] + list(BINARIES)
        + ["linux/" + name for name in LINUX_BINARIES]))
    support.expect_equal("the files of the second release", sorted(second), sorted(first))
    for name in sorted(first):
        if name not in second:
            continue
        with open(first[name], "rb") as f:
            a = f.read()
        with open(second[name], "rb") as f:
            b = f.read()
        differ = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), None)
        support.expect("%s differs between the two builds (%d and %d bytes, first difference at byte %s)"
                       % (name, len(a), len(b), differ), a == b)
        if a == b:
            print("%-50s %9d bytes, the same in both builds" % (name, len(a)))
    support.finish("reproducible release")


if __name__ == "__main__":
    main()
