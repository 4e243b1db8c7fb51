// Diagnostic messages for an attached debugger, through OutputDebugStringA.
// They never reach the caller and no result depends on them.
#pragma once

// Writes a fixed message as it is stored.
void WriteDebugMessage(const char* message);

// Formats `format` with one number into a 128-byte buffer and writes it.
void WriteDebugNumber(const char* format, int value);
