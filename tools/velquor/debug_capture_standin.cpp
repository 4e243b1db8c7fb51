// On Linux the stand-in keeps every text handed to OutputDebugStringA.
#include "debug_capture.h"

#include "test_harness/control.h"

DebugCapture::DebugCapture() { standin::Reset(); }

DebugCapture::~DebugCapture() = default;

std::vector<std::string> DebugCapture::Messages() const { return standin::DebugMessages(); }
