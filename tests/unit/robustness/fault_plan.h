// How the sweep makes one platform call fail: with the failure that the
// call's own kind of result can carry.
#pragma once

#include <cstdint>
#include <string>

// E_FAIL for calls that answer an HRESULT (COM, WMI), a registry or WLAN
// error code for those that return one, ERROR_ACCESS_DENIED otherwise (a
// call that reports failure through GetLastError gets it set).
uint32_t FailureCodeFor(const std::string& call_name);
