#!/usr/bin/env python3
"""Asks libVelquor about this machine through ctypes and prints what it
says, in the layout of "velquor all".

usage: velquor_example.py [LIBRARY]

LIBRARY is the path of libVelquor.dll (Windows) or libVelquor.so (Linux).
Without it the library is looked for beside this script, then where the
system looks for libraries.
"""
import ctypes
import os
import sys

# The room each export needs, as velquor.h documents it. No export is told
# the size of its buffer.
SERIAL_BUFFER_SIZE = 64
MODEL_BUFFER_SIZE = 64
MAC_BUFFER_SIZE = 18
COMPUTER_NAME_BUFFER_SIZE = 16
SIGNATURE_BUFFER_SIZE = 33
REPORT_EXTRA_SIZE = 4515  # behind the text already in the report buffer

# The library's texts are in the system's ANSI code page.
ENCODING = "mbcs" if os.name == "nt" else "utf-8"


def load_library(path=None):
    if os.name == "nt":
        name, loader = "libVelquor.dll", ctypes.WinDLL  # __stdcall exports
    else:
        name, loader = "libVelquor.so.1", ctypes.CDLL
    if path is None:
        beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
        path = beside if os.path.exists(beside) else name
    library = loader(path)
    library.HD_GetHDSerial.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    for export in ("HD_GetMACAddr", "HD_GetComputerName", "HD_Velquor", "SYS_GetUserPCInfo"):
        getattr(library, export).argtypes = [ctypes.c_char_p]
    for export in ("HD_GetHDSerial", "HD_GetMACAddr", "HD_GetComputerName", "HD_Velquor",
                   "SYS_GetUserPCInfo"):
        getattr(library, export).restype = ctypes.c_int
    return library


def text(buffer):
    return buffer.value.decode(ENCODING, errors="replace")


def call(export, *buffers):
    # 0 also when nothing was found (the text is then empty); -1 only for a
    # null buffer.
    if export(*buffers) != 0:
        raise RuntimeError(export.__name__ + " returned an error")


def main(argv):
    library = load_library(argv[1] if len(argv) > 1 else None)

    name = ctypes.create_string_buffer(COMPUTER_NAME_BUFFER_SIZE)
    serial = ctypes.create_string_buffer(SERIAL_BUFFER_SIZE)
    model = ctypes.create_string_buffer(MODEL_BUFFER_SIZE)
    mac = ctypes.create_string_buffer(MAC_BUFFER_SIZE)
    signature = ctypes.create_string_buffer(SIGNATURE_BUFFER_SIZE)
    # The report is appended to the buffer's present text: start empty.
    report = ctypes.create_string_buffer(REPORT_EXTRA_SIZE)

    call(library.HD_GetComputerName, name)
    call(library.HD_GetHDSerial, serial, model)
    call(library.HD_GetMACAddr, mac)
    call(library.HD_Velquor, signature)
    call(library.SYS_GetUserPCInfo, report)

    print("computer name: " + text(name))
    print("disk serial: " + text(serial))
    print("disk model: " + text(model))
    print("MAC address: " + text(mac))
    print("signature: " + text(signature))
    print("report:")
    lines = text(report).split("\n")
    if lines[-1] == "":
        lines.pop()  # the line feed that ends the last line
    for line in lines:
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
