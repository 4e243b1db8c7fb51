"""Which machine the installed libVelquor.so answers for, as a program that
only sees the exports picks it: always the machine it runs on, whatever
VELQUOR_MACHINE and VELQUOR_LINUX_ROOT say. Another machine only on
purpose: the replay library's two entries (a profile, a Linux tree; a
refusal with its one-line reason), and the tool's --machine and --root."""
import json
import os
import socket
import sys

import support

# Runs in a child process, so that each gets the environment it is given.
# With a replay library, argv[2:] is the entry and its argument.
CHILD = r"""
import ctypes, json, sys
lib = ctypes.CDLL(sys.argv[1])
chosen = None
if len(sys.argv) > 2:
    reason = ctypes.create_string_buffer(b"x" * 39, 40)
    status = getattr(lib, sys.argv[2])(sys.argv[3].encode(), reason, 40)
    chosen = [status, reason.raw.decode("latin-1")]
def buf(size):
    return ctypes.create_string_buffer(b"x" * (size - 1), size)
serial, model, mac, name, sig = buf(64), buf(64), buf(18), buf(16), buf(33)
report = ctypes.create_string_buffer(b"Host: ", 6 + 4515)  # the report is appended to this text
results = [lib.HD_GetHDSerial(serial, model), lib.HD_GetMACAddr(mac), lib.HD_GetComputerName(name),
           lib.HD_Velquor(sig), lib.SYS_GetUserPCInfo(report)]
texts = [b.value.decode("latin-1") for b in (serial, model, mac, name, sig, report)]
print(json.dumps({"results": results, "texts": texts, "chosen": chosen}))
"""

SATA_DESKTOP = ["S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB", "00-1A-2B-3C-4D-5E", "VELQUOR-TOWER"]
SAMPLE = ["DWW-AC1V3254768", "WDC WD10EZEX-08WN4A0", "00-1A-2B-3C-4D-5E", "VELQUOR-DESK",
          "4e3280a14f6bebfc2ca330269f53a281"]


def answers(runner, library, env=None, choose=()):
    code, out, err = runner.run([sys.executable, "-c", CHILD, library] + list(choose), env=env)
    support.expect_equal("child exit code (%s %s)" % (env, choose), (code, err), (0, ""))
    got = json.loads(out)
    got["texts"][5] = support.steady(got["texts"][5], runner)  # the live machine's free space moves
    return got


def main():
    args = support.arguments(("--libdir", "the library folder of the installed tree"),
                             ("--replay-library", "libVelquorReplay.so"), ("--tool", "the velquor tool"),
                             ("--nm", "nm"))
    runner = support.Runner()
    library = os.path.join(args.install_dir, args.libdir, "libVelquor.so.1")
    sample = support.sample_profile(args.source_dir)
    tree = os.path.join(args.source_dir, "tests", "fixtures", "linux", "sata-desktop")
    missing = os.path.join(args.work_dir, "missing.json")

    live = answers(runner, library)
    support.expect_equal("live machine: results", live["results"], [0] * 5)
    support.expect_equal("live machine: computer name", live["texts"][3],
                         socket.gethostname().split(".")[0].upper()[:15])
    code, tool_signature, _ = runner.run([args.tool, "signature"])
    support.expect_equal("live machine: the tool's signature", (code, tool_signature), (0, live["texts"][4] + "\n"))

    # The product reads no variable that changes its answers: it does not
    # even import the C library's calls that read one.
    code, imports, err = runner.run([args.nm, "-D", "--undefined-only", library])
    support.expect_equal("nm -D of libVelquor.so", (code, err), (0, ""))
    imported = {line.split()[-1].split("@")[0] for line in imports.splitlines() if line.strip()}
    support.expect("libVelquor.so imports calls of the C library: %d" % len(imported), "open" in imported)
    support.expect_equal("libVelquor.so's imports that read the environment",
                         sorted(imported & {"getenv", "secure_getenv", "__libc_secure_getenv", "environ",
                                            "__environ"}), [])
    for env in ({"VELQUOR_MACHINE": sample}, {"VELQUOR_MACHINE": missing}, {"VELQUOR_LINUX_ROOT": tree},
                {"VELQUOR_MACHINE": sample, "VELQUOR_LINUX_ROOT": tree}):
        support.expect_equal("libVelquor.so with %s" % env, answers(runner, library, env), live)
    support.expect("the live machine is not the sample's", live["texts"][:5] != SAMPLE)

    # The replay library: the live machine until told otherwise, then the
    # machine of a profile or of a tree; a refusal changes nothing.
    replay = args.replay_library
    support.expect_equal("replay library before a choice", answers(runner, replay, {"VELQUOR_MACHINE": sample}),
                         live)
    got = answers(runner, replay, choose=["VelquorReplay_UseProfile", sample])
    support.expect_equal("replay library, sample profile", (got["chosen"][0], got["results"], got["texts"][:5]),
                         (0, [0] * 5, SAMPLE))
    got = answers(runner, replay, choose=["VelquorReplay_UseLinuxRoot", tree])
    support.expect_equal("replay library, sata-desktop tree", (got["chosen"][0], got["texts"][:4]),
                         (0, SATA_DESKTOP))
    # A refusal: -1, one line cut to the room given (39 bytes and a NUL),
    # and the exports answer as before.
    for entry, path, reason in (("VelquorReplay_UseProfile", missing, missing + ": cannot be read"),
                                ("VelquorReplay_UseLinuxRoot", missing, missing + ": not a folder")):
        got = answers(runner, replay, choose=[entry, path])
        support.expect_equal("%s(missing): status and reason" % entry, got["chosen"],
                             [-1, reason[:39] + "\0"])
        support.expect_equal("%s(missing): the live machine still" % entry, got["texts"], live["texts"])

    # The tool replays only on purpose, through its options.
    for command, out in ((["--machine", sample, "signature"], SAMPLE[4] + "\n"),
                         (["--root", tree, "name"], SATA_DESKTOP[3] + "\n"),
                         (["name"], live["texts"][3] + "\n")):
        code, text, err = runner.run([args.tool] + command, env={"VELQUOR_MACHINE": missing,
                                                                 "VELQUOR_LINUX_ROOT": tree})
        support.expect_equal("velquor %s" % " ".join(command), (code, text, err), (0, out, ""))

    support.finish("library machine")


if __name__ == "__main__":
    main()
