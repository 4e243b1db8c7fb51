// OutputDebugStringA raises the debug-print exception 0x40010006 with the
// text's length and address; a vectored handler in the same process reads
// it and lets the program go on, as a debugger would.
#include <mutex>

#include "debug_capture.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

constexpr DWORD kDebugPrintException = 0x40010006;

std::mutex capture_mutex;
std::vector<std::string>* captured = nullptr;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != kDebugPrintException || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const auto length = static_cast<size_t>(record->ExceptionInformation[0]);
  const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
  std::lock_guard<std::mutex> lock(capture_mutex);
  if (captured != nullptr && text != nullptr) {
    // The length counts the terminator.
    captured->emplace_back(text, length > 0 ? length - 1 : 0);
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

PVOID handler = nullptr;

}  // namespace

DebugCapture::DebugCapture() {
  std::lock_guard<std::mutex> lock(capture_mutex);
  captured = new std::vector<std::string>();
  handler = AddVectoredExceptionHandler(1, OnException);
}

DebugCapture::~DebugCapture() {
  if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
  std::lock_guard<std::mutex> lock(capture_mutex);
  delete captured;
  captured = nullptr;
  handler = nullptr;
}

std::vector<std::string> DebugCapture::Messages() const {
  std::lock_guard<std::mutex> lock(capture_mutex);
  return captured != nullptr ? *captured : std::vector<std::string>();
}
