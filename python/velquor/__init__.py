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

from ._library import (COMPUTER_NAME_BUFFER_SIZE, EXPLANATION_BUFFER_SIZE, EXPLANATION_FORMAT, EXPORTS,
                       LIBRARY_NAME, MAC_BUFFER_SIZE, MODEL_BUFFER_SIZE, REPORT_EXTRA_SIZE,
                       REPORT_FIELDS_BUFFER_SIZE, REPORT_FIELDS_FORMAT, SERIAL_BUFFER_SIZE, SIGNATURE_BUFFER_SIZE,
                       VelquorError, default_path, document_bytes, get_computer_name, get_explanation,
                       get_hd_serial, get_mac_addr, get_signature, get_user_pc_fields, get_user_pc_info, library,
                       load)
from .report import OS_NAMES, Report, from_fields as report_from_fields, parse as parse_report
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


def _decoded(value):
    """A document's value with every string decoded from the bytes it carries."""
    if isinstance(value, str):
        return decode(document_bytes(value))
    if isinstance(value, list):
        return [_decoded(item) for item in value]
    if isinstance(value, dict):
        return {key: _decoded(item) for key, item in value.items()}
    return value


def explain():
    """Where the signature comes from, as the library says it
    (HD_ExplainVelquor): a dict with "disk" (serial, model, the strategy
    that read them, the debugger lines), "primary_mac", "primary_adapter",
    "fallback_ran", "fallback_stop", "mac", "mac_adapter" (position, name,
    description and the rule that took it), "hashed_text" and "signature",
    its texts decoded. The signature is the one HD_Velquor gives."""
    return _decoded(get_explanation())


def report():
    """The PC report: a Report with its lines and typed fields, both from
    one call of the library (SYS_GetUserPCFields)."""
    return report_from_fields(get_user_pc_fields(), decode)


__all__ = ["OS_NAMES", "COMPUTER_NAME_BUFFER_SIZE", "EXPLANATION_BUFFER_SIZE", "EXPLANATION_FORMAT", "EXPORTS",
           "LIBRARY_NAME", "MAC_BUFFER_SIZE", "MODEL_BUFFER_SIZE", "REPORT_EXTRA_SIZE", "REPORT_FIELDS_BUFFER_SIZE",
           "REPORT_FIELDS_FORMAT", "SERIAL_BUFFER_SIZE", "SIGNATURE_BUFFER_SIZE", "Report", "VelquorError",
           "__version__", "computer_name", "decode", "default_path", "disk", "document_bytes", "encoding",
           "explain", "get_computer_name", "get_explanation", "get_hd_serial", "get_mac_addr", "get_signature",
           "get_user_pc_fields", "get_user_pc_info", "library", "load", "mac", "parse_report", "report",
           "report_from_fields", "signature"]
