"""The installed tree holds exactly the expected files (symbolic links
with their targets), and the installed copies are the built and the
source files byte for byte."""
import filecmp
import os

import support


def listing(root):
    entries = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if os.path.islink(path):
                shown += " -> " + os.readlink(path)
            entries.append(shown)
    return sorted(entries)


def expected_listing(path, config, libdir):
    with open(path, encoding="utf-8") as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    return sorted(line.replace("{config}", config).replace("{libdir}", libdir) for line in lines)


def main():
    args = support.arguments(("--expected", "listing file"), ("--config", "build type, lower case"),
                             ("--libdir", "the library folder, relative to the prefix"))
    support.expect_equal("installed files", "\n".join(listing(args.install_dir)) + "\n",
                         "\n".join(expected_listing(args.expected, args.config, args.libdir)) + "\n")
    same = [("include/velquor.h", os.path.join(args.source_dir, "include", "velquor.h"))]
    if args.wine:
        same += [("bin/libVelquor.dll", os.path.join(args.build_dir, "bin", "libVelquor.dll")),
                 ("bin/velquor.exe", os.path.join(args.build_dir, "bin", "velquor.exe")),
                 ("lib/libVelquor.dll.a", os.path.join(args.build_dir, "lib", "libVelquor.dll.a")),
                 ("lib/Velquor.lib", os.path.join(args.build_dir, "lib", "Velquor.lib")),
                 ("lib/velquor.def", os.path.join(args.source_dir, "src", "velquor.def")),
                 ("README.md", os.path.join(args.source_dir, "README.md")),
                 ("LICENSE", os.path.join(args.source_dir, "LICENSE"))]
    else:
        same += [(args.libdir + "/libVelquor.so.1.0.0",
                  os.path.join(args.build_dir, "lib", "libVelquor.so.1.0.0")),
                 ("share/velquor/profiles/sample-desktop.json", support.sample_profile(args.source_dir))]
    for installed, original in same:
        path = os.path.join(args.install_dir, installed)
        support.expect(installed + " is not a copy of " + original,
                       os.path.isfile(path) and filecmp.cmp(path, original, shallow=False))
    support.finish("install tree")


if __name__ == "__main__":
    main()
