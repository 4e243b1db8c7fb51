"""The installed tool describes the sample machine that was installed with
it, wherever the installed tree is moved to, and falls back to the build's
sources when that copy is missing."""
import json
import os
import shutil

import support


def main():
    args = support.arguments()
    runner = support.Runner()
    moved = os.path.join(args.work_dir, "moved")
    shutil.rmtree(args.work_dir, ignore_errors=True)
    shutil.copytree(args.install_dir, moved, symlinks=True)
    tool = os.path.join(moved, "bin", "velquor")
    installed = os.path.join(moved, "share", "velquor", "profiles", "sample-desktop.json")

    source_name = support.profile_computer_name(support.sample_profile(args.source_dir))
    code, out, err = runner.run([tool, "name"])
    support.expect_equal("installed tool, installed sample", (code, out, err), (0, source_name + "\n", ""))

    # The installed copy is the one read: change it.
    with open(installed, encoding="utf-8") as f:
        profile = json.load(f)
    profile["system"]["computer_name"] = "INSTALLED-COPY"
    with open(installed, "w", encoding="utf-8") as f:
        json.dump(profile, f)
    code, out, err = runner.run([tool, "name"])
    support.expect_equal("installed tool, changed installed sample", (code, out, err), (0, "INSTALLED-COPY\n", ""))

    os.remove(installed)
    code, out, err = runner.run([tool, "name"])
    support.expect_equal("installed tool without its sample", (code, out, err), (0, source_name + "\n", ""))

    support.finish("installed tool")


if __name__ == "__main__":
    main()
