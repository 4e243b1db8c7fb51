"""A tiny CMake project, built against the installed tree with
find_package(Velquor) and Velquor::velquor, runs (under Wine for the
Windows build) and gets what the installed tool gets on the same machine.
A project that builds for the other system is refused at configure time
with the package's one message."""
import os
import shutil

import support


def expected_output(results):
    lines = ["results: 0 0 0 0 0",
             "null buffers: -1 -1 -1 -1 -1 -1",
             "computer name: " + results["computer_name"],
             "disk serial: " + results["disk_serial"],
             "disk model: " + results["disk_model"],
             "MAC address: " + results["mac_address"],
             "signature: " + results["signature"],
             'report behind "host text|":']
    lines += ["  " + line for line in results["report"]]
    return "".join(line + "\n" for line in lines)


def main():
    args = support.arguments(("--cmake", "cmake"), ("--make-program", "ninja"),
                             ("--toolchain", "toolchain file (Windows)"), ("--cxx-compiler", "C++ compiler (Linux)"))
    runner = support.Runner(args.wine)
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    configure = [args.cmake, "-S", os.path.join(args.source_dir, "tests", "package", "consumer"),
                 "-B", args.work_dir, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + args.make_program,
                 "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_PREFIX_PATH=" + args.install_dir]
    if runner.windows:
        # The cross toolchain confines find_package to MinGW's own root, so a
        # cross-building consumer names the package folder itself.
        configure += ["-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain,
                      "-DVelquor_DIR=" + os.path.join(args.install_dir, "lib", "cmake", "Velquor")]
    else:
        configure += ["-DCMAKE_CXX_COMPILER=" + args.cxx_compiler]
    support.run_checked(host, configure, "configuring the consumer")
    support.run_checked(host, [args.cmake, "--build", args.work_dir], "building the consumer")

    # The installed library answers for the machine it runs on, as the tool does.
    env, extra = {}, []
    exe = "consumer.exe" if runner.windows else "consumer"
    tool = os.path.join(args.install_dir, "bin", "velquor.exe" if runner.windows else "velquor")
    out = support.run_checked(runner, [os.path.join(args.work_dir, exe)], "the consumer", env=env)
    results = support.tool_results(runner, tool, extra=extra)
    support.expect_equal("the consumer's output", support.steady(out, runner),
                         support.steady(expected_output(results), runner))
    print(out, end="")
    refuse_other_system(args, host, runner)
    support.finish("consumer")


WRONG_SYSTEM = """\
cmake_minimum_required(VERSION 3.21)
project(wrong_system LANGUAGES NONE)
find_package(Velquor 1.0 REQUIRED)
"""


def refuse_other_system(args, host, runner):
    # No compiler is needed to find a package: the project names the other
    # system and enables no language.
    package_system, other = ("Windows", "Linux") if runner.windows else ("Linux", "Windows")
    project = os.path.join(args.work_dir, "wrong-system")
    os.makedirs(project)
    with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(WRONG_SYSTEM)
    configure = [args.cmake, "-S", project, "-B", os.path.join(project, "build"), "-G", "Ninja",
                 "-DCMAKE_MAKE_PROGRAM=" + args.make_program,
                 "-DVelquor_DIR=" + os.path.join(args.install_dir, "lib", "cmake", "Velquor")]
    if other == "Windows":
        configure += ["-DCMAKE_SYSTEM_NAME=Windows"]
    code, out, err = host.run(configure)
    reason = ("Reason given by package:\n  this is libVelquor for %s x86-64, but this project builds for %s: use the "
              "package of the %s build, or build for %s (for the Windows archive: MinGW-w64's toolchain file or MSVC)"
              % (package_system, other, other, package_system))
    flat = " ".join(err.split())
    support.expect_equal("configuring a %s project against the %s package: exit code" % (other, package_system), code, 1)
    support.expect("the refusal names the reason once:\n" + err, flat.count(" ".join(reason.split())) == 1)
    print("== a %s project against the %s package is refused at configure time" % (other, package_system))


if __name__ == "__main__":
    main()
