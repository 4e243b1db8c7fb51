"""Which machine the installed libVelquor.so answers for, as a program that
only sees the five exports picks it: the live machine by default, the tree
below VELQUOR_LINUX_ROOT, the profile that VELQUOR_MACHINE names, and -1
from every export, with one line on standard error, when that profile
cannot be loaded."""
import json
import os
import socket
import sys

import support

# Runs in a child process, so that each gets the environment it is given.
CHILD = r"""
import ctypes, json, sys
lib = ctypes.CDLL(sys.argv[1])
def buf(size):
    return ctypes.create_string_buffer(b"x" * (size - 1), size)
serial, model, mac, name, sig = buf(64), buf(64), buf(18), buf(16), buf(33)
report = ctypes.create_string_buffer(b"Host: ", 6 + 4515)  # the report is appended to this text
results = [lib.HD_GetHDSerial(serial, model), lib.HD_GetMACAddr(mac), lib.HD_GetComputerName(name),
           lib.HD_Velquor(sig), lib.SYS_GetUserPCInfo(report)]
texts = [b.value.decode("latin-1") for b in (serial, model, mac, name, sig, report)]
print(json.dumps({"results": results, "texts": texts}))
"""


def answers(runner, library, env):
    code, out, err = runner.run([sys.executable, "-c", CHILD, library], env=env)
    support.expect_equal("child exit code (%s)" % env, code, 0)
    return json.loads(out), err


def main():
    args = support.arguments(("--libdir", "the library folder of the installed tree"))
    runner = support.Runner()
    library = os.path.join(args.install_dir, args.libdir, "libVelquor.so.1")
    untouched = ["x" * 63, "x" * 63, "x" * 17, "x" * 15, "x" * 32, "Host: "]

    missing = os.path.join(args.work_dir, "missing.json")
    got, err = answers(runner, library, {"VELQUOR_MACHINE": missing})
    support.expect_equal("a profile that cannot be loaded: results", got["results"], [-1] * 5)
    support.expect_equal("a profile that cannot be loaded: buffers", got["texts"], untouched)
    support.expect_equal("a profile that cannot be loaded: standard error", err,
                         "libVelquor: %s: cannot be read (from VELQUOR_MACHINE)\n" % missing)

    tree = os.path.join(args.source_dir, "tests", "fixtures", "linux", "sata-desktop")
    got, err = answers(runner, library, {"VELQUOR_LINUX_ROOT": tree})
    support.expect_equal("VELQUOR_LINUX_ROOT: results", got["results"], [0] * 5)
    support.expect_equal("VELQUOR_LINUX_ROOT: texts", got["texts"][:4],
                         ["S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB", "00-1A-2B-3C-4D-5E", "VELQUOR-TOWER"])
    support.expect_equal("VELQUOR_LINUX_ROOT: standard error", err, "")

    got, err = answers(runner, library, {})
    support.expect_equal("live machine: computer name", got["texts"][3],
                         socket.gethostname().split(".")[0].upper()[:15])

    support.finish("library machine")


if __name__ == "__main__":
    main()
