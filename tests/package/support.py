"""What the package checks share: running programs (Windows ones under
Wine), comparing texts line by line, and the tool's view of a machine."""
import argparse
import difflib
import json
import os
import re
import subprocess
import sys


def arguments(*extra):
    """The options that tests/package/CMakeLists.txt passes to every check,
    and those a check adds (name, help) pairs."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--install-dir")
    parser.add_argument("--work-dir")
    parser.add_argument("--wine", help="scripts/wine-run.sh: Windows programs run through it")
    for name, text in extra:
        parser.add_argument(name, help=text)
    return parser.parse_args()


class Runner:
    """Runs programs of the build's platform: native ones directly, Windows
    ones through wine-run.sh (which passes stderr on inside stdout)."""

    def __init__(self, wine=None, machine=None):
        self.wine = wine
        # A profile that the Linux tool describes instead of the live machine
        # (passed as --machine: the library itself reads no environment).
        self.machine = machine

    @property
    def windows(self):
        return self.wine is not None

    def run(self, command, env=None, cwd=None):
        full = [self.wine] + list(command) if self.windows else list(command)
        if self.machine:
            full[1:1] = ["--machine", self.machine]
        merged = dict(os.environ)
        merged.update(env or {})
        try:
            done = subprocess.run(full, env=merged, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL)
        except FileNotFoundError:
            return 127, "", "%s: not found (scripts/install-deps.sh installs what the tests need)\n" % full[0]
        return done.returncode, tool_text(done.stdout), tool_text(done.stderr)


def tool_text(data):
    """Output bytes as text: a UTF-8 sequence is one character, any other
    byte above 0x7F the character of the same value. The tool's JSON is
    UTF-8 throughout; its plain output has the library's 8-bit texts as
    they are, and reads alike wherever those are ASCII."""
    out, i = [], 0
    while i < len(data):
        lead = data[i]
        length = 2 if 0xC2 <= lead <= 0xDF else 3 if 0xE0 <= lead <= 0xEF else 4 if 0xF0 <= lead <= 0xF4 else 1
        sequence = data[i:i + length]
        if length > 1 and len(sequence) == length and all(0x80 <= c <= 0xBF for c in sequence[1:]):
            try:
                out.append(sequence.decode("utf-8"))
                i += length
                continue
            except UnicodeDecodeError:
                pass
        out.append(chr(lead))
        i += 1
    return "".join(out)


failures = []


def expect_equal(what, actual, expected):
    if actual == expected:
        return
    diff = "".join(difflib.unified_diff(
        str(expected).splitlines(True), str(actual).splitlines(True), "expected", "actual"))
    failures.append("%s differs:\n%s" % (what, diff or "  expected %r\n  actual   %r" % (expected, actual)))


def expect(what, condition):
    if not condition:
        failures.append(what)


def finish(name):
    """Prints the outcome and exits non-zero when a check failed."""
    for failure in failures:
        print("FAILED: " + failure.rstrip("\n"))
    print("%s: %d failed" % (name, len(failures)) if failures else "%s: all checks passed" % name)
    sys.exit(1 if failures else 0)


def run_checked(runner, command, what, env=None, cwd=None):
    """Runs a program that must succeed and returns its standard output."""
    code, out, err = runner.run(command, env=env, cwd=cwd)
    if code != 0:
        print("%s failed with exit code %d:\n%s%s" % (what, code, out, err))
        sys.exit(1)
    return out


def tool_results(runner, tool, env=None, extra=()):
    """What `velquor --json all` says, as a dict in key order."""
    out = run_checked(runner, [tool, "--json"] + list(extra) + ["all"], "velquor --json all", env=env)
    return json.loads(out)


def all_layout(results):
    """The text that `velquor all` prints for the results of --json all."""
    lines = ["computer name: " + results["computer_name"],
             "disk serial: " + results["disk_serial"],
             "disk model: " + results["disk_model"],
             "MAC address: " + results["mac_address"],
             "signature: " + results["signature"],
             "report:"]
    lines += ["  " + line for line in results["report"]]
    return "".join(line + "\n" for line in lines)


# Under Wine, and on Linux without a profile, the report describes the
# host's real disks, whose free space moves between two runs of a program:
# that one figure (in the report's line and in the tool's JSON field) is
# left out of the comparison there.
_FREE_SPACE = re.compile(r"free space:[0-9.]+GB")
_FREE_FIELD = re.compile(r'"disk_free_gb": [0-9.]+')


def steady(text, runner):
    if not runner.windows and runner.machine:
        return text
    return _FREE_FIELD.sub('"disk_free_gb": *', _FREE_SPACE.sub("free space:*GB", text))


def sample_profile(source_dir):
    return os.path.join(source_dir, "profiles", "sample-desktop.json")


def profile_computer_name(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["system"]["computer_name"]


def readme_block(source_dir, marker, readme="README.md"):
    """The code block that follows `<!-- readme-test: MARKER -->` in
    README.md (or another file of the source tree), without its fences."""
    with open(os.path.join(source_dir, readme), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"^<!-- readme-test: %s -->\n```[a-z]*\n(.*?)^```$" % re.escape(marker), text, re.M | re.S)
    if not found:
        print("%s has no code block marked readme-test: %s" % (readme, marker))
        sys.exit(1)
    return found.group(1)
