// ole32: the COM apartment of each thread, the process's COM security and
// the creation of the WMI locator.
//
// Apartments. CoInitialize puts a thread that is in no apartment into a
// single-threaded one (S_OK); on a thread already in one it answers
// S_FALSE. Both owe a CoUninitialize and are counted as
// Resource::ComInitialisation; every CoUninitialize is counted as paid, so
// one too many shows as a negative count. A thread that the host put in the
// multithreaded apartment gets RPC_E_CHANGED_MODE, and owes nothing.
//
// Security. CoInitializeSecurity sets the security of the whole process,
// once: any later call answers RPC_E_TOO_LATE, as does every call when the
// host set it itself. The setting lasts as long as COM lives in the process:
// when the last thread that entered COM through the library leaves it, and
// the host holds no apartment of its own, the next call may set it again.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ole_internal.h"
#include "runtime.h"

using namespace standin;
using namespace standin::runtime;

const CLSID CLSID_WbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr HRESULT kNoAggregation = static_cast<HRESULT>(0x80040110L);  // CLASS_E_NOAGGREGATION

struct ProcessCom {
  std::mutex mutex;
  uint64_t generation = 1;  // a new machine starts a new process, as it were
  int threads_in_com = 0;   // threads in an apartment that the library's CoInitialize opened
  bool security_set = false;
};

ProcessCom& Process() {
  static ProcessCom* process = new ProcessCom();  // never destroyed: calls may come during exit
  return *process;
}

struct ThreadCom {
  uint64_t generation = 0;
  int entered = 0;  // CoInitialize calls that succeeded and are not paid yet
};
thread_local ThreadCom thread_com;

const bool registered = [] {
  RegisterStateReset([] {
    ProcessCom& p = Process();
    std::lock_guard<std::mutex> lock(p.mutex);
    ++p.generation;
    p.threads_in_com = 0;
    p.security_set = false;
  });
  return true;
}();

// This thread's state, started afresh when the machine was replaced since
// the thread last called. Call with the process mutex held.
ThreadCom& ThisThread(const ProcessCom& p) {
  if (thread_com.generation != p.generation) thread_com = ThreadCom{p.generation, 0};
  return thread_com;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

namespace standin::ole {

bool ThreadInApartment() {
  if (Model(ModelArea::Com)->desktop.com.thread_apartment != HostApartment::None) return true;
  ProcessCom& p = Process();
  std::lock_guard<std::mutex> lock(p.mutex);
  return ThisThread(p).entered > 0;
}

std::string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return text;
}

}  // namespace standin::ole

extern "C" {

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  PlatformCall call("CoInitialize", {Ptr(pvReserved)});
  (void)registered;
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (pvReserved != nullptr) return E_INVALIDARG;
  const HostApartment host = Model(ModelArea::Com)->desktop.com.thread_apartment;
  if (host == HostApartment::MultiThreaded) return RPC_E_CHANGED_MODE;

  HRESULT result = S_FALSE;
  {
    ProcessCom& p = Process();
    std::lock_guard<std::mutex> lock(p.mutex);
    ThreadCom& t = ThisThread(p);
    if (host == HostApartment::None && t.entered == 0) {
      ++p.threads_in_com;
      result = S_OK;
    }
    ++t.entered;
  }
  Acquire(Resource::ComInitialisation);
  return result;
}

void WINAPI CoUninitialize() {
  PlatformCall call("CoUninitialize", {});
  Release(Resource::ComInitialisation);
  const auto model = Model(ModelArea::Com);
  const ComModel& com = model->desktop.com;
  ProcessCom& p = Process();
  std::lock_guard<std::mutex> lock(p.mutex);
  ThreadCom& t = ThisThread(p);
  if (t.entered == 0) return;  // nothing owed: the platform ignores it, the counters do not
  if (--t.entered > 0 || com.thread_apartment != HostApartment::None) return;
  // The thread left COM; with it the last one, COM is torn down in the
  // process and its security with it.
  if (--p.threads_in_com == 0 && !com.security_outlives_com) p.security_set = false;
}

HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc,
                                    SOLE_AUTHENTICATION_SERVICE* asAuthSvc, void* pReserved1,
                                    DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthList,
                                    DWORD dwCapabilities, void* pReserved3) {
  PlatformCall call("CoInitializeSecurity",
                    {Ptr(pSecDesc), SignedNum(cAuthSvc), Ptr(asAuthSvc), Ptr(pReserved1), Num(dwAuthnLevel),
                     Num(dwImpLevel), Ptr(pAuthList), Hex(dwCapabilities), Ptr(pReserved3)});
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (!ole::ThreadInApartment()) return CO_E_NOTINITIALIZED;
  if (Model(ModelArea::Com)->desktop.com.host_set_security) return RPC_E_TOO_LATE;
  ProcessCom& p = Process();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.security_set) return RPC_E_TOO_LATE;
  p.security_set = true;
  return S_OK;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                LPVOID* ppv) {
  PlatformCall call("CoCreateInstance",
                    {ole::GuidText(rclsid), Ptr(pUnkOuter), Hex(dwClsContext), ole::GuidText(riid), Ptr(ppv)});
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (!ole::ThreadInApartment()) return CO_E_NOTINITIALIZED;
  if (!SameGuid(rclsid, CLSID_WbemLocator) || (dwClsContext & CLSCTX_INPROC_SERVER) == 0) {
    return REGDB_E_CLASSNOTREG;
  }
  if (pUnkOuter != nullptr) return kNoAggregation;
  if (!SameGuid(riid, IID_IWbemLocator) && !SameGuid(riid, IID_IUnknown)) return E_NOINTERFACE;
  *ppv = ole::NewLocator();
  return S_OK;
}

HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc, OLECHAR* pServerPrincName,
                                 DWORD dwAuthnLevel, DWORD dwImpLevel, RPC_AUTH_IDENTITY_HANDLE pAuthInfo,
                                 DWORD dwCapabilities) {
  const std::string proxy = ole::DescribeObject(pProxy);
  PlatformCall call("CoSetProxyBlanket", {proxy, Num(dwAuthnSvc), Num(dwAuthzSvc), Text(pServerPrincName),
                                          Num(dwAuthnLevel), Num(dwImpLevel), Ptr(pAuthInfo), Hex(dwCapabilities)});
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (pProxy == nullptr) return E_INVALIDARG;
  if (proxy == "unknown") return E_NOINTERFACE;
  return S_OK;
}

}  // extern "C"
