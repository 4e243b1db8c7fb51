#!/usr/bin/env python3
"""Writes the language packages of libVelquor from built libraries:

  velquor-V.tar.gz, velquor-V-py3-none-manylinux_*.whl   (python3 -m build, hatchling)
  velquor-V-py3-none-win_amd64.whl                       (with --windows-build)
  velquor-V.tgz                                          (npm pack of node/)
  Velquor.V.nupkg                                        (nuget pack of the manifest made from dotnet/Velquor.package.xml)

usage: make-packages.py [--linux-build DIR] [--windows-build DIR] --out DIR [--only python|npm|nuget]...

DIR are build folders of the linux and windows presets. The npm and NuGet
packages carry the libraries of both when both are given (linux-x64 and
win32-x64 / win-x64), else those of the Linux build. Entry times come from
SOURCE_DATE_EPOCH (default: the start of 1980), so the same inputs give
the same bytes."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, which has hatchling and build


def version():
    with open(os.path.join(SOURCE, "include", "velquor.h"), encoding="ascii") as f:
        parts = dict(re.findall(r"^#define VELQUOR_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$", f.read(), re.M))
    return "%s.%s.%s" % (parts["MAJOR"], parts["MINOR"], parts["PATCH"])


def run(command, **kwargs):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if done.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(command), done.returncode, done.stdout))
    return done.stdout


def stripped(library, to):
    run([os.environ.get("STRIP", "strip"), "--strip-debug", "-o", to, library])
    os.chmod(to, 0o755)


def python_packages(build, out, kinds, env):
    run([SYSTEM_PYTHON, "-m", "build", "--no-isolation", "--skip-dependency-check", "--outdir", out] + kinds
        + [SOURCE], env=dict(env, VELQUOR_BUILD_DIR=os.path.abspath(build)), cwd=SOURCE)


def natives(linux_build, windows_build, scratch):
    """{(platform folder, file name): path} of the libraries to carry."""
    found = {}
    for name in ("libVelquor", "libVelquorReplay"):
        path = os.path.join(scratch, name + ".so")
        stripped(os.path.join(linux_build, "lib", name + ".so.1"), path)
        found[("linux-x64", name + ".so")] = path
    if windows_build:
        found[("win-x64", "libVelquor.dll")] = os.path.join(windows_build, "bin", "libVelquor.dll")
    return found


def copy(source, target, mode=0o644):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)
    os.chmod(target, mode)


def npm_package(libraries, out, scratch, env):
    stage = os.path.join(scratch, "npm")
    for name in ("index.js", "index.d.ts", "README.md"):
        copy(os.path.join(SOURCE, "node", name), os.path.join(stage, name))
    for name in ("LICENSE", "THIRD-PARTY-NOTICES.txt"):
        copy(os.path.join(SOURCE, name), os.path.join(stage, name))
    with open(os.path.join(SOURCE, "node", "package.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    manifest["version"] = version()
    with open(os.path.join(stage, "package.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    for (platform, name), path in libraries.items():
        node_platform = {"linux-x64": "linux-x64", "win-x64": "win32-x64"}[platform]
        copy(path, os.path.join(stage, "prebuilds", node_platform, name), 0o755)
    # npm writes every entry with its own fixed time and sorted.
    run(["npm", "pack", "--silent", "--pack-destination", os.path.abspath(out), stage], env=env, cwd=scratch)


def normalized_nupkg(packed, target, epoch):
    """nuget names the core-properties part after a new GUID and stamps each
    entry with the time of packing: the same package is rewritten with the
    part named after the package, every entry at the epoch's time and no
    name of the packing machine's system."""
    with zipfile.ZipFile(packed) as z:
        entries = [(info.filename, z.read(info.filename)) for info in z.infolist()]
    old = next(n for n, _ in entries if n.endswith(".psmdcp"))
    new = "package/services/metadata/core-properties/velquor.psmdcp"
    date = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            if name == old:
                name = new
                # It names the packing machine's system and its version.
                data = re.sub(rb"<lastModifiedBy>[^<]*</lastModifiedBy>", b"<lastModifiedBy>NuGet</lastModifiedBy>", data)
            elif name == "_rels/.rels":
                data = data.replace(old.encode(), new.encode())
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16
            z.writestr(info, data)


def nuget_package(libraries, out, scratch, epoch, env):
    stage = os.path.join(scratch, "nuget")
    assembly = os.path.join(stage, "lib", "netstandard2.0", "Velquor.dll")
    os.makedirs(os.path.dirname(assembly))
    run(["mcs", "-target:library", "-warnaserror+", "-optimize+", "-debug-", "-out:" + assembly,
         os.path.join(SOURCE, "dotnet", "Velquor.cs")], env=env)
    for (platform, name), path in libraries.items():
        copy(path, os.path.join(stage, "runtimes", platform, "native", name), 0o755)
    for name in ("LICENSE", "THIRD-PARTY-NOTICES.txt"):
        copy(os.path.join(SOURCE, name), os.path.join(stage, name))
    # The manifest goes into the stage under the name nuget pack expects.
    nuspec = os.path.join(stage, "Velquor.nuspec")
    with open(os.path.join(SOURCE, "dotnet", "Velquor.package.xml"), encoding="utf-8") as f:
        text = f.read()
    if ("win-x64", "libVelquor.dll") not in libraries:
        text = "\n".join(line for line in text.split("\n") if "runtimes/win-x64" not in line)
    with open(nuspec, "w", encoding="utf-8") as f:
        f.write(text)
    packed = os.path.join(scratch, "nuget-out")
    os.makedirs(packed)
    run(["nuget", "pack", nuspec, "-Version", version(), "-BasePath", stage, "-OutputDirectory", packed,
         "-NoPackageAnalysis", "-NonInteractive"], env=dict(env, HOME=scratch))
    name = "Velquor.%s.nupkg" % version()
    normalized_nupkg(os.path.join(packed, name), os.path.join(out, name), epoch)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the Python, npm and NuGet packages.")
    parser.add_argument("--linux-build")
    parser.add_argument("--windows-build")
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", choices=("python", "npm", "nuget"), action="append",
                        help="write these packages alone (repeatable)")
    args = parser.parse_args(argv)
    kinds = args.only or ["python", "npm", "nuget"]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(max(epoch, 315532800)), PYTHONDONTWRITEBYTECODE="1")
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velquor-packages-") as scratch:
        if "python" in kinds and args.linux_build:
            python_packages(args.linux_build, args.out, [], env)
        if "python" in kinds and args.windows_build:
            python_packages(args.windows_build, args.out, ["--wheel"], env)
        if ("npm" in kinds or "nuget" in kinds) and not args.linux_build:
            parser.error("the npm and NuGet packages need --linux-build")
        libraries = natives(args.linux_build, args.windows_build, scratch) if args.linux_build else {}
        if "npm" in kinds:
            npm_package(libraries, args.out, scratch, env)
        if "nuget" in kinds:
            nuget_package(libraries, args.out, scratch, epoch, env)
    for name in sorted(os.listdir(args.out)):
        print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
