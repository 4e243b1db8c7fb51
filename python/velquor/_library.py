"""Finding and loading libVelquor, and its five exports as ctypes sees them.

The wheel carries the library beside this file (libVelquor.dll on Windows,
libVelquor.so on Linux). VELQUOR_LIBRARY, or a path given to load(),
names another copy."""
import ctypes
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

EXPORTS = ("HD_GetHDSerial", "HD_GetMACAddr", "HD_GetComputerName", "HD_Velquor", "SYS_GetUserPCInfo")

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
    for name in EXPORTS[1:]:
        getattr(library, name).argtypes = [ctypes.c_char_p]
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
