#include "pcinfo/wmi_connection.h"

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/on_use_libraries.h"

namespace {

// Room for the widened query texts, which are short ASCII.
constexpr int kWideQueryRoom = 64;

// An 8-bit text widened with the ANSI code page into a new BSTR; empty
// when it cannot be made.
UniqueBstr WidenedBstr(const char* text) {
  WCHAR wide[kWideQueryRoom];
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kWideQueryRoom) == 0) return UniqueBstr();
  return UniqueBstr(on_use::SysAllocString(wide));
}

// The process's COM security is set once per process. RPC_E_TOO_LATE says
// it is in place already: set by the host, or by an earlier query while
// COM stayed alive in the process (the report's first WMI section, when the
// host's thread is in an apartment of its own). The connection goes on
// under that security; CoSetProxyBlanket below sets what the WMI calls
// need on the services proxy itself. Taking RPC_E_TOO_LATE as the end
// would lose the disk-model line of such a report, and on a platform that
// keeps the security for the life of the process, both WMI lines of every
// later report.
bool SetProcessSecurity() {
  const HRESULT result = on_use::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  return SUCCEEDED(result) || result == RPC_E_TOO_LATE;
}

// A namespace string that cannot be made fails the step like a refused
// connection.
bool Connect(IWbemLocator& locator, ComPtr<IWbemServices>& services) {
  UniqueBstr resource(on_use::SysAllocString(L"ROOT\\CIMV2"));
  if (!resource) return false;
  const HRESULT result =
      locator.ConnectServer(resource.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
  resource.reset();
  return SUCCEEDED(result) && services;
}

bool SetServicesSecurity(IWbemServices& services) {
  return SUCCEEDED(on_use::CoSetProxyBlanket(&services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                             RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                             EOAC_NONE));
}

// Query strings that cannot be made fail the step like a refused query.
bool Execute(IWbemServices& services, const char* query, ComPtr<IEnumWbemClassObject>& enumerator) {
  UniqueBstr language = WidenedBstr("WQL");
  if (!language) return false;
  UniqueBstr text = WidenedBstr(query);
  if (!text) return false;
  const HRESULT result = services.ExecQuery(language.get(), text.get(),
                                            WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                            enumerator.put());
  language.reset();
  text.reset();
  return SUCCEEDED(result) && enumerator;
}

// One object per Next, waiting without a time limit. The walk ends when
// Next hands out no object, which is also how a failing Next ends it.
void Walk(IEnumWbemClassObject& enumerator, WmiResultSteps& steps) {
  PropertyReader properties;
  for (;;) {
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    enumerator.Next(static_cast<LONG>(WBEM_INFINITE), 1, object.put(), &returned);
    if (returned == 0 || !object) break;
    steps.Visit(*object, properties);
    properties.EnsureCleared();
  }
}

}  // namespace

bool RunWmiQuery(const char* query, WmiResultSteps& steps) {
  if (!SetProcessSecurity()) return false;

  // Declared in this order so that they are released as services, locator,
  // enumerator (and services before locator where a step fails).
  ComPtr<IEnumWbemClassObject> enumerator;
  ComPtr<IWbemLocator> locator;
  ComPtr<IWbemServices> services;

  if (FAILED(on_use::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                      locator.put_untyped())) ||
      !locator) {
    return false;
  }
  if (!Connect(*locator, services)) return false;
  if (!SetServicesSecurity(*services)) return false;
  if (!Execute(*services, query, enumerator)) return false;
  Walk(*enumerator, steps);
  steps.Finish();
  return true;
}
