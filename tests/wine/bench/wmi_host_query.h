// One WMI query made the way a host program makes it without the library:
// the thread enters an apartment, connects to ROOT\CIMV2, sets the proxy
// blanket, runs the WQL query, reads string properties of each object,
// releases everything and leaves the apartment. The whole connection is
// part of what the query costs.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

// A property's value: a text when WMI gave a string, else nothing.
struct WmiValue {
  bool is_text = false;
  std::string text;
};

struct WmiAnswer {
  HRESULT failure = S_OK;  // the first failing step's result, S_OK when the walk ran
  std::vector<std::vector<WmiValue>> objects;  // per object, one value per property asked for
};

// The process's COM security, as a host program sets it once at start-up
// (default authentication, impersonation). Returns what the platform said;
// the thread must be in an apartment.
HRESULT SetHostComSecurity();

// `query` in WQL; `properties` the names to read from each object. With
// `set_security` the connection first sets the process's COM security
// (a host does that on its first connection only); `security_result` then
// receives what the platform said.
WmiAnswer QueryWmi(const wchar_t* query, const std::vector<const wchar_t*>& properties, bool set_security = false,
                   HRESULT* security_result = nullptr);
