"""Texts from the library's bytes: UTF-8 on Linux, and what does not
decode comes back as the same bytes."""
import os

import pytest

import velquor

pytestmark = pytest.mark.skipif(os.name == "nt", reason="the Linux decoding")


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
