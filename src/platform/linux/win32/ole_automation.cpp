// oleaut32: BSTR strings and VARIANT values.
//
// Every BSTR is counted as Resource::String from its making to its
// SysFreeString (or the VariantClear of the value that holds it). The
// platform layer knows which BSTRs are alive: freeing one twice, or a pointer it
// never handed out, frees nothing but is still counted, so that the counters
// show the mistake instead of the heap being corrupted.
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "ole_internal.h"
#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

// Each thread's own: a string lives within one call on one thread.
struct LiveStrings {
  std::unordered_set<const OLECHAR*> strings;
};

LiveStrings& Live() {
  thread_local LiveStrings live;
  return live;
}

// The 32-bit byte count in front of the characters.
constexpr size_t kPrefix = sizeof(uint32_t);
static_assert(kPrefix % alignof(OLECHAR) == 0, "the characters stay aligned behind the byte count");

BSTR Make(const OLECHAR* chars, size_t count) {
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + (count + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  const auto bytes = static_cast<uint32_t>(count * sizeof(OLECHAR));
  std::memcpy(block, &bytes, kPrefix);
  BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
  if (count > 0) std::memcpy(text, chars, count * sizeof(OLECHAR));
  text[count] = 0;
  {
    LiveStrings& live = Live();
    live.strings.insert(text);
  }
  Acquire(Resource::String);
  return text;
}

void Free(BSTR text) {
  if (text == nullptr) return;
  bool was_live = false;
  {
    LiveStrings& live = Live();
    was_live = live.strings.erase(text) == 1;
  }
  if (was_live) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
  Release(Resource::String);
}

std::string StringArgument(BSTR text) {
  if (text == nullptr) return "null";
  return ole::IsLiveString(text) ? Text(text) : "(not a live BSTR)";
}

}  // namespace

namespace linux_platform::ole {

BSTR AllocateString(const std::wstring& text) { return Make(text.data(), text.size()); }

bool IsLiveString(const OLECHAR* s) {
  LiveStrings& live = Live();
  return live.strings.count(s) == 1;
}

}  // namespace linux_platform::ole

extern "C" {

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  PlatformCall call("SysAllocString", [&] { return CallArgs{Text(psz)}; });
  if (call.fault() || psz == nullptr) return nullptr;
  return Make(psz, std::wcslen(psz));
}

void WINAPI SysFreeString(BSTR bstrString) {
  PlatformCall call("SysFreeString", [&] { return CallArgs{StringArgument(bstrString)}; });
  Free(bstrString);
}

UINT WINAPI SysStringLen(BSTR bstr) {
  PlatformCall call("SysStringLen", [&] { return CallArgs{StringArgument(bstr)}; });
  if (bstr == nullptr || !ole::IsLiveString(bstr)) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(bstr) - kPrefix, kPrefix);
  return bytes / sizeof(OLECHAR);
}

void WINAPI VariantInit(VARIANTARG* pvarg) {
  PlatformCall call("VariantInit", [&] { return CallArgs{Ptr(pvarg)}; });
  if (pvarg == nullptr) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  PlatformCall call("VariantClear", [&] { return CallArgs{pvarg == nullptr ? "null" : "vt " + Num(pvarg->vt)}; });
  if (pvarg == nullptr) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_BSTR:
      Free(pvarg->bstrVal);
      break;
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI4:
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  pvarg->vt = VT_EMPTY;
  // Made to fail, the value is emptied all the same: the caller has no
  // second chance to free what it held.
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  return S_OK;
}

}  // extern "C"
