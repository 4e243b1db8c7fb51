// ole32: the COM apartment of each thread, the process's COM security and
// the creation of the WMI locator.
//
// Apartments. Each thread is in no apartment, in a single-threaded one of
// its own, or in the multithreaded apartment. CoInitialize asks for a
// single-threaded one and CoInitializeEx for either kind: a thread in no
// apartment enters the kind it asks for (S_OK); a thread already in that
// kind stays (S_FALSE). Both owe a CoUninitialize and are counted as
// Resource::ComInitialisation; every CoUninitialize is counted as paid, so
// one too many shows as a negative count. The thread leaves its apartment
// with the CoUninitialize that pays its last entry. A thread that asks for
// the other kind than the one it is in gets RPC_E_CHANGED_MODE, and owes
// nothing. The machine's ComModel can also put every thread in an
// apartment of the host's, which no CoUninitialize ends.
//
// Security. CoInitializeSecurity sets the security of the whole process,
// once: any later call answers RPC_E_TOO_LATE, as does every call when the
// host set it itself. The setting lasts as long as COM lives in the process:
// when the last thread that entered COM through these calls leaves it, and
// the host holds no apartment of its own, the next call may set it again.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ole_internal.h"
#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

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

enum class Apartment { None, SingleThreaded, MultiThreaded };

struct ThreadCom {
  uint64_t generation = 0;
  Apartment apartment = Apartment::None;  // the one the thread entered itself
  int entered = 0;  // CoInitialize and CoInitializeEx calls that succeeded and are not paid yet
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
  if (thread_com.generation != p.generation) thread_com = ThreadCom{p.generation, Apartment::None, 0};
  return thread_com;
}

Apartment HostsApartment(HostApartment host) {
  switch (host) {
    case HostApartment::None: return Apartment::None;
    case HostApartment::SingleThreaded: return Apartment::SingleThreaded;
    case HostApartment::MultiThreaded: return Apartment::MultiThreaded;
  }
  return Apartment::None;
}

// Enters the apartment `wanted` on the calling thread, as CoInitialize and
// CoInitializeEx do once their arguments passed.
HRESULT EnterApartment(Apartment wanted) {
  const Apartment host = HostsApartment(Model(ModelArea::Com)->desktop.com.thread_apartment);
  HRESULT result = S_FALSE;
  {
    ProcessCom& p = Process();
    std::lock_guard<std::mutex> lock(p.mutex);
    ThreadCom& t = ThisThread(p);
    const Apartment current = host != Apartment::None ? host : t.apartment;
    if (current != Apartment::None && current != wanted) return RPC_E_CHANGED_MODE;
    if (current == Apartment::None) {
      t.apartment = wanted;
      ++p.threads_in_com;
      result = S_OK;
    }
    ++t.entered;
  }
  Acquire(Resource::ComInitialisation);
  return result;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

namespace linux_platform::ole {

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

}  // namespace linux_platform::ole

extern "C" {

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  PlatformCall call("CoInitialize", [&] { return CallArgs{Ptr(pvReserved)}; });
  (void)registered;
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (pvReserved != nullptr) return E_INVALIDARG;
  return EnterApartment(Apartment::SingleThreaded);
}

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  PlatformCall call("CoInitializeEx", [&] { return CallArgs{Ptr(pvReserved), Hex(dwCoInit)}; });
  (void)registered;
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  // Beside the concurrency model only the two hints (no OLE1 DDE, speed
  // over memory) are known flags.
  constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | 0x4 | 0x8;
  if (pvReserved != nullptr || (dwCoInit & ~kKnownFlags) != 0) return E_INVALIDARG;
  return EnterApartment((dwCoInit & COINIT_APARTMENTTHREADED) != 0 ? Apartment::SingleThreaded
                                                                   : Apartment::MultiThreaded);
}

void WINAPI CoUninitialize() {
  PlatformCall call("CoUninitialize", [&] { return CallArgs{}; });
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
  t.apartment = Apartment::None;
  if (--p.threads_in_com == 0 && !com.security_outlives_com) p.security_set = false;
}

HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc,
                                    SOLE_AUTHENTICATION_SERVICE* asAuthSvc, void* pReserved1,
                                    DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthList,
                                    DWORD dwCapabilities, void* pReserved3) {
  PlatformCall call("CoInitializeSecurity", [&] {
    return CallArgs{Ptr(pSecDesc), SignedNum(cAuthSvc), Ptr(asAuthSvc), Ptr(pReserved1), Num(dwAuthnLevel),
                    Num(dwImpLevel), Ptr(pAuthList), Hex(dwCapabilities), Ptr(pReserved3)};
  });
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
  PlatformCall call("CoCreateInstance", [&] {
    return CallArgs{ole::GuidText(rclsid), Ptr(pUnkOuter), Hex(dwClsContext), ole::GuidText(riid), Ptr(ppv)};
  });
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
  PlatformCall call("CoSetProxyBlanket", [&] {
    return CallArgs{proxy, Num(dwAuthnSvc), Num(dwAuthzSvc), Text(pServerPrincName), Num(dwAuthnLevel), Num(dwImpLevel),
                    Ptr(pAuthInfo), Hex(dwCapabilities)};
  });
  if (auto error = call.fault()) return static_cast<HRESULT>(*error);
  if (pProxy == nullptr) return E_INVALIDARG;
  if (proxy == "unknown") return E_NOINTERFACE;
  return S_OK;
}

}  // extern "C"
