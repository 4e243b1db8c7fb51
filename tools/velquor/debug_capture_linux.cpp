// On Linux the tool listens to the platform layer's debugger channel, as a
// debugger attached to the process would.
#include "debug_capture.h"

#include "win32/debugger_listener.h"

namespace {

// The tool makes its calls on one thread, one capture at a time.
std::vector<std::string> captured;

void Keep(const char* text) { captured.emplace_back(text); }

}  // namespace

DebugCapture::DebugCapture() {
  captured.clear();
  linux_platform::ListenAsDebugger(Keep);
}

DebugCapture::~DebugCapture() { linux_platform::ListenAsDebugger(nullptr); }

std::vector<std::string> DebugCapture::Messages() const { return captured; }
