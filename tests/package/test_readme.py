"""The README's snippets run as written.

  Windows  the release archive is unpacked; the C program (app.c) is built
           in the folder that holds the unpacked archive with the MinGW line
           of the README (gcc being the cross compiler here), and the CMake
           lines become a project built with the MinGW toolchain against
           the archive's package; both run under Wine beside the archive's
           DLL and print what the archive's tool finds.
  Linux    the ctypes snippet runs over the installed libVelquor.so.1,
           found through LD_LIBRARY_PATH, on the sample machine; the two C#
           snippets, put into a program with examples/csharp/Velquor.cs,
           are compiled with Mono's mcs and run with Mono there too.
The MinGW line of examples/README.md is built and run the same way.
(The wheel's check runs the README's snippet of the Python package in its
venv.)"""
import os
import shlex
import shutil
import zipfile

import support


def expected_app_output(results):
    lines = ["disk: %s (%s)" % (results["disk_serial"], results["disk_model"]),
             "MAC: " + results["mac_address"], "name: " + results["computer_name"],
             "signature: " + results["signature"]]
    return "".join(line + "\n" for line in lines + results["report"])


def windows(args, runner, host):
    support.run_checked(host, [args.cpack, "--config", os.path.join(args.build_dir, "CPackConfig.cmake"),
                               "-B", os.path.join(args.work_dir, "cpack")], "cpack")
    folder = os.path.join(args.work_dir, "user")
    with zipfile.ZipFile(os.path.join(args.work_dir, "cpack", args.archive_name + ".zip")) as z:
        z.extractall(folder)
    top = os.path.join(folder, args.archive_name)
    results = support.tool_results(runner, os.path.join(top, "bin", "velquor.exe"))
    expected = support.steady(expected_app_output(results), runner)

    app = support.readme_block(args.source_dir, "app.c")
    with open(os.path.join(folder, "app.c"), "w", encoding="utf-8") as f:
        f.write(app)
    commands = [line for line in support.readme_block(args.source_dir, "build-c").splitlines()
                if line and not line.startswith("#")]
    gcc = [line for line in commands if line.startswith("gcc ")]
    support.expect_equal("README's build lines: one for gcc, one for cl",
                         [line.split()[0] for line in commands], ["gcc", "cl"])
    for line in gcc:
        support.run_checked(host, [args.c_compiler] + shlex.split(line)[1:], "README: " + line, cwd=folder)
        print("== built as the README says: " + line)
    shutil.copy(os.path.join(top, "bin", "libVelquor.dll"), folder)
    out = support.run_checked(runner, [os.path.join(folder, "app.exe")], "README's app.exe")
    support.expect_equal("README's C program under Wine", support.steady(out, runner), expected)
    print(out, end="")

    project = os.path.join(args.work_dir, "cmake-app")
    os.makedirs(project)
    with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write("cmake_minimum_required(VERSION 3.21)\nproject(app LANGUAGES CXX)\n\n")
        f.write(support.readme_block(args.source_dir, "CMakeLists.txt"))
    with open(os.path.join(project, "app.cpp"), "w", encoding="utf-8") as f:
        f.write(app)
    build = os.path.join(project, "build")
    support.run_checked(host, [args.cmake, "-S", project, "-B", build, "-G", "Ninja",
                               "-DCMAKE_MAKE_PROGRAM=" + args.make_program, "-DCMAKE_BUILD_TYPE=Release",
                               "-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain,
                               "-DVelquor_DIR=" + os.path.join(top, "lib", "cmake", "Velquor")],
                        "configuring the README's CMake project")
    support.run_checked(host, [args.cmake, "--build", build], "building the README's CMake project")
    out = support.run_checked(runner, [os.path.join(build, "app.exe")], "the README's CMake program")
    support.expect_equal("README's CMake program under Wine", support.steady(out, runner), expected)
    print("== the README's CMake lines, built with MinGW, under Wine")
    print(out, end="")

    # examples/README.md: the example's MinGW line, in the same folder.
    commands = [line for line in support.readme_block(args.source_dir, "build-example-c", "examples/README.md")
                .splitlines() if line.startswith("gcc ")]
    support.expect_equal("examples/README.md: one gcc line", len(commands), 1)
    for line in commands:
        support.run_checked(host, [args.c_compiler] + shlex.split(line)[1:], "examples/README.md: " + line, cwd=folder)
    out = support.run_checked(runner, [os.path.join(folder, "velquor_example.exe")], "the example of examples/README.md")
    expected_all = support.run_checked(runner, [os.path.join(top, "bin", "velquor.exe"), "all"], "velquor.exe all")
    support.expect_equal("examples/README.md's C example under Wine", support.steady(out, runner),
                         support.steady(expected_all, runner))
    print("== examples/README.md's MinGW line, under Wine: %d lines as velquor.exe all" % len(out.splitlines()))


# The C# snippets are statements and declarations: this program holds them.
CSHARP_PROGRAM = """\
using System;
using System.Runtime.InteropServices;
%(usings)s

static class RawDeclarations
{
%(raw)s
}

static class ReadmeSnippet
{
    static void Main()
    {
%(usage)s
        Console.WriteLine(string.Join(" ", name, serial, model, mac, signature));
        Console.Write(report);
        byte[] rawSerial = new byte[64], rawModel = new byte[64];
        Console.WriteLine(RawDeclarations.HD_GetHDSerial(rawSerial, rawModel) + " " +
                          System.Text.Encoding.UTF8.GetString(rawSerial).TrimEnd('\\0'));
    }
}
"""


def csharp(args, host, env, results):
    usage = support.readme_block(args.source_dir, "csharp-usage").splitlines()
    program = CSHARP_PROGRAM % {
        "usings": "\n".join(line for line in usage if line.startswith("using ")),
        "usage": "\n".join("        " + line for line in usage if line and not line.startswith("using ")),
        "raw": "\n".join("    " + line for line in support.readme_block(args.source_dir, "csharp-raw").splitlines())}
    source = os.path.join(args.work_dir, "ReadmeSnippet.cs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(program)
    exe = os.path.join(args.work_dir, "ReadmeSnippet.exe")
    support.run_checked(host, [args.csharp_compiler, "-warnaserror+", "-out:" + exe, source,
                               os.path.join(args.source_dir, "examples", "csharp", "Velquor.cs")],
                        "compiling the README's C# snippets")
    out = support.run_checked(host, [args.mono, exe], "the README's C# snippets", env=env)
    expected = " ".join(results[k] for k in ("computer_name", "disk_serial", "disk_model", "mac_address",
                                            "signature")) + "\n"
    expected += "".join(line + "\n" for line in results["report"]) + "0 " + results["disk_serial"] + "\n"
    support.expect_equal("README's C# snippets (Mono)", support.steady(out, host), support.steady(expected, host))
    print("== the README's C# snippets, Mono")
    print(out, end="")


def linux(args, host):
    # The installed library answers for the machine it runs on, as the tool does.
    results = support.tool_results(host, os.path.join(args.install_dir, "bin", "velquor"))
    script = os.path.join(args.work_dir, "snippet.py")
    with open(script, "w", encoding="utf-8") as f:
        f.write(support.readme_block(args.source_dir, "python-ctypes"))
    env = {"LD_LIBRARY_PATH": os.path.join(args.install_dir, args.libdir)}
    out = support.run_checked(host, [args.python, script], "the README's ctypes snippet", env=env)
    support.expect_equal("README's ctypes snippet", support.steady(out, host), support.steady("%s %s\n%s\n" % (
        results["computer_name"], results["disk_serial"], "".join(line + "\n" for line in results["report"])), host))
    print("== the README's ctypes snippet on Linux")
    print(out, end="")
    csharp(args, host, env, results)


def main():
    args = support.arguments(("--cpack", "cpack"), ("--cmake", "cmake"), ("--make-program", "ninja"),
                             ("--toolchain", "toolchain file"), ("--c-compiler", "MinGW C compiler"),
                             ("--archive-name", "the archive's name without .zip"), ("--python", "Python 3"),
                             ("--libdir", "library folder"), ("--csharp-compiler", "mcs"), ("--mono", "mono"))
    runner = support.Runner(args.wine)
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    if runner.windows:
        windows(args, runner, host)
    else:
        linux(args, host)
    support.finish("README snippets")


if __name__ == "__main__":
    main()
