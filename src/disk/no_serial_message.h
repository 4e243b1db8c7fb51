// The one debugger message that the disk serial chain writes in code page
// 936, when no reading method found a serial: "无法获取到硬盘序列号" (the
// serial number of the hard disk was not obtained). The tool reads the
// debugger lines and tells this one by its bytes.
#pragma once

inline constexpr char kNoSerialMessage[] =
    "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5";
static_assert(sizeof kNoSerialMessage == 21, "ten characters of two bytes each, and the NUL");
