"""A tiny CMake project, built against the installed tree with
find_package(Velquor) and Velquor::velquor, runs (under Wine for the
Windows build) and gets what the installed tool gets on the same machine."""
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
    support.finish("consumer")


if __name__ == "__main__":
    main()
