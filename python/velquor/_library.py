"""Finding and loading libVelquor, and its five exports as ctypes sees them.

The wheel carries the library beside this file (libVelquor.dll on Windows,
libVelquor.so on Linux). VELQUOR_LIBRARY, or a path given to load(),
names another copy."""
import ctypes
import json
import os
import threading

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

# The exports that take buffers without their sizes, and those that take a
# buffer and its room and write a JSON document.
TEXT_EXPORTS = ("HD_GetHDSerial", "HD_GetMACAddr", "HD_GetComputerName", "HD_Velquor", "SYS_GetUserPCInfo")
DOCUMENT_EXPORTS = ("HD_ExplainVelquor", "SYS_GetUserPCFields")
EXPORTS = TEXT_EXPORTS + DOCUMENT_EXPORTS

LIBRARY_NAME = "libVelquor.dll" if os.name == "nt" else "libVelquor.so"

_lock = threading.Lock()
_loaded = None


class VelquorError(OSError):
    """An export returned an error, or the library could not be loaded."""


def default_path():
    """Where the library is taken from: $VELQUOR_LIBRARY, else the copy
    beside this package."""
    return os.environ.get("VELQUOR_LIBRARY") or os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             LIBRARY_NAME)


def load(path=None):
    """Loads the library (by default from default_path()) and makes it the
    one that the functions of this package call. Returns the ctypes
    library, with argument and result types set for the five exports."""
    global _loaded
    path = path or default_path()
    try:
        # The Windows exports are __stdcall; on x64 that is the one calling
        # convention, but WinDLL says what the header says.
        library = ctypes.WinDLL(path) if os.name == "nt" else ctypes.CDLL(path)
    except OSError as error:
        raise VelquorError("cannot load libVelquor from %s: %s" % (path, error)) from error
    library.HD_GetHDSerial.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    for name in TEXT_EXPORTS[1:]:
        getattr(library, name).argtypes = [ctypes.c_char_p]
    for name in DOCUMENT_EXPORTS:
        getattr(library, name).argtypes = [ctypes.c_char_p, ctypes.c_int]
    for name in EXPORTS:
        getattr(library, name).restype = ctypes.c_int
    with _lock:
        _loaded = library
    return library


def library():
    """The loaded library, loading it from default_path() on first use."""
    with _lock:
        loaded = _loaded
    return loaded if loaded is not None else load()


def _call(name, *buffers):
    # 0 also when nothing was found (the text is then empty); -1 only for a
    # null buffer, which these functions never pass.
    result = getattr(library(), name)(*buffers)
    if result != 0:
        raise VelquorError("%s returned %d" % (name, result))


def get_hd_serial():
    """HD_GetHDSerial: (serial, model) as bytes, empty when no disk answers."""
    serial = ctypes.create_string_buffer(SERIAL_BUFFER_SIZE)
    model = ctypes.create_string_buffer(MODEL_BUFFER_SIZE)
    _call("HD_GetHDSerial", serial, model)
    return serial.value, model.value


def get_mac_addr():
    """HD_GetMACAddr: the MAC text as bytes, empty when no adapter qualifies."""
    mac = ctypes.create_string_buffer(MAC_BUFFER_SIZE)
    _call("HD_GetMACAddr", mac)
    return mac.value


def get_computer_name():
    """HD_GetComputerName: the NetBIOS name as bytes."""
    name = ctypes.create_string_buffer(COMPUTER_NAME_BUFFER_SIZE)
    _call("HD_GetComputerName", name)
    return name.value


def get_signature():
    """HD_Velquor: the 32 hex digits as bytes."""
    signature = ctypes.create_string_buffer(SIGNATURE_BUFFER_SIZE)
    _call("HD_Velquor", signature)
    return signature.value


def get_user_pc_info(prefix=b""):
    """SYS_GetUserPCInfo: the report appended behind `prefix`, as bytes."""
    report = ctypes.create_string_buffer(len(prefix) + REPORT_EXTRA_SIZE)
    report.value = prefix
    _call("SYS_GetUserPCInfo", report)
    return report.value


def _document(name, room, oldest_format):
    # 0: the document is in the buffer; above 0: the room it needs (it may
    # grow between two calls, a new adapter say); -1: an error.
    for _ in range(4):
        buffer = ctypes.create_string_buffer(room)
        result = getattr(library(), name)(buffer, room)
        if result == 0:
            document = json.loads(buffer.value.decode("ascii"))
            if not isinstance(document, dict) or document.get("format", 0) < oldest_format:
                raise VelquorError("%s wrote a document of an unknown format" % name)
            return document
        if result < 0:
            raise VelquorError("%s returned %d" % (name, result))
        room = result
    raise VelquorError("%s kept asking for more room" % name)


def document_bytes(text):
    """The library's bytes that a document's string carries (one character
    per byte, U+0000 to U+00FF)."""
    return text.encode("latin-1")


def get_explanation():
    """HD_ExplainVelquor: the signature's explanation as a dict, as the
    library wrote it (strings carry bytes: see document_bytes)."""
    return _document("HD_ExplainVelquor", EXPLANATION_BUFFER_SIZE, EXPLANATION_FORMAT)


def get_user_pc_fields():
    """SYS_GetUserPCFields: the report and its fields as a dict, as the
    library wrote it (strings carry bytes: see document_bytes)."""
    return _document("SYS_GetUserPCFields", REPORT_FIELDS_BUFFER_SIZE, REPORT_FIELDS_FORMAT)
