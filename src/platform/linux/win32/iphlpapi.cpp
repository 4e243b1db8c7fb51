// iphlpapi: GetAdaptersInfo lays a real chain of IP_ADAPTER_INFO records
// out in the caller's buffer, with the platform's size protocol.
#include <atomic>
#include <cstring>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

// Set by the first GetAdaptersInfo call after a machine was set; from then
// on the list includes the adapters that "appear later".
std::atomic<bool> list_has_grown{false};

const bool registered = [] {
  RegisterStateReset([] { list_has_grown = false; });
  return true;
}();

void CopyText(char* to, size_t room, const std::string& text) {
  const size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

}  // namespace

extern "C" ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO buffer, PULONG size) {
  PlatformCall call("GetAdaptersInfo", [&] { return CallArgs{Ptr(buffer), size == nullptr ? "null" : Num(*size)}; });
  if (auto error = call.fault()) return *error;
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  (void)registered;

  const auto model = Model(ModelArea::Network);
  // The adapters listed, read where the model keeps them: a machine of many
  // adapters is not copied for every call.
  const std::vector<AdapterModel>& first = model->network.adapters;
  const std::vector<AdapterModel>& later = model->network.adapters_added_after_first_call;
  const size_t count = first.size() + (list_has_grown.exchange(true) ? later.size() : 0);
  if (count == 0) return ERROR_NO_DATA;

  const ULONG needed = static_cast<ULONG>(count * sizeof(IP_ADAPTER_INFO));
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }

  for (size_t i = 0; i < count; ++i) {
    const AdapterModel& a = i < first.size() ? first[i] : later[i - first.size()];
    IP_ADAPTER_INFO& record = buffer[i];
    // Each record zeroed just before it is written: one pass over a list
    // that may be tens of megabytes, not two.
    std::memset(&record, 0, sizeof record);
    record.Next = i + 1 < count ? &buffer[i + 1] : nullptr;
    record.ComboIndex = static_cast<DWORD>(i + 1);
    record.Index = static_cast<DWORD>(i + 1);
    CopyText(record.AdapterName, sizeof record.AdapterName, a.name);
    CopyText(record.Description, sizeof record.Description, a.description);
    record.AddressLength = a.address_length;
    std::memcpy(record.Address, a.address.data(), sizeof record.Address);
    record.Type = a.type;
    record.CurrentIpAddress = nullptr;
  }
  return ERROR_SUCCESS;
}
