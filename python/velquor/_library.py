"""Finding and loading libVelquor, and its five exports as ctypes sees them.

The wheel carries the library beside this file (libVelquor.dll on Windows,
libVelquor.so on Linux, where libVelquorReplay.so lies beside it too).
VELQUOR_LIBRARY, or a path given to load(), names another copy;
VELQUOR_REPLAY_LIBRARY another copy of the replay library."""
import ctypes
import json
import os
import threading
from typing import Any, Dict, Optional, Tuple

# The room each export needs, as velquor.h documents it. No export is told
# the size of its buffer.
SERIAL_BUFFER_SIZE = 64
MODEL_BUFFER_SIZE = 64
MAC_BUFFER_SIZE = 18
COMPUTER_NAME_BUFFER_SIZE = 16
SIGNATURE_BUFFER_SIZE = 33
REPORT_EXTRA_SIZE = 4515  # behind the text already in the report buffer
# The two documents: room that always holds them, and the formats read here.
EXPLANATION_BUFFER_SIZE = 16384
REPORT_FIELDS_BUFFER_SIZE = 65536
EXPLANATION_FORMAT = 1
REPORT_FIELDS_FORMAT = 1
# Room for the one line of reason that the replay library gives.
REPLAY_REASON_SIZE = 1024

# The exports that take buffers without their sizes, and those that take a
# buffer and its room and write a JSON document.
TEXT_EXPORTS = ("HD_GetHDSerial", "HD_GetMACAddr", "HD_GetComputerName", "HD_Velquor", "SYS_GetUserPCInfo")
DOCUMENT_EXPORTS = ("HD_ExplainVelquor", "SYS_GetUserPCFields")
EXPORTS = TEXT_EXPORTS + DOCUMENT_EXPORTS
REPLAY_EXPORTS = ("VelquorReplay_UseProfile", "VelquorReplay_UseLinuxRoot")

LIBRARY_NAME = "libVelquor.dll" if os.name == "nt" else "libVelquor.so"
REPLAY_LIBRARY_NAME = "libVelquorReplay.so"

_lock = threading.RLock()
_loaded: Optional[ctypes.CDLL] = None
_replay: Optional[ctypes.CDLL] = None
# What the replay library answers for now: ("profile" or "root", path).
_replay_machine: Optional[Tuple[str, str]] = None


class VelquorError(OSError):
    """An export returned an error, the library could not be loaded, or the
    replay library refused a machine (the message then holds its reason)."""


def _beside_package(name: str) -> str:
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), name)


def default_path() -> str:
    """Where the library is taken from: $VELQUOR_LIBRARY, else the copy
    beside this package."""
    return os.environ.get("VELQUOR_LIBRARY") or _beside_package(LIBRARY_NAME)


def default_replay_path() -> str:
    """Where the replay library is taken from: $VELQUOR_REPLAY_LIBRARY,
    else the copy beside this package."""
    return os.environ.get("VELQUOR_REPLAY_LIBRARY") or _beside_package(REPLAY_LIBRARY_NAME)


def _open(path: str, replay: bool) -> ctypes.CDLL:
    try:
        # The Windows exports are __stdcall; on x64 that is the one calling
        # convention, but WinDLL says what the header says.
        library = ctypes.WinDLL(path) if os.name == "nt" else ctypes.CDLL(path)  # type: ignore[attr-defined]
    except OSError as error:
        what = "libVelquorReplay" if replay else "libVelquor"
        raise VelquorError("cannot load %s from %s: %s" % (what, path, error)) from error
    library.HD_GetHDSerial.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    for name in TEXT_EXPORTS[1:]:
        getattr(library, name).argtypes = [ctypes.c_char_p]
    for name in DOCUMENT_EXPORTS:
        getattr(library, name).argtypes = [ctypes.c_char_p, ctypes.c_int]
    for name in EXPORTS:
        getattr(library, name).restype = ctypes.c_int
    if replay:
        for name in REPLAY_EXPORTS:
            try:
                entry = getattr(library, name)
            except AttributeError as error:
                raise VelquorError("%s has no %s: not the replay library" % (path, name)) from error
            entry.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
            entry.restype = ctypes.c_int
    return library


def load(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the library (by default from default_path()) and makes it the
    one that the functions of this package call. Returns the ctypes
    library, with argument and result types set for the five exports."""
    global _loaded
    library = _open(path or default_path(), replay=False)
    with _lock:
        _loaded = library
    return library


def library() -> ctypes.CDLL:
    """The loaded library, loading it from default_path() on first use."""
    with _lock:
        loaded = _loaded
    return loaded if loaded is not None else load()


def replay_library() -> ctypes.CDLL:
    """The replay library, loaded from default_replay_path() on first use."""
    global _replay
    with _lock:
        if _replay is None:
            _replay = _open(default_replay_path(), replay=True)
        return _replay


def use_replay_machine(kind: str, path: str) -> None:
    """Makes the replay library answer for a profile (kind "profile") or a
    Linux root folder (kind "root"). Raises VelquorError with the
    library's reason when it refuses."""
    global _replay_machine
    name = {"profile": "VelquorReplay_UseProfile", "root": "VelquorReplay_UseLinuxRoot"}[kind]
    with _lock:
        if _replay_machine == (kind, path):
            return
        reason = ctypes.create_string_buffer(REPLAY_REASON_SIZE)
        result = getattr(replay_library(), name)(os.fsencode(path), reason, len(reason))
        if result != 0:
            _replay_machine = None
            raise VelquorError(reason.value.decode("utf-8", "replace") or "%s returned %d" % (name, result))
        _replay_machine = (kind, path)


def _call(target: ctypes.CDLL, name: str, *buffers: ctypes.Array) -> None:
    # 0 also when nothing was found (the text is then empty); -1 only for a
    # null buffer, which these functions never pass.
    result = getattr(target, name)(*buffers)
    if result != 0:
        raise VelquorError("%s returned %d" % (name, result))


def get_hd_serial(target: Optional[ctypes.CDLL] = None) -> Tuple[bytes, bytes]:
    """HD_GetHDSerial: (serial, model) as bytes, empty when no disk answers."""
    serial = ctypes.create_string_buffer(SERIAL_BUFFER_SIZE)
    model = ctypes.create_string_buffer(MODEL_BUFFER_SIZE)
    _call(target or library(), "HD_GetHDSerial", serial, model)
    return serial.value, model.value


def get_mac_addr(target: Optional[ctypes.CDLL] = None) -> bytes:
    """HD_GetMACAddr: the MAC text as bytes, empty when no adapter qualifies."""
    mac = ctypes.create_string_buffer(MAC_BUFFER_SIZE)
    _call(target or library(), "HD_GetMACAddr", mac)
    return mac.value


def get_computer_name(target: Optional[ctypes.CDLL] = None) -> bytes:
    """HD_GetComputerName: the NetBIOS name as bytes."""
    name = ctypes.create_string_buffer(COMPUTER_NAME_BUFFER_SIZE)
    _call(target or library(), "HD_GetComputerName", name)
    return name.value


def get_signature(target: Optional[ctypes.CDLL] = None) -> bytes:
    """HD_Velquor: the 32 hex digits as bytes."""
    signature = ctypes.create_string_buffer(SIGNATURE_BUFFER_SIZE)
    _call(target or library(), "HD_Velquor", signature)
    return signature.value


def get_user_pc_info(prefix: bytes = b"", target: Optional[ctypes.CDLL] = None) -> bytes:
    """SYS_GetUserPCInfo: the report appended behind `prefix`, as bytes."""
    report = ctypes.create_string_buffer(len(prefix) + REPORT_EXTRA_SIZE)
    report.value = prefix
    _call(target or library(), "SYS_GetUserPCInfo", report)
    return report.value


def _document(target: ctypes.CDLL, name: str, room: int, oldest_format: int) -> Dict[str, Any]:
    # 0: the document is in the buffer; above 0: the room it needs (it may
    # grow between two calls, a new adapter say); -1: an error.
    for _ in range(4):
        buffer = ctypes.create_string_buffer(room)
        result = getattr(target, name)(buffer, room)
        if result == 0:
            document = json.loads(buffer.value.decode("ascii"))
            if not isinstance(document, dict) or document.get("format", 0) < oldest_format:
                raise VelquorError("%s wrote a document of an unknown format" % name)
            return document
        if result < 0:
            raise VelquorError("%s returned %d" % (name, result))
        room = result
    raise VelquorError("%s kept asking for more room" % name)


def document_bytes(text: str) -> bytes:
    """The library's bytes that a document's string carries (one character
    per byte, U+0000 to U+00FF)."""
    return text.encode("latin-1")


def get_explanation(target: Optional[ctypes.CDLL] = None) -> Dict[str, Any]:
    """HD_ExplainVelquor: the signature's explanation as a dict, as the
    library wrote it (strings carry bytes: see document_bytes)."""
    return _document(target or library(), "HD_ExplainVelquor", EXPLANATION_BUFFER_SIZE, EXPLANATION_FORMAT)


def get_user_pc_fields(target: Optional[ctypes.CDLL] = None) -> Dict[str, Any]:
    """SYS_GetUserPCFields: the report and its fields as a dict, as the
    library wrote it (strings carry bytes: see document_bytes)."""
    return _document(target or library(), "SYS_GetUserPCFields", REPORT_FIELDS_BUFFER_SIZE, REPORT_FIELDS_FORMAT)
