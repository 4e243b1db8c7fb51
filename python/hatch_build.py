"""Hatchling hooks of the velquor package.

The version is the library's: the VELQUOR_VERSION_* lines of
include/velquor.h.

The wheel carries the library of a build folder: VELQUOR_BUILD_DIR, else
build/linux of the source tree.
  Linux    lib/libVelquor.so.1 and lib/libVelquorReplay.so.1, without their
           debug information (strip --strip-debug), as velquor/libVelquor.so
           and velquor/libVelquorReplay.so; the tag is the oldest
           manylinux policy that admits every symbol version they need
           (GLIBC_ of the C library, GLIBCXX_ and CXXABI_ of libstdc++,
           GCC_ of libgcc_s), read from their ELF version needs.
  Windows  bin/libVelquor.dll (stripped by its link) as velquor/libVelquor.dll,
           tagged win_amd64.
It also carries the velquor tool's JSON schema and a _version.py with the
version written in."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
from typing import Any, Dict, List, Set, Tuple

from hatchling.builders.hooks.plugin.interface import BuildHookInterface
from hatchling.metadata.plugin.interface import MetadataHookInterface

SCHEMA = "tools/velquor/velquor-output.schema.json"


def header_version(root: str) -> str:
    with open(os.path.join(root, "include", "velquor.h"), encoding="ascii") as f:
        parts = dict(re.findall(r"^#define VELQUOR_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$", f.read(), re.M))
    return "%s.%s.%s" % (parts["MAJOR"], parts["MINOR"], parts["PATCH"])


def needed_versions(path: str) -> Set[str]:
    """The symbol versions that an x86-64 ELF file needs (its
    SHT_GNU_verneed section), e.g. {"GLIBC_2.2.5", "GLIBC_2.34"}."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise RuntimeError("%s: not a 64-bit little-endian ELF file" % path)
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    found: Set[str] = set()
    for _name, kind, _flags, _addr, offset, _size, link, info, _align, _entsize in sections:
        if kind != 0x6FFFFFFE:  # SHT_GNU_verneed
            continue
        strings = sections[link][4]
        need = offset
        for _ in range(info):
            _version, count, _file, aux, following = struct.unpack_from("<HHIII", data, need)
            entry = need + aux
            for _ in range(count):
                _hash, _flags2, _other, name, after = struct.unpack_from("<IHHII", data, entry)
                end = data.index(b"\0", strings + name)
                found.add(data[strings + name:end].decode("ascii"))
                entry += after
            need += following
    return found


# The newest version of each C++ runtime library that a manylinux policy
# admits (the GCC of the distribution that defines it: CentOS 7 for 2_17,
# Debian 9, 10 and 11 for 2_24, 2_28 and 2_31, AlmaLinux 9 for 2_34,
# Ubuntu 22.04 for 2_35), oldest policy first. The C library's GLIBC_x.y
# needs glibc x.y itself.
RUNTIME_POLICIES = [
    ((2, 17), {"GLIBCXX": (3, 4, 19), "CXXABI": (1, 3, 7), "GCC": (4, 8, 0)}),
    ((2, 24), {"GLIBCXX": (3, 4, 22), "CXXABI": (1, 3, 10), "GCC": (6, 0, 0)}),
    ((2, 28), {"GLIBCXX": (3, 4, 25), "CXXABI": (1, 3, 11), "GCC": (7, 0, 0)}),
    ((2, 31), {"GLIBCXX": (3, 4, 28), "CXXABI": (1, 3, 12), "GCC": (7, 0, 0)}),
    ((2, 34), {"GLIBCXX": (3, 4, 29), "CXXABI": (1, 3, 13), "GCC": (7, 0, 0)}),
    ((2, 35), {"GLIBCXX": (3, 4, 30), "CXXABI": (1, 3, 13), "GCC": (12, 0, 0)}),
]


def _numbers(text: str) -> Tuple[int, ...]:
    return tuple(int(n) for n in text.split("."))


def manylinux_glibc(versions: Set[str]) -> Tuple[int, int]:
    """The oldest glibc x.y whose manylinux_x_y policy admits every one of
    these symbol versions; RuntimeError when none does."""
    newest = (2, 17)
    for version in sorted(versions):
        library, _, number = version.partition("_")
        if version == "GLIBC_PRIVATE" or not number:
            raise RuntimeError("needs %s: no manylinux policy admits it" % version)
        wanted = _numbers(number)
        if library == "GLIBC":
            newest = max(newest, wanted[:2])
            continue
        fits = [glibc for glibc, runtime in RUNTIME_POLICIES if library in runtime and wanted <= runtime[library]]
        if not fits:
            raise RuntimeError("needs %s: newer than any manylinux policy admits" % version)
        newest = max(newest, fits[0])
    return newest


def manylinux_tag(libraries: List[str]) -> str:
    versions: Set[str] = set()
    for library in libraries:
        versions |= needed_versions(library)
    return "manylinux_%d_%d_x86_64" % manylinux_glibc(versions)


class VelquorMetadataHook(MetadataHookInterface):
    def update(self, metadata: Dict[str, Any]) -> None:
        metadata["version"] = header_version(self.root)


class VelquorBuildHook(BuildHookInterface):
    def initialize(self, version: str, build_data: Dict[str, Any]) -> None:
        if self.target_name != "wheel":
            return
        build_dir = os.environ.get("VELQUOR_BUILD_DIR") or os.path.join(self.root, "build", "linux")
        self._scratch = tempfile.mkdtemp(prefix="velquor-wheel-")
        include = build_data["force_include"]
        dll = os.path.join(build_dir, "bin", "libVelquor.dll")
        so = os.path.join(build_dir, "lib", "libVelquor.so.1")
        if os.path.isfile(dll):
            include[dll] = "velquor/libVelquor.dll"
            tag = "win_amd64"
        elif os.path.isfile(so):
            stripped: List[str] = []
            for name in ("libVelquor", "libVelquorReplay"):
                out = os.path.join(self._scratch, name + ".so")
                subprocess.run([os.environ.get("STRIP", "strip"), "--strip-debug", "-o", out,
                                os.path.join(build_dir, "lib", name + ".so.1")], check=True)
                os.chmod(out, 0o755)
                include[out] = "velquor/%s.so" % name
                stripped.append(out)
            tag = manylinux_tag(stripped)
        else:
            raise RuntimeError("velquor: no built library in %s (bin/libVelquor.dll or lib/libVelquor.so.1): "
                               "set VELQUOR_BUILD_DIR to a build folder of the linux or windows preset"
                               % os.path.abspath(build_dir))
        version_file = os.path.join(self._scratch, "_version.py")
        with open(version_file, "w", encoding="ascii", newline="\n") as f:
            f.write('"""The package\'s version: the library\'s."""\n__version__ = "%s"\n'
                    % header_version(self.root))
        os.chmod(version_file, 0o644)
        include[version_file] = "velquor/_version.py"
        include[os.path.join(self.root, SCHEMA)] = "velquor/" + os.path.basename(SCHEMA)
        build_data["pure_python"] = False
        build_data["tag"] = "py3-none-" + tag

    def finalize(self, version: str, build_data: Dict[str, Any], artifact_path: str) -> None:
        scratch = getattr(self, "_scratch", None)
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
