// COM, OLE automation and WMI as the Linux platform layer models them: the interfaces
// and calls the library makes, with the platform's names and argument
// lists, so that one source compiles against this header and the SDK.
// Implementations: src/platform/linux/win32/ole_com.cpp (apartments, security, object
// creation), ole_automation.cpp (BSTR, VARIANT), wmi_objects.cpp (the WMI
// objects).
#pragma once

#include "win32/win_types.h"

// ---- OLE automation: strings and property values -------------------------

// A BSTR points at its first character; a 32-bit byte count stands in
// front of it and a NUL behind it. The string may hold NUL characters.
typedef OLECHAR* BSTR;

typedef unsigned short VARTYPE;
// Automation writes true as -1, all bits set, so test a VARIANT_BOOL against zero and not against
// 1.
typedef short VARIANT_BOOL;

// VariantClear accepts exactly these tags and answers DISP_E_BADVARTYPE for others, leaving the
// value as it was. A tag added here needs a case there too.
enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UI4 = 19,
};

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // The members share storage, and vt alone says which one may be read. VariantClear resets vt but
  // not these bytes, so a freed bstrVal pointer lingers here under VT_EMPTY.
  union {
    LONG lVal;
    ULONG ulVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    void* byref;
  };
} VARIANT, VARIANTARG;

// These take a pointer to the VARIANT and never check vt, so look at V_VT before using one of the
// others.
#define V_VT(X) ((X)->vt)
#define V_BSTR(X) ((X)->bstrVal)
#define V_I4(X) ((X)->lVal)
#define V_BOOL(X) ((X)->boolVal)

// ---- COM ------------------------------------------------------------------

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  // Protected, so deleting through an interface pointer does not compile; not virtual, so it adds
  // no slot to the three-entry method table COM expects.
  ~IUnknown() = default;  // objects die through Release
};
typedef IUnknown* LPUNKNOWN;

typedef void* PSECURITY_DESCRIPTOR;
typedef void* RPC_AUTH_IDENTITY_HANDLE;
struct tagSOLE_AUTHENTICATION_SERVICE;
typedef tagSOLE_AUTHENTICATION_SERVICE SOLE_AUTHENTICATION_SERVICE;

// CoCreateInstance requires the in-process bit: 0x1 | 0x4 passes its test, while 0x4 alone gets
// REGDB_E_CLASSNOTREG.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_LOCAL_SERVER 0x4

#define RPC_C_AUTHN_NONE 0
#define RPC_C_AUTHN_WINNT 10
#define RPC_C_AUTHN_DEFAULT 0xFFFFFFFFL
#define RPC_C_AUTHZ_NONE 0
#define RPC_C_AUTHN_LEVEL_DEFAULT 0
#define RPC_C_AUTHN_LEVEL_NONE 1
#define RPC_C_AUTHN_LEVEL_CONNECT 2
#define RPC_C_AUTHN_LEVEL_CALL 3
#define RPC_C_IMP_LEVEL_DEFAULT 0
#define RPC_C_IMP_LEVEL_ANONYMOUS 1
#define RPC_C_IMP_LEVEL_IDENTIFY 2
#define RPC_C_IMP_LEVEL_IMPERSONATE 3
#define EOAC_NONE 0

// CoInitializeEx's concurrency models.
typedef enum tagCOINIT {
  // Zero, so it cannot be tested as a bit. CoInitializeEx looks at 0x2 instead: 0x0 or 0x4 enters
  // the multithreaded apartment, 0x2 or 0x6 a single-threaded one.
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
} COINIT;

// With a 64-bit long the bare literal is positive; the cast turns it into the negative HRESULT
// that calls return, so comparisons and sign tests work.
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106L))
#define RPC_E_TOO_LATE (static_cast<HRESULT>(0x80010119L))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0L))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154L))
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008L))

// ---- WMI --------------------------------------------------------------------

typedef LONG CIMTYPE;

enum WBEM_GENERIC_FLAG_TYPE {
  WBEM_FLAG_RETURN_IMMEDIATELY = 0x10,
  WBEM_FLAG_FORWARD_ONLY = 0x20,
};

// The fixed unsigned type holds 0xffffffff; passed as Next's 32-bit signed timeout, it becomes -1.
enum WBEM_TIMEOUT_TYPE : unsigned int {
  WBEM_NO_WAIT = 0,
  WBEM_INFINITE = 0xffffffff,
};

#define WBEM_S_NO_ERROR (static_cast<HRESULT>(0))
// A success code, so a plain failure test lets it through; compare with it explicitly to notice
// that Next delivered fewer objects than asked for.
#define WBEM_S_FALSE (static_cast<HRESULT>(1))
#define WBEM_E_FAILED (static_cast<HRESULT>(0x80041001L))
#define WBEM_E_NOT_FOUND (static_cast<HRESULT>(0x80041002L))
#define WBEM_E_INVALID_PARAMETER (static_cast<HRESULT>(0x80041008L))
#define WBEM_E_INVALID_NAMESPACE (static_cast<HRESULT>(0x8004100EL))
#define WBEM_E_INVALID_QUERY (static_cast<HRESULT>(0x80041017L))
#define WBEM_E_INVALID_QUERY_TYPE (static_cast<HRESULT>(0x80041018L))

struct IWbemContext;
struct IWbemServices;
struct IEnumWbemClassObject;

struct IWbemClassObject : public IUnknown {
  // By WMI's contract the caller owns the value put in pVal and gives it back with VariantClear.
  virtual HRESULT STDMETHODCALLTYPE Get(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE* pType,
                                        LONG* plFlavor) = 0;

 protected:
  ~IWbemClassObject() = default;
};

struct IEnumWbemClassObject : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects,
                                         ULONG* puReturned) = 0;

 protected:
  ~IEnumWbemClassObject() = default;
};

struct IWbemServices : public IUnknown {
  // const BSTR fixes the pointer, not the characters, so a string literal does not convert to it.
  virtual HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                              IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) = 0;

 protected:
  ~IWbemServices() = default;
};

struct IWbemLocator : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR strNetworkResource, const BSTR strUser,
                                                  const BSTR strPassword, const BSTR strLocale,
                                                  LONG lSecurityFlags, const BSTR strAuthority,
                                                  IWbemContext* pCtx, IWbemServices** ppNamespace) = 0;

 protected:
  ~IWbemLocator() = default;
};

// 4590F811-1D3A-11D0-891F-00AA004B2E24
extern const CLSID CLSID_WbemLocator;
// DC12A687-737F-11CF-884D-00AA004B2E24
extern const IID IID_IWbemLocator;
// 00000000-0000-0000-C000-000000000046
extern const IID IID_IUnknown;

extern "C" {
// COM apartments, process security and object creation.
HRESULT WINAPI CoInitialize(LPVOID pvReserved);
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// Pays one entry of the calling thread only. After S_OK and then S_FALSE, the first call takes the
// count from 2 to 1 and the second leaves the apartment.
void WINAPI CoUninitialize();
// The thread must be in an apartment first, or the answer is CO_E_NOTINITIALIZED.
HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc,
                                    SOLE_AUTHENTICATION_SERVICE* asAuthSvc, void* pReserved1,
                                    DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthList,
                                    DWORD dwCapabilities, void* pReserved3);
// A non-null ppv is set to null before the other checks, so it holds no stale pointer after a
// failure.
HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                LPVOID* ppv);
HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc,
                                 OLECHAR* pServerPrincName, DWORD dwAuthnLevel, DWORD dwImpLevel,
                                 RPC_AUTH_IDENTITY_HANDLE pAuthInfo, DWORD dwCapabilities);

// OLE automation.
BSTR WINAPI SysAllocString(const OLECHAR* psz);
// Call it on the thread that made the string: live strings are tracked per thread, and elsewhere
// the release is counted but no memory is freed.
void WINAPI SysFreeString(BSTR bstrString);
// Divides the stored byte count by the character size, so embedded NULs count: 12 bytes of 4-byte
// characters give 3. Null or a string not live on this thread gives 0.
UINT WINAPI SysStringLen(BSTR bstr);
// Needed before a fresh value's first VariantClear, which reads vt. It frees nothing, so a BSTR
// already held would be lost.
void WINAPI VariantInit(VARIANTARG* pvarg);
HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
}
