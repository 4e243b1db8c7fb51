"""libVelquor from Python: which machine is this?

    import velquor
    serial, model = velquor.disk()
    velquor.mac(), velquor.computer_name(), velquor.signature()
    report = velquor.report()          # report.lines, report.screen_width, ...

Texts are decoded from the library's 8-bit texts:
  Windows  the system's ANSI code page (GetACP), as the library writes them;
  Linux    UTF-8.
Bytes that do not decode are kept as surrogates (errors="surrogateescape"),
so nothing is lost: text.encode(velquor.encoding(), "surrogateescape")
gives the library's bytes back. The get_* functions give the bytes as they
are.

The library is the copy beside this package, or the one that
$VELQUOR_LIBRARY or velquor.load(path) names."""
import codecs
import ctypes
import os

from ._library import (COMPUTER_NAME_BUFFER_SIZE, EXPORTS, LIBRARY_NAME, MAC_BUFFER_SIZE, MODEL_BUFFER_SIZE,
                       REPORT_EXTRA_SIZE, SERIAL_BUFFER_SIZE, SIGNATURE_BUFFER_SIZE, VelquorError, default_path,
                       get_computer_name, get_hd_serial, get_mac_addr, get_signature, get_user_pc_info, library,
                       load)
from .report import OS_NAMES, Report, parse as parse_report
from ._version import __version__

ERRORS = "surrogateescape"


def encoding():
    """The codec of the library's texts: 'cpN' for the ANSI code page N on
    Windows, 'utf-8' elsewhere."""
    if os.name == "nt":
        name = "cp%d" % ctypes.windll.kernel32.GetACP()
        try:
            codecs.lookup(name)
            return name
        except LookupError:
            return "mbcs"  # a code page that Python has no table of
    return "utf-8"


def decode(data):
    """The library's bytes as text (see the module's notes)."""
    return data.decode(encoding(), ERRORS)


def disk():
    """(serial, model) of the first disk that answers; both empty when none does."""
    serial, model = get_hd_serial()
    return decode(serial), decode(model)


def mac():
    """MAC address of the first wired PCI adapter, else of the last wireless
    one, as 00-1A-2B-3C-4D-5E; empty when none qualifies."""
    return decode(get_mac_addr())


def computer_name():
    """The computer's NetBIOS name."""
    return decode(get_computer_name())


def signature():
    """The machine signature, 32 lower-case hex digits: the MD5 of the disk
    serial and a MAC joined by "|". The MAC is HD_GetMACAddr's, except when
    that one is empty or 00-00-00-00-00-00: then it is the MAC of the
    adapter that a walk over all adapters settles on."""
    return decode(get_signature())


def os_release_name(path="/etc/os-release"):
    """PRETTY_NAME of os-release (what the Linux library reports as the
    operating system), or None."""
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key == "PRETTY_NAME":
                    value = value.strip()
                    if len(value) >= 2 and value[0] == value[-1] and value[0] in "\"'":
                        value = value[1:-1]
                    return value or None
    except OSError:
        pass
    return None


def report():
    """The PC report, parsed: a Report with its lines and typed fields. On
    Linux a first line that is the system's PRETTY_NAME counts as the
    operating system too."""
    names = OS_NAMES if os.name == "nt" else OS_NAMES + (os_release_name(),)
    return parse_report(decode(get_user_pc_info()), os_names=names)


__all__ = ["OS_NAMES", "os_release_name", "COMPUTER_NAME_BUFFER_SIZE", "EXPORTS", "LIBRARY_NAME", "MAC_BUFFER_SIZE", "MODEL_BUFFER_SIZE",
           "REPORT_EXTRA_SIZE", "SERIAL_BUFFER_SIZE", "SIGNATURE_BUFFER_SIZE", "Report", "VelquorError",
           "__version__", "computer_name", "decode", "default_path", "disk", "encoding", "get_computer_name",
           "get_hd_serial", "get_mac_addr", "get_signature", "get_user_pc_info", "library", "load", "mac",
           "parse_report", "report", "signature"]
