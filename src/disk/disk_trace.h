// What the disk serial chain decided, for an explanation: the debugger
// lines it wrote, in order, and the strategy that found the serial. The
// chain fills it when it is given one; it changes nothing the chain does.
#pragma once

struct DiskTrace {
  // One debugger line: a format with one number ("... ret:%d"), or a fixed
  // message (number unused).
  struct Line {
    const char* text = nullptr;
    int number = 0;
    bool formatted = false;
  };
  // Four strategy lines and the no-serial message at most.
  static constexpr int kMaxLines = 5;
  Line lines[kMaxLines];
  int line_count = 0;
  // The name of the strategy that found the serial; null when none did.
  const char* strategy = nullptr;
  // Attempts of the legacy reader (0 on the NT family).
  int legacy_attempts = 0;

  void Add(const char* text, int number, bool formatted) {
    if (line_count < kMaxLines) lines[line_count++] = Line{text, number, formatted};
  }
};
