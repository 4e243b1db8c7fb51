// Catches the debugger messages that the library writes during a call, so
// that the tool can show them (--debug). On Windows they are read from the
// debug-print exception in the same process; on Linux from the platform
// layer's debugger channel.
#pragma once

#include <string>
#include <vector>

class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  // Every message written since the capture began, in order.
  std::vector<std::string> Messages() const;
};
