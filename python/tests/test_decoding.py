"""Texts from the library's bytes: UTF-8 on Linux, the ANSI code page on
Windows (seen here through a stand-in for kernel32's GetACP), and what
does not decode comes back as the same bytes."""
import ctypes
import os

import pytest

import velquor

linux_only = pytest.mark.skipif(os.name == "nt", reason="the Linux decoding")


class FakeKernel32:
    def __init__(self, code_page):
        self.code_page = code_page

    def GetACP(self):
        return self.code_page


@pytest.mark.parametrize("code_page, codec, data, text", [
    (1252, "cp1252", b"Caf\xe9 \x80", "Caf\u00e9 \u20ac"),
    (936, "cp936", b"\xce\xde\xcf\xdf", "\u65e0\u7ebf"),
    (1252, "cp1252", b"\x81", "\udc81"),  # a byte that code page 1252 leaves undefined
])
def test_windows_decodes_from_the_ansi_code_page(monkeypatch, code_page, codec, data, text):
    monkeypatch.setattr(velquor.os, "name", "nt")
    monkeypatch.setattr(ctypes, "windll", type("WinDLLs", (), {"kernel32": FakeKernel32(code_page)}), raising=False)
    assert velquor.encoding() == codec
    assert velquor.decode(data) == text
    assert text.encode(codec, velquor.ERRORS) == data


def test_windows_code_page_without_a_python_codec(monkeypatch):
    monkeypatch.setattr(velquor.os, "name", "nt")
    monkeypatch.setattr(ctypes, "windll", type("WinDLLs", (), {"kernel32": FakeKernel32(57002)}), raising=False)
    assert velquor.encoding() == "mbcs"


@linux_only
@pytest.mark.parametrize("data, text", [
    (b"VELQUOR-DESK", "VELQUOR-DESK"),
    (b"caf\xc3\xa9", "caf\u00e9"),
    (b"\xce\xde\xcf\xdf", "\udcce\udcde\udccf\udcdf"),  # code page 936 bytes, not UTF-8
    (b"Intel \xae", "Intel \udcae"),
    (b"", ""),
])
def test_decode_keeps_every_byte(data, text):
    assert velquor.encoding() == "utf-8"
    assert velquor.decode(data) == text
    assert text.encode(velquor.encoding(), velquor.ERRORS) == data
