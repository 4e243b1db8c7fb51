// A listener that sees every text the library hands to OutputDebugStringA,
// as a debugger attached to the process would on Windows. The tool's
// --debug sets one; the product has none, and then the texts go nowhere.
#pragma once

namespace linux_platform {

using DebuggerListener = void (*)(const char* text);
// Null stops listening.
void ListenAsDebugger(DebuggerListener listener);

}  // namespace linux_platform
