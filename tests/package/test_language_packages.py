"""The Python, npm and NuGet packages, as a new user of each installs them
with nothing but the packages that scripts/make-packages.py writes from
this build: each gives, over the replay library and for every profile of
profiles/, the answers of `velquor --machine PROFILE` (the tool of this
build), and a refused profile comes back with the library's reason.

  Python  twine check passes on the sdist and the wheel; the wheel's tag is
          the manylinux policy of the symbol versions that readelf lists
          for its libraries; the sdist installs into a new venv
          (pip, no index: the wheel is built from the sdist with this
          build folder) and `python -m velquor` answers there.
  npm     the tarball installs into a new folder (koffi comes from the npm
          registry configured on this machine) and a script answers there,
          synchronously and through Promises; its explanation is the Python
          package's, its "signature" the signature, and the report fields'
          "text" the report.
  NuGet   the .nupkg unpacked: a C# consumer compiled with mcs against its
          lib/netstandard2.0/Velquor.dll runs with Mono beside its
          runtimes/linux-x64/native libraries; the JSON texts of Explain()
          and ReportFields() hold the signature and the report.
The buffer sizes of the three bindings are those of include/velquor.h."""
import json
import os
import re
import shutil
import subprocess
import zipfile

import support

PROFILES = ["sample-desktop.json", "rich-laptop-wlan.json", "rich-server.json", "rich-workstation.json"]
MISSING = "no-such-profile.json"


def header_sizes(source_dir):
    with open(os.path.join(source_dir, "include", "velquor.h"), encoding="ascii") as f:
        return {k: int(v) for k, v in re.findall(r"^#define VELQUOR_([A-Z_]+_SIZE) ([0-9]+)$", f.read(), re.M)}


def check_sizes(source_dir):
    sizes = header_sizes(source_dir)
    support.expect_equal("sizes in velquor.h", sorted(sizes), sorted(
        ["SERIAL_BUFFER_SIZE", "MODEL_BUFFER_SIZE", "MAC_BUFFER_SIZE", "COMPUTER_NAME_BUFFER_SIZE",
         "SIGNATURE_BUFFER_SIZE", "REPORT_EXTRA_SIZE", "EXPLANATION_BUFFER_SIZE", "REPORT_FIELDS_BUFFER_SIZE"]))
    names = {"SERIAL_BUFFER_SIZE": ("SERIAL_BUFFER_SIZE", "serial", "Serial"),
             "MODEL_BUFFER_SIZE": ("MODEL_BUFFER_SIZE", "model", "Model"),
             "MAC_BUFFER_SIZE": ("MAC_BUFFER_SIZE", "mac", "Mac"),
             "COMPUTER_NAME_BUFFER_SIZE": ("COMPUTER_NAME_BUFFER_SIZE", "computerName", "ComputerName"),
             "SIGNATURE_BUFFER_SIZE": ("SIGNATURE_BUFFER_SIZE", "signature", "Signature"),
             "REPORT_EXTRA_SIZE": ("REPORT_EXTRA_SIZE", "reportExtra", "ReportExtra"),
             "EXPLANATION_BUFFER_SIZE": ("EXPLANATION_BUFFER_SIZE", "explanation", "Explanation"),
             "REPORT_FIELDS_BUFFER_SIZE": ("REPORT_FIELDS_BUFFER_SIZE", "reportFields", "ReportFields")}
    texts = {}
    for key, path in (("python", "python/velquor/_library.py"), ("node", "node/index.js"), ("dotnet", "dotnet/Velquor.cs")):
        with open(os.path.join(source_dir, path), encoding="utf-8") as f:
            texts[key] = f.read()
    for header, (python, node, dotnet) in names.items():
        for key, pattern in (("python", r"^%s = ([0-9]+)" % python), ("node", r"^  %s: ([0-9]+)," % node),
                             ("dotnet", r"public const int %s = ([0-9]+);" % dotnet)):
            found = re.findall(pattern, texts[key], re.M)
            support.expect_equal("%s's %s" % (key, header), found, [str(sizes[header])])


def tool_answers(host, tool, source_dir):
    answers = {}
    for profile in PROFILES:
        path = os.path.join(source_dir, "profiles", profile)
        answers[profile] = support.tool_results(host, tool, extra=["--machine", path])
    return answers


def newest(versions, library):
    numbers = [tuple(int(n) for n in v.split(".")) for l, v in versions if l == library]
    return ".".join(str(n) for n in max(numbers)) if numbers else None


def check_python(args, host, out, version, expected):
    names = sorted(os.listdir(out))
    wheel = [n for n in names if n.endswith(".whl")]
    support.expect_equal("the Python packages", [n for n in names if n.endswith((".whl", ".tar.gz"))],
                         ["velquor-%s-py3-none-manylinux_2_34_x86_64.whl" % version, "velquor-%s.tar.gz" % version])
    done = subprocess.run([args.venv_python, "-m", "twine", "check", "--strict"] + [os.path.join(out, n) for n in names
                          if n.endswith((".whl", ".tar.gz"))], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    support.expect_equal("twine check --strict: exit code", done.returncode, 0)
    print("== twine check\n" + re.sub(r"\x1b\[[0-9;]*m", "", done.stdout), end="")

    # What readelf says the wheel's libraries need: the newest GLIBC_ is
    # 2.33 and the newest GLIBCXX_ 3.4.29, which manylinux_2_34 admits
    # (its libstdc++ is GCC 11's) and manylinux_2_31 does not (GCC 10's: 3.4.28).
    unpacked = os.path.join(args.work_dir, "wheel")
    with zipfile.ZipFile(os.path.join(out, wheel[0])) as z:
        z.extractall(unpacked)
        listing = sorted(z.namelist())
    dist = "velquor-%s.dist-info/" % version
    support.expect_equal("files in the wheel", listing, sorted(
        ["velquor/__init__.py", "velquor/__main__.py", "velquor/_library.py", "velquor/_version.py",
         "velquor/py.typed", "velquor/report.py", "velquor/libVelquor.so", "velquor/libVelquorReplay.so",
         "velquor/velquor-output.schema.json", dist + "METADATA", dist + "WHEEL", dist + "RECORD",
         dist + "licenses/LICENSE", dist + "licenses/THIRD-PARTY-NOTICES.txt"]))
    for name in ("libVelquor.so", "libVelquorReplay.so"):
        shown = support.run_checked(host, [args.readelf, "--version-info", "--wide",
                                           os.path.join(unpacked, "velquor", name)], "readelf")
        versions = re.findall(r"Name: (GLIBC|GLIBCXX|CXXABI|GCC)_([0-9.]+)", shown)
        support.expect_equal("the newest symbol versions of " + name,
                             (newest(versions, "GLIBC"), newest(versions, "GLIBCXX"), newest(versions, "CXXABI"),
                              newest(versions, "GCC")), ("2.33", "3.4.29", "1.3.9", "3.0"))
        support.expect(name + " has debug information", ".debug_info" not in support.run_checked(
            host, [args.readelf, "-S", "--wide", os.path.join(unpacked, "velquor", name)], "readelf -S"))

    venv = os.path.join(args.work_dir, "venv")
    support.run_checked(host, [args.venv_python, "-m", "venv", "--system-site-packages", venv], "making the venv")
    python = os.path.join(venv, "bin", "python")
    # Debian's hatchling is the build backend: no isolated build environment.
    support.run_checked(host, [python, "-m", "pip", "install", "--no-index", "--no-build-isolation",
                               "--disable-pip-version-check", os.path.join(out, "velquor-%s.tar.gz" % version)],
                        "pip install of the sdist", env={"VELQUOR_BUILD_DIR": args.build_dir}, cwd=args.work_dir)
    clean = {"PYTHONPATH": "", "VELQUOR_LIBRARY": "", "VELQUOR_REPLAY_LIBRARY": "", "PYTHONNOUSERSITE": "1"}
    explanations = {}
    for profile, want in expected.items():
        path = os.path.join(args.source_dir, "profiles", profile)
        got = json.loads(support.run_checked(host, [python, "-m", "velquor", "--json", "--replay-profile", path, "all"],
                                             "python -m velquor", env=clean, cwd=args.work_dir))
        support.expect_equal("python -m velquor on " + profile, got,
                             {k: want[k] for k in ("computer_name", "disk_serial", "disk_model", "mac_address",
                                                   "signature", "report")})
        plain = support.run_checked(host, [python, "-m", "velquor", "--replay-profile", path], "python -m velquor",
                                    env=clean, cwd=args.work_dir)
        support.expect_equal("python -m velquor (plain) on " + profile, plain, support.all_layout(want))
        explanations[profile] = json.loads(support.run_checked(
            host, [python, "-c", "import json, sys, velquor; "
                   "print(json.dumps(velquor.Velquor(replay_profile=sys.argv[1]).explain()))", path],
            "velquor.explain()", env=clean, cwd=args.work_dir))
        support.expect_equal("velquor.explain()'s signature on " + profile, explanations[profile]["signature"],
                             want["signature"])
    code, so, err = host.run([python, "-m", "velquor", "--replay-profile", MISSING, "signature"], env=clean,
                             cwd=args.work_dir)
    support.expect_equal("python -m velquor on a missing profile", (code, so, err),
                         (2, "", "velquor: %s: cannot be read\n" % MISSING))
    where = support.run_checked(host, [python, "-c", "import velquor; print(velquor.default_replay_path())"],
                                "the venv's velquor", env=clean, cwd=args.work_dir).strip()
    support.expect("the venv's velquor loads its own replay library: " + where,
                   os.path.realpath(where).startswith(os.path.realpath(venv) + os.sep))
    print("== the sdist in a new venv: %d profiles as the tool" % len(expected))
    return explanations


NODE_SCRIPT = r"""
const velquor = require('velquor');
const [profile, missing] = process.argv.slice(2);
(async () => {
  const machine = new velquor.Velquor({ replayProfile: profile });
  const disk = machine.disk();
  const sync = { computer_name: machine.computerName(), disk_serial: disk.serial, disk_model: disk.model,
                 mac_address: machine.mac(), signature: machine.signature(), report: machine.report().lines,
                 explanation: machine.explain(), fields: machine.reportFields() };
  const d = await machine.promises.disk();
  const promised = { computer_name: await machine.promises.computerName(), disk_serial: d.serial, disk_model: d.model,
                     mac_address: await machine.promises.mac(), signature: await machine.promises.signature(),
                     report: (await machine.promises.report()).lines,
                     explanation: await machine.promises.explain(), fields: await machine.promises.reportFields() };
  let refused = null;
  try { new velquor.Velquor({ replayProfile: missing }); } catch (e) { refused = [e.name, e.message, e.reason]; }
  // "caf" and the two bytes of U+00E9 in UTF-8, as a document carries them.
  const bytes = [...velquor.documentBytes('caf\u00c3\u00a9')];
  console.log(JSON.stringify({ sync, promised, refused, bytes }));
})();
"""


def report_text(lines):
    return "".join(line + "\n" for line in lines)


def decoded(value):
    """A raw document's value with its strings decoded as the Linux
    library's texts (each character one byte, the bytes UTF-8)."""
    if isinstance(value, str):
        return value.encode("latin-1").decode("utf-8", "surrogateescape")
    if isinstance(value, list):
        return [decoded(item) for item in value]
    if isinstance(value, dict):
        return {key: decoded(item) for key, item in value.items()}
    return value


def check_npm(args, host, out, version, expected, explanations):
    folder = os.path.join(args.work_dir, "npm-user")
    os.makedirs(folder)
    tarball = os.path.join(out, "velquor-%s.tgz" % version)
    with open(os.path.join(folder, "package.json"), "w", encoding="utf-8") as f:
        f.write('{"name": "user", "version": "1.0.0", "private": true}\n')
    support.run_checked(host, [args.npm, "install", "--no-audit", "--no-fund", "--cache",
                               os.path.join(args.work_dir, "npm-cache"), tarball], "npm install of the tarball",
                        cwd=folder)
    script = os.path.join(folder, "ask.js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(NODE_SCRIPT)
    for profile, want in expected.items():
        path = os.path.join(args.source_dir, "profiles", profile)
        got = json.loads(support.run_checked(host, [args.node, script, path, MISSING], "node", cwd=folder))
        for way in ("sync", "promised"):
            explanation = got[way].pop("explanation")
            fields = got[way].pop("fields")
            support.expect_equal("node's explain() (%s) on %s: its signature" % (way, profile),
                                 explanation["signature"], want["signature"])
            support.expect_equal("node's explain() (%s) on %s, against Python's" % (way, profile), explanation,
                                 explanations[profile])
            support.expect_equal("node's reportFields() (%s) on %s: its text" % (way, profile), fields["text"],
                                 report_text(want["report"]))
            support.expect_equal("node's reportFields() (%s) on %s: its format" % (way, profile), fields["format"], 1)
        keys = ("computer_name", "disk_serial", "disk_model", "mac_address", "signature", "report")
        support.expect_equal("node on " + profile, got, {
            "sync": {k: want[k] for k in keys}, "promised": {k: want[k] for k in keys},
            "refused": ["VelquorError", MISSING + ": cannot be read", MISSING + ": cannot be read"],
            "bytes": [99, 97, 102, 0xC3, 0xA9]})
    print("== the npm tarball in a new folder: %d profiles as the tool, sync and Promises" % len(expected))

    # The types: a TypeScript user's program compiles against index.d.ts
    # under --strict, and a wrong use is an error (typescript from the
    # registry, into this folder only).
    support.run_checked(host, [args.npm, "install", "--no-audit", "--no-fund", "--no-save", "--cache",
                               os.path.join(args.work_dir, "npm-cache"), "typescript@5"], "npm install typescript",
                        cwd=folder)
    with open(os.path.join(folder, "user.ts"), "w", encoding="utf-8") as f:
        f.write(TYPESCRIPT_USER)
    code, out, err = host.run([os.path.join(folder, "node_modules", ".bin", "tsc"), "--noEmit", "--strict",
                               "--module", "commonjs", "--moduleResolution", "node", "--target", "es2020",
                               "user.ts"], cwd=folder)
    support.expect_equal("tsc --strict on a TypeScript user of the package", (code, out + err), (0, ""))
    with open(os.path.join(folder, "wrong.ts"), "w", encoding="utf-8") as f:
        f.write(TYPESCRIPT_WRONG)
    code, out, err = host.run([os.path.join(folder, "node_modules", ".bin", "tsc"), "--noEmit", "--strict",
                               "--module", "commonjs", "--moduleResolution", "node", "--target", "es2020",
                               "wrong.ts"], cwd=folder)
    errors = sorted(re.findall(r"error (TS[0-9]+)", out + err))
    support.expect_equal("tsc on wrong uses of the package: the errors", errors, ["TS2322", "TS2561"])
    print("== index.d.ts: a strict TypeScript user compiles, wrong uses do not (%s)" % ", ".join(errors))


TYPESCRIPT_USER = """\
import * as velquor from 'velquor';

const signature: string = velquor.signature();
const disk: velquor.Disk = velquor.disk();
const lines: string[] = velquor.report().lines;
const later: Promise<string> = velquor.promises.mac();
const machine = new velquor.Velquor({ replayProfile: 'profile.json' });
const name: Promise<string> = machine.promises.computerName();
const sizes: 4515 = velquor.BUFFER_SIZES.reportExtra;
const hashed: string = velquor.explain().hashed_text;
const rule: velquor.AdapterRule | undefined = velquor.explain().mac_adapter?.rule;
const models: Promise<string[] | null> = velquor.promises.reportFields().then((fields) => fields.disk_models);
const room: 65536 = velquor.BUFFER_SIZES.reportFields;
try {
  machine.signature();
} catch (error) {
  if (error instanceof velquor.VelquorError) {
    const reason: string | undefined = error.reason;
  }
}
export { signature, disk, lines, later, name, sizes, hashed, rule, models, room };
"""

# Two wrong uses: a number where the signature's string goes (TS2322) and
# an option that VelquorOptions does not have, which tsc takes for a misspelt
# replayProfile (TS2561).
TYPESCRIPT_WRONG = """\
import * as velquor from 'velquor';

const signature: number = velquor.signature();
const machine = new velquor.Velquor({ replayFile: 'profile.json' });
export { signature, machine };
"""


CSHARP_CONSUMER = """\
using System;
using Velquor;

public static class Consumer
{
    public static int Main(string[] args)
    {
        Machine machine = Machine.FromReplayProfile(args[0]);
        string serial, model;
        machine.Disk(out serial, out model);
        Console.WriteLine(machine.ComputerName());
        Console.WriteLine(serial);
        Console.WriteLine(model);
        Console.WriteLine(machine.MacAddress());
        Console.WriteLine(machine.Signature());
        Console.Write(machine.Report());
        // The JSON texts, each on one line (a document's strings hold no
        // line feed: control characters are escaped).
        Console.WriteLine("explanation: " + machine.Explain().Replace("\\n", " "));
        Console.WriteLine("fields: " + machine.ReportFields().Replace("\\n", " "));
        // "caf" and the two bytes of U+00E9 in UTF-8: one character.
        string text = Machine.DocumentText("caf\\u00c3\\u00a9");
        Console.Write("document text:");
        foreach (char c in text) Console.Write(" " + (int)c);
        Console.WriteLine();
        try { Machine.FromReplayProfile(args[1]); }
        catch (VelquorException e) { Console.WriteLine("refused: " + e.Message); }
        return 0;
    }
}
"""


def check_nuget(args, host, out, version, expected, explanations):
    folder = os.path.join(args.work_dir, "nuget-user")
    with zipfile.ZipFile(os.path.join(out, "Velquor.%s.nupkg" % version)) as z:
        names = sorted(z.namelist())
        z.extractall(os.path.join(folder, "package"))
    support.expect_equal("files in the .nupkg", names, sorted([
        "LICENSE", "THIRD-PARTY-NOTICES.txt", "Velquor.nuspec", "[Content_Types].xml", "_rels/.rels",
        "lib/netstandard2.0/Velquor.dll", "package/services/metadata/core-properties/velquor.psmdcp",
        "runtimes/linux-x64/native/libVelquor.so", "runtimes/linux-x64/native/libVelquorReplay.so"]))
    app = os.path.join(folder, "app")
    os.makedirs(app)
    shutil.copy(os.path.join(folder, "package", "lib", "netstandard2.0", "Velquor.dll"), app)
    for name in ("libVelquor.so", "libVelquorReplay.so"):
        shutil.copy(os.path.join(folder, "package", "runtimes", "linux-x64", "native", name), app)
    source = os.path.join(folder, "Consumer.cs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(CSHARP_CONSUMER)
    exe = os.path.join(app, "Consumer.exe")
    support.run_checked(host, [args.csharp_compiler, "-warnaserror+", "-r:" + os.path.join(app, "Velquor.dll"),
                               "-out:" + exe, source], "compiling the NuGet consumer")
    for profile, want in expected.items():
        path = os.path.join(args.source_dir, "profiles", profile)
        got = support.run_checked(host, [args.mono, exe, path, MISSING], "the NuGet consumer",
                                  env={"LD_LIBRARY_PATH": app}, cwd=folder)
        # Lines of the five answers, the two documents, the decoding check
        # and the refusal.
        lines = got.split("\n")
        support.expect_equal("the NuGet consumer's output on %s: its line count" % profile, len(lines),
                             5 + len(want["report"]) + 4 + 1)
        report_end = 5 + len(want["report"])
        support.expect_equal("the NuGet consumer on " + profile, "".join(line + "\n" for line in lines[:report_end]),
                             "".join(want[k] + "\n" for k in ("computer_name", "disk_serial", "disk_model",
                                                              "mac_address", "signature")) + report_text(want["report"]))
        documents = {}
        for line, name in zip(lines[report_end:report_end + 2], ("explanation", "fields")):
            support.expect("the NuGet consumer's %s line on %s: %r" % (name, profile, line),
                           line.startswith(name + ": "))
            documents[name] = json.loads(line[len(name) + 2:])
        support.expect_equal("Explain()'s signature on " + profile, decoded(documents["explanation"]["signature"]),
                             want["signature"])
        support.expect_equal("Explain()'s document on %s, against Python's" % profile,
                             decoded(documents["explanation"]), explanations[profile])
        support.expect_equal("ReportFields()'s text on " + profile, decoded(documents["fields"]["text"]),
                             report_text(want["report"]))
        support.expect_equal("the NuGet consumer's last lines on " + profile, lines[report_end + 2:],
                             ["document text: 99 97 102 233", "refused: %s: cannot be read" % MISSING, ""])
    print("== the .nupkg's wrapper under Mono: %d profiles as the tool" % len(expected))


def main():
    args = support.arguments(("--tool", "the velquor tool"), ("--version", "the project's version"),
                             ("--venv-python", "Debian's Python"), ("--readelf", "readelf"), ("--npm", "npm"),
                             ("--node", "node"), ("--csharp-compiler", "mcs"), ("--mono", "mono"))
    host = support.Runner()
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    check_sizes(args.source_dir)
    out = os.path.join(args.work_dir, "packages")
    support.run_checked(host, [args.venv_python, os.path.join(args.source_dir, "scripts", "make-packages.py"),
                               "--linux-build", args.build_dir, "--out", out], "make-packages.py",
                        env={"SOURCE_DATE_EPOCH": "1700000000"})
    expected = tool_answers(host, args.tool, args.source_dir)
    explanations = check_python(args, host, out, args.version, expected)
    check_npm(args, host, out, args.version, expected, explanations)
    check_nuget(args, host, out, args.version, expected, explanations)
    support.finish("language packages")


if __name__ == "__main__":
    main()
