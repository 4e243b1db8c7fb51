// The tool's JSON is UTF-8 throughout. Each text is decoded from the code
// page it was written in: the library's texts from the system's ANSI code
// page, the disk chain's message of code page 936 from that code page, and
// an SSID (the network's own bytes, which the library passes on as they
// come) as UTF-8 when it is valid UTF-8.
#pragma once

#include <string>

// From the system's ANSI code page: on Windows the one GetACP names, on
// Linux the modeled machine's, as the platform layer's MultiByteToWideChar
// answers for CP_ACP (Windows-1252 unless the profile says otherwise,
// UTF-8 for the live machine).
std::string Utf8FromAnsi(const std::string& bytes);

// A debugger message: the one message of code page 936 that the disk
// chain writes, or else a text of the ANSI code page.
std::string Utf8FromDebugMessage(const std::string& bytes);

// An SSID: as it is when it is valid UTF-8, else from the ANSI code page.
std::string Utf8FromSsid(const std::string& bytes);

// A text of the tool's own, with the user's arguments in it (a profile's
// path): as it is when it is valid UTF-8, else from the ANSI code page.
std::string Utf8FromToolText(const std::string& bytes);

bool IsValidUtf8(const std::string& bytes);

// UTF-16 (Windows) or UTF-32 (Linux) code units, as wchar_t holds them.
// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& wide);
