"""Each example, built against the installed tree where it needs building,
prints what the installed tool prints for `velquor all` on the same
machine: the sample profile on Linux, Wine's machine for the Windows build.

  c       Linux: built with the flags of the pkg-config file.
          Windows: built with MinGW against libVelquor.dll.a and, a second
          time, against Velquor.lib; both run under Wine.
  python  ctypes over the installed libVelquor.so.
  csharp  compiled with Mono's C# compiler, run with Mono over the
          installed libVelquor.so."""
import os
import shutil

import support


def compare(runner, what, out, expected):
    support.expect_equal(what, support.steady(out, runner), support.steady(expected, runner))
    print("== " + what)
    print(out, end="")


def c_linux(args, host, env, expected):
    pc_env = {"PKG_CONFIG_PATH": os.path.join(args.install_dir, args.libdir, "pkgconfig")}
    flags = support.run_checked(host, [args.pkg_config, "--cflags", "--libs", "velquor"], "pkg-config",
                                env=pc_env).split()
    version = support.run_checked(host, [args.pkg_config, "--modversion", "velquor"], "pkg-config", env=pc_env)
    support.expect_equal("pkg-config --modversion velquor", version, args.version + "\n")
    include = [f[2:] for f in flags if f.startswith("-I")]
    libdir = [f[2:] for f in flags if f.startswith("-L")]
    support.expect_equal("pkg-config: include folder", [os.path.realpath(p) for p in include],
                         [os.path.realpath(os.path.join(args.install_dir, "include"))])
    support.expect_equal("pkg-config: library folder", [os.path.realpath(p) for p in libdir],
                         [os.path.realpath(os.path.join(args.install_dir, args.libdir))])
    support.expect_equal("pkg-config: libraries", [f for f in flags if f.startswith("-l")], ["-lVelquor"])

    exe = os.path.join(args.work_dir, "velquor_example")
    rpath = ["-Wl,-rpath," + p for p in libdir]
    support.run_checked(host, [args.c_compiler, "-Wall", "-Wextra", "-Werror", "-o", exe,
                               os.path.join(args.source_dir, "examples", "c", "velquor_example.c")] + flags + rpath,
                        "building the C example")
    compare(host, "C example (pkg-config)", support.run_checked(host, [exe], "the C example", env=env), expected)


def c_windows(args, runner, host, expected):
    source = os.path.join(args.source_dir, "examples", "c", "velquor_example.c")
    dll = os.path.join(args.install_dir, "bin", "libVelquor.dll")
    for import_lib in ("libVelquor.dll.a", "Velquor.lib"):
        folder = os.path.join(args.work_dir, import_lib.replace(".", "_"))
        os.makedirs(folder)
        exe = os.path.join(folder, "velquor_example.exe")
        support.run_checked(host, [args.c_compiler, "-Wall", "-Wextra", "-Werror", "-static-libgcc",
                                   "-I" + os.path.join(args.install_dir, "include"), "-o", exe, source,
                                   os.path.join(args.install_dir, "lib", import_lib)],
                            "building the C example against " + import_lib)
        shutil.copy(dll, folder)
        compare(runner, "C example (linked with %s, under Wine)" % import_lib,
                support.run_checked(runner, [exe], "the C example"), expected)


def python_example(args, host, env, expected):
    script = os.path.join(args.source_dir, "examples", "python", "velquor_example.py")
    library = os.path.join(args.install_dir, args.libdir, "libVelquor.so.1")
    compare(host, "Python example (ctypes)",
            support.run_checked(host, [args.python, script, library], "the Python example", env=env), expected)


def csharp_example(args, host, env, expected):
    folder = os.path.join(args.source_dir, "examples", "csharp")
    exe = os.path.join(args.work_dir, "VelquorExample.exe")
    support.run_checked(host, [args.csharp_compiler, "-warnaserror+", "-out:" + exe,
                               os.path.join(folder, "Velquor.cs"), os.path.join(folder, "VelquorExample.cs")],
                        "compiling the C# example")
    env = dict(env, LD_LIBRARY_PATH=os.path.join(args.install_dir, args.libdir))
    compare(host, "C# example (P/Invoke, Mono)",
            support.run_checked(host, [args.mono, exe], "the C# example", env=env), expected)


def main():
    args = support.arguments(("--example", "c, python or csharp"), ("--c-compiler", "C compiler"),
                             ("--pkg-config", "pkg-config"), ("--python", "Python 3"),
                             ("--csharp-compiler", "mcs"), ("--mono", "mono"), ("--libdir", "library folder"),
                             ("--version", "the project's version"))
    runner = support.Runner(args.wine)
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)

    # The installed library answers for the machine it runs on, as the tool does.
    env, extra = {}, []
    tool = os.path.join(args.install_dir, "bin", "velquor.exe" if runner.windows else "velquor")
    expected = support.run_checked(runner, [tool] + extra + ["all"], "velquor all")

    if args.example == "c" and runner.windows:
        c_windows(args, runner, host, expected)
    elif args.example == "c":
        c_linux(args, host, env, expected)
    elif args.example == "python":
        python_example(args, host, env, expected)
    elif args.example == "csharp":
        csharp_example(args, host, env, expected)
    else:
        raise SystemExit("unknown example " + args.example)
    support.finish(args.example + " example")


if __name__ == "__main__":
    main()
