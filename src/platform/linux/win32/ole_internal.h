// What the platform layer's COM, OLE automation and WMI files share.
#pragma once

#include <string>

#include "platform_api.h"

namespace linux_platform::ole {

// A BSTR of exactly these characters (NULs inside allowed), counted as
// Resource::String like one from SysAllocString; null when out of memory.
BSTR AllocateString(const std::wstring& text);
// True while `s` is a BSTR that the platform layer made and nobody freed yet.
bool IsLiveString(const OLECHAR* s);

// True when the calling thread is in an apartment, its own or the host's.
bool ThreadInApartment();

// UTF-8 text of a profile as wide characters (one per code point).
std::wstring Widen(const std::string& utf8);
// "{4590F811-1D3A-11D0-891F-00AA004B2E24}"
std::string GuidText(const GUID& guid);

// The WMI locator that CoCreateInstance hands out, with one reference.
IWbemLocator* NewLocator();
// What kind of object `object` is ("IWbemServices"...), for the
// recorder; "unknown" for anything else.
std::string DescribeObject(IUnknown* object);

}  // namespace linux_platform::ole
