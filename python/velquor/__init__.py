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
$VELQUOR_LIBRARY or velquor.load(path) names. velquor.Velquor(...) asks
one library, or the replay library about the machine of a profile:

    velquor.Velquor(replay_profile="sample-desktop.json").signature()"""
import codecs
import ctypes
import os
from typing import Any, Callable, Dict, Optional, Tuple, TypeVar

from . import _library

from ._library import (COMPUTER_NAME_BUFFER_SIZE, EXPLANATION_BUFFER_SIZE, EXPLANATION_FORMAT, EXPORTS,
                       LIBRARY_NAME, MAC_BUFFER_SIZE, MODEL_BUFFER_SIZE, REPLAY_LIBRARY_NAME, REPORT_EXTRA_SIZE,
                       REPORT_FIELDS_BUFFER_SIZE, REPORT_FIELDS_FORMAT, SERIAL_BUFFER_SIZE, SIGNATURE_BUFFER_SIZE,
                       VelquorError, default_path, default_replay_path, document_bytes, get_computer_name,
                       get_explanation, get_hd_serial, get_mac_addr, get_signature, get_user_pc_fields,
                       get_user_pc_info, library, load, replay_library)
from .report import OS_NAMES, Report, from_fields as report_from_fields, parse as parse_report
from ._version import __version__

ERRORS = "surrogateescape"
T = TypeVar("T")


def encoding() -> str:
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


def decode(data: bytes) -> str:
    """The library's bytes as text (see the module's notes)."""
    return data.decode(encoding(), ERRORS)


def _decoded(value: Any) -> Any:
    """A document's value with every string decoded from the bytes it carries."""
    if isinstance(value, str):
        return decode(document_bytes(value))
    if isinstance(value, list):
        return [_decoded(item) for item in value]
    if isinstance(value, dict):
        return {key: _decoded(item) for key, item in value.items()}
    return value


class Velquor:
    """The five exports of one library, decoded.

    Velquor()                          the library that load() or
                                       default_path() gives
    Velquor(library_path=PATH)         the library at PATH
    Velquor(replay_profile=PROFILE)    the replay library (Linux), made to
                                       answer for the machine of a JSON
                                       profile, as `velquor --machine
                                       PROFILE` does
    Velquor(replay_root=DIR)           the replay library, answering for
                                       the Linux tree below DIR

    A profile or tree that the replay library refuses raises VelquorError
    with its reason. The replay library answers for one machine at a time
    in a process: each call of an instance makes it answer for that
    instance's machine first."""

    def __init__(self, library_path: Optional[str] = None, replay_profile: Optional[str] = None,
                 replay_root: Optional[str] = None) -> None:
        if sum(x is not None for x in (library_path, replay_profile, replay_root)) > 1:
            raise ValueError("give at most one of library_path, replay_profile and replay_root")
        self._replay: Optional[Tuple[str, str]] = None
        self._library: Optional[ctypes.CDLL] = None
        if replay_profile is not None:
            self._replay = ("profile", os.fspath(replay_profile))
        elif replay_root is not None:
            self._replay = ("root", os.fspath(replay_root))
        elif library_path is not None:
            self._library = _library._open(os.fspath(library_path), replay=False)
        if self._replay is not None:
            _library.use_replay_machine(*self._replay)

    def _ask(self, call: Callable[[ctypes.CDLL], T]) -> T:
        with _library._lock:
            if self._replay is not None:
                _library.use_replay_machine(*self._replay)
                return call(_library.replay_library())
            return call(self._library or library())

    def disk(self) -> Tuple[str, str]:
        """(serial, model) of the first disk that answers; both empty when none does."""
        serial, model = self._ask(lambda lib: get_hd_serial(lib))
        return decode(serial), decode(model)

    def mac(self) -> str:
        """MAC address of the first wired PCI adapter, else of the last
        wireless one, as 00-1A-2B-3C-4D-5E; empty when none qualifies."""
        return decode(self._ask(lambda lib: get_mac_addr(lib)))

    def computer_name(self) -> str:
        """The computer's NetBIOS name."""
        return decode(self._ask(lambda lib: get_computer_name(lib)))

    def signature(self) -> str:
        """The machine signature, 32 lower-case hex digits: the MD5 of the
        disk serial and a MAC joined by "|". The MAC is HD_GetMACAddr's,
        except when that one is empty or 00-00-00-00-00-00: then it is the
        MAC of the adapter that a walk over all adapters settles on."""
        return decode(self._ask(lambda lib: get_signature(lib)))

    def explain(self) -> Dict[str, Any]:
        """Where the signature comes from, as the library says it
        (HD_ExplainVelquor): a dict with "disk" (serial, model, the strategy
        that read them, the debugger lines), "primary_mac",
        "primary_adapter", "fallback_ran", "fallback_stop", "mac",
        "mac_adapter" (position, name, description and the rule that took
        it), "hashed_text" and "signature", its texts decoded. The signature
        is the one HD_Velquor gives."""
        return _decoded(self._ask(lambda lib: get_explanation(lib)))

    def report(self) -> Report:
        """The PC report: a Report with its lines and typed fields, both
        from one call of the library (SYS_GetUserPCFields)."""
        return report_from_fields(self._ask(lambda lib: get_user_pc_fields(lib)), decode)


def disk() -> Tuple[str, str]:
    """(serial, model) of the first disk that answers; both empty when none does."""
    return Velquor().disk()


def mac() -> str:
    """MAC address of the first wired PCI adapter, else of the last wireless
    one, as 00-1A-2B-3C-4D-5E; empty when none qualifies."""
    return Velquor().mac()


def computer_name() -> str:
    """The computer's NetBIOS name."""
    return Velquor().computer_name()


def signature() -> str:
    """The machine signature, 32 lower-case hex digits (see Velquor.signature)."""
    return Velquor().signature()


def explain() -> Dict[str, Any]:
    """Where the signature comes from (see Velquor.explain)."""
    return Velquor().explain()


def report() -> Report:
    """The PC report and its typed fields (see Velquor.report)."""
    return Velquor().report()


__all__ = ["OS_NAMES", "COMPUTER_NAME_BUFFER_SIZE", "EXPLANATION_BUFFER_SIZE", "EXPLANATION_FORMAT", "EXPORTS",
           "LIBRARY_NAME", "MAC_BUFFER_SIZE", "MODEL_BUFFER_SIZE", "REPLAY_LIBRARY_NAME", "REPORT_EXTRA_SIZE",
           "REPORT_FIELDS_BUFFER_SIZE", "REPORT_FIELDS_FORMAT", "SERIAL_BUFFER_SIZE", "SIGNATURE_BUFFER_SIZE",
           "Report", "Velquor", "VelquorError", "__version__", "computer_name", "decode", "default_path",
           "default_replay_path", "disk", "document_bytes", "encoding", "explain", "get_computer_name",
           "get_explanation", "get_hd_serial", "get_mac_addr", "get_signature", "get_user_pc_fields",
           "get_user_pc_info", "library", "load", "mac", "parse_report", "replay_library", "report",
           "report_from_fields", "signature"]
