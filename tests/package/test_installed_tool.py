"""The installed tool describes the live machine by default, wherever the
installed tree is moved to, and the sample machine that was installed with
it when asked to."""
import os
import shutil
import socket

import support


def main():
    args = support.arguments()
    runner = support.Runner()
    moved = os.path.join(args.work_dir, "moved")
    shutil.rmtree(args.work_dir, ignore_errors=True)
    shutil.copytree(args.install_dir, moved, symlinks=True)
    tool = os.path.join(moved, "bin", "velquor")
    installed = os.path.join(moved, "share", "velquor", "profiles", "sample-desktop.json")

    # The computer name as NetBIOS gives it for the host name.
    live_name = socket.gethostname().split(".")[0].upper()[:15]
    code, out, err = runner.run([tool, "name"])
    support.expect_equal("installed tool, live machine", (code, out, err), (0, live_name + "\n", ""))

    source_name = support.profile_computer_name(support.sample_profile(args.source_dir))
    code, out, err = runner.run([tool, "--machine", installed, "name"])
    support.expect_equal("installed tool, installed sample", (code, out, err), (0, source_name + "\n", ""))

    support.finish("installed tool")


if __name__ == "__main__":
    main()
