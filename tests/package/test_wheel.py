"""The Python wheels, written by python/build_wheel.py from the build's
library.

  Linux    the wheel installs offline into a fresh venv (pip --no-index,
           no build step) and the package's own tests (python/tests) pass
           there with pytest over the machine profiles, importing the
           installed copy and loading the library inside it.
  Windows  no Windows Python here: the wheel's listing, metadata and RECORD
           are checked, and the DLL in it is the build's DLL."""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import zipfile

import support

# What the README's snippet of the package prints on the sample desktop.
README_SNIPPET_OUTPUT = """\
VELQUOR-DESK DWW-AC1V3254768 WDC WD10EZEX-08WN4A0 00-1A-2B-3C-4D-5E 4e3280a14f6bebfc2ca330269f53a281
1920 1080 64 Microsoft Windows 10 Pro
['NVIDIA GeForce GTX 1660'] 931.5 402.3 ['WDC WD10EZEX-08WN4A0']
LAN Intel(R) Ethernet Connection I219-V None
"""

REPLAY_PRELUDE = """\
import ctypes as _ctypes
import velquor as _velquor
_reason = _ctypes.create_string_buffer(256)
if _velquor.load(%(library)r).VelquorReplay_UseProfile(%(profile)r.encode(), _reason, 256) != 0:
    raise SystemExit(_reason.value.decode())
"""

PACKAGE = ["velquor/__init__.py", "velquor/_library.py", "velquor/_version.py", "velquor/report.py"]


def expected_listing(version, library, notices):
    dist = "velquor-%s.dist-info/" % version
    names = PACKAGE + ["velquor/" + library] + [dist + n for n in ("LICENSE", "METADATA", "RECORD", "WHEEL")]
    if notices:
        names.append(dist + "THIRD-PARTY-NOTICES.txt")
    return sorted(names)


def check_wheel(path, version, tag, library, notices):
    """The listing, the WHEEL tag, and every RECORD line's hash and size."""
    with zipfile.ZipFile(path) as z:
        names = sorted(z.namelist())
        support.expect_equal("files in " + os.path.basename(path), "\n".join(names) + "\n",
                             "\n".join(expected_listing(version, library, notices)) + "\n")
        dist = "velquor-%s.dist-info/" % version
        wheel = z.read(dist + "WHEEL").decode()
        support.expect_equal("WHEEL", wheel, "Wheel-Version: 1.0\nGenerator: velquor build_wheel.py\n"
                                             "Root-Is-Purelib: false\nTag: py3-none-%s\n" % tag)
        metadata = z.read(dist + "METADATA").decode()
        support.expect("METADATA names velquor %s:\n%s" % (version, metadata),
                       "\nName: velquor\nVersion: %s\n" % version in metadata)
        support.expect_equal("the wheel's version", z.read("velquor/_version.py").decode().splitlines()[-1],
                             '__version__ = "%s"' % version)
        record = {}
        for line in z.read(dist + "RECORD").decode().splitlines():
            name, digest, size = line.rsplit(",", 2)
            record[name] = (digest, size)
        for name in names:
            data = z.read(name)
            digest = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            want = ("", "") if name == dist + "RECORD" else (digest, str(len(data)))
            support.expect_equal("RECORD line of " + name, record.get(name), want)
        return z.read("velquor/" + library)


def linux(args, host, wheel):
    venv = os.path.join(args.work_dir, "venv")
    # The system's Python (Debian's), whose site packages hold pytest: the
    # venv sees them but gets velquor only from the wheel.
    support.run_checked(host, [args.venv_python, "-m", "venv", "--system-site-packages", venv], "making the venv")
    python = os.path.join(venv, "bin", "python")
    support.run_checked(host, [python, "-m", "pip", "install", "--no-index", "--no-deps", "--no-build-isolation",
                               "--disable-pip-version-check", wheel], "pip install of the wheel")
    env = {"VELQUOR_TEST_PROFILES": os.path.join(args.source_dir, "profiles"), "VELQUOR_TEST_TOOL": args.tool,
           "VELQUOR_TEST_REPLAY_LIBRARY": args.replay_library, "PYTHONDONTWRITEBYTECODE": "1",
           "PYTHONNOUSERSITE": "1"}
    clean = {k: v for k, v in os.environ.items() if k not in ("VELQUOR_LIBRARY", "PYTHONPATH")}
    where = subprocess.run([python, "-c", "import velquor, os; print(velquor.__file__); print(velquor.default_path())"],
                           env=dict(clean, **env), cwd=args.work_dir, stdout=subprocess.PIPE, text=True)
    site = os.path.realpath(venv)
    lines = where.stdout.splitlines()
    support.expect("velquor is imported from the venv and loads the library inside it: %r" % lines,
                   len(lines) == 2 and all(os.path.realpath(p).startswith(site + os.sep) for p in lines)
                   and lines[1].endswith("/velquor/libVelquor.so"))
    done = subprocess.run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                           os.path.join(args.source_dir, "python", "tests")],
                          env=dict(clean, **env), cwd=args.work_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    print("== pytest in the venv")
    print(done.stdout, end="")
    support.expect_equal("pytest's exit code in the venv", done.returncode, 0)

    # The README's snippet of the package, as a user of the wheel runs it,
    # over the sample machine: the package is first pointed at the replay
    # library, which is told the profile.
    script = os.path.join(args.work_dir, "readme_snippet.py")
    sample = support.sample_profile(args.source_dir)
    with open(script, "w", encoding="utf-8") as f:
        f.write(REPLAY_PRELUDE % {"library": args.replay_library, "profile": sample})
        f.write(support.readme_block(args.source_dir, "python-package"))
    done = subprocess.run([python, script], env=dict(clean, PYTHONNOUSERSITE="1"),
                          cwd=args.work_dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    support.expect_equal("the README's package snippet: exit code and errors", (done.returncode, done.stderr), (0, ""))
    support.expect_equal("the README's package snippet", done.stdout, README_SNIPPET_OUTPUT)
    print("== the README's package snippet in the venv")
    print(done.stdout, end="")


def main():
    args = support.arguments(("--library", "the build's libVelquor"), ("--platform", "linux or windows"),
                             ("--version", "the project's version"), ("--strip", "strip program"),
                             ("--notices", "third-party notices file"), ("--venv-python", "Python that makes venvs"),
                             ("--tool", "the velquor tool (Linux)"),
                             ("--replay-library", "libVelquorReplay.so (Linux)"))
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    command = [sys.executable, os.path.join(args.source_dir, "python", "build_wheel.py"), "--platform", args.platform,
               "--library", args.library, "--out-dir", args.work_dir]
    if args.notices:
        command += ["--notices", args.notices]
    if args.strip:
        command += ["--strip", args.strip]
    wheel = support.run_checked(host, command, "build_wheel.py").strip()
    tag, library = ("win_amd64", "libVelquor.dll") if args.platform == "windows" else ("linux_x86_64", "libVelquor.so")
    support.expect_equal("the wheel's name", os.path.basename(wheel), "velquor-%s-py3-none-%s.whl" % (args.version, tag))
    carried = check_wheel(wheel, args.version, tag, library, args.notices)
    print("== " + os.path.basename(wheel))
    with zipfile.ZipFile(wheel) as z:
        for info in sorted(z.infolist(), key=lambda i: i.filename):
            print("%10d  %s" % (info.file_size, info.filename))

    if args.platform == "windows":
        with open(args.library, "rb") as f:
            support.expect("the wheel's libVelquor.dll is the build's", carried == f.read())
    else:
        support.expect("the wheel's libVelquor.so has no debug information",
                       b".debug_info" not in carried and carried[:4] == b"\x7fELF")
        linux(args, host, wheel)
    support.finish("wheel")


if __name__ == "__main__":
    main()
