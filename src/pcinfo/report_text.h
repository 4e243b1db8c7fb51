// The report's text-building steps: plain functions over plain data, so
// that every line can be checked without a platform. `room` is always the
// size of the destination buffer, terminator included; fields that the
// platform fills (a device name, an adapter description) are read within
// their own size and need no terminator.
#pragma once

#include <cstddef>
#include <cstdint>

// "Screen resolution: <width>*<height>\n". The line holds 31 characters:
// a pair of numbers longer than ten characters together is cut at its end,
// so that the line still ends with "\n".
void FormatScreenLine(char* line, size_t room, int width, int height);

// "64 bits\n" for x64 (9) and Itanium (6), "32 bits\n" for every other
// processor architecture.
const char* WordSizeText(unsigned architecture);

// Whether a display device's name contains "Display1" or "DISPLAY1"
// (case-sensitive); "\\.\DISPLAY10" to "\\.\DISPLAY19" contain it too.
bool NamesFirstDisplay(const char* deviceName, size_t nameSize);

// Writes `text` and "\n" into `line`. A text too long for the line is cut
// so that the line still ends with "\n" (a 127-character adapter name
// keeps 126 characters in a 128-byte line).
void FormatLine(char* line, size_t room, const char* text, size_t textSize);

// Appends `line` behind the text in `section` only when all of it fits;
// returns whether it did. Sections are made of whole lines.
bool AppendWholeLine(char* section, size_t room, const char* line);

// A byte count in gigabytes of 2^30 bytes, in single precision: the count
// rounded to the nearest float, then multiplied by 1/1024 three times.
float GigabytesOf(uint64_t bytes);

// A figure of the disk-space line, as "%0.1f" writes it ("931.5").
void FormatGigabytes(char* to, size_t room, float value);

// "Hard disk, total space:%0.1fGB, free space:%0.1fGB\n".
void FormatDiskSpaceLine(char* line, size_t room, float total, float free);

// Whether an adapter description says it is wireless: it contains
// "Wireless" or the two code-page-936 characters for "wireless" (bytes
// CE DE CF DF), compared byte for byte.
bool DescribesWirelessAdapter(const char* description, size_t descriptionSize);

// Appends "LAN\n", the description and "\n".
void AppendLanLines(char* section, size_t room, const char* description, size_t descriptionSize);

// Copies the SSID's bytes into `staging` and puts a NUL behind them. At
// most the SSID field's own size is copied, whatever length the answer
// claims; an SSID with a zero byte inside ends the text there.
void StageSsid(char* staging, size_t room, const unsigned char* ssid, size_t ssidSize, uint32_t length);

// Appends a section's text (up to its NUL, never more than room - 1
// characters) behind the text already in the caller's report buffer.
void AppendSection(char* report, const char* section, size_t room);
