"""The package's version: the library's, from include/velquor.h. A wheel
carries this file with the number written in."""
import os
import re


def _from_header() -> str:
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "include", "velquor.h")
    with open(header, encoding="ascii") as f:
        parts = dict(re.findall(r"^#define VELQUOR_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$", f.read(), re.M))
    return "%s.%s.%s" % (parts["MAJOR"], parts["MINOR"], parts["PATCH"])


__version__: str = _from_header()
