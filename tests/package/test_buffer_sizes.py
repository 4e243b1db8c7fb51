"""The buffer sizes and document formats that the Python package and the
C# example carry are those of include/velquor.h: every VELQUOR_*_SIZE and
VELQUOR_*_FORMAT there, with the same value in both."""
import os
import re

import support

args = support.arguments()
header = open(os.path.join(args.source_dir, "include", "velquor.h"), encoding="ascii").read()
defined = dict(re.findall(r"^#define (VELQUOR_\w+_(?:SIZE|FORMAT)) (\d+)$", header, re.M))
support.expect("velquor.h defines the sizes and formats", len(defined) >= 10)

python = open(os.path.join(args.source_dir, "python", "velquor", "_library.py"), encoding="utf-8").read()
python_values = dict(re.findall(r"^([A-Z_]+) = (\d+)", python, re.M))
csharp = open(os.path.join(args.source_dir, "examples", "csharp", "Velquor.cs"), encoding="utf-8").read()
csharp_values = dict(re.findall(r"public const int (\w+) = (\d+);", csharp))

for macro, value in sorted(defined.items()):
    name = macro[len("VELQUOR_"):]
    camel = "".join(word.capitalize() for word in name.lower().split("_"))
    support.expect_equal("Python's %s" % name, python_values.get(name), value)
    support.expect_equal("C#'s %s" % camel, csharp_values.get(camel), value)
support.finish("buffer sizes")
