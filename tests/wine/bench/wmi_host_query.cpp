/*
 * Runs one WQL query over COM and returns the string properties of each object found. QueryWmi
 * enters the apartment and leaves the connection to ConnectAndQuery, which stores each step's
 * HRESULT in the answer and returns at the first failure. Interface pointers sit in scope holders
 * local to ConnectAndQuery, so they are released before QueryWmi calls CoUninitialize; that order
 * must stay.
 */
#include "wmi_host_query.h"

#include <objbase.h>
#include <wbemcli.h>

namespace {

// Releases one COM reference when the scope ends.
template <typename T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Meant for an empty holder: a pointer already held would be overwritten without being released.
  T** put() { return &object_; }
  T* operator->() const { return object_; }
  T* get() const { return object_; }

 private:
  T* object_ = nullptr;
};

// A BSTR for the one call that uses it.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

std::string Narrow(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], size, nullptr, nullptr);
  // The length -1 makes the count include the terminator, which the string must not keep: L"abc"
  // gives size 4 and a text of 3.
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

WmiValue ReadProperty(IWbemClassObject* object, const wchar_t* name) {
  WmiValue value;
  VARIANT variant;
  VariantInit(&variant);
  // A number, a null or a failed Get leaves is_text false, while an empty BSTR gives is_text true
  // with an empty text.
  if (SUCCEEDED(object->Get(name, 0, &variant, nullptr, nullptr)) && variant.vt == VT_BSTR &&
      variant.bstrVal != nullptr) {
    value.is_text = true;
    value.text = Narrow(variant.bstrVal);
  }
  // Frees the BSTR, so the text has to be copied out before this.
  VariantClear(&variant);
  return value;
}

WmiAnswer ConnectAndQuery(const wchar_t* query, const std::vector<const wchar_t*>& properties) {
  WmiAnswer answer;
  Held<IWbemLocator> locator;
  answer.failure = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(locator.put()));
  if (FAILED(answer.failure)) return answer;

  Held<IWbemServices> services;
  {
    Bstr space(L"ROOT\\CIMV2");
    answer.failure = locator->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
  }
  if (FAILED(answer.failure)) return answer;

  // Calls through this proxy carry the caller's identity at impersonation level, so the blanket
  // must be set before ExecQuery.
  answer.failure = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                     RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(answer.failure)) return answer;

  Held<IEnumWbemClassObject> results;
  {
    Bstr language(L"WQL");
    Bstr text(query);
    answer.failure = services->ExecQuery(language.get(), text.get(),
                                         WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                         results.put());
  }
  if (FAILED(answer.failure)) return answer;

  for (;;) {
    // A new holder each round releases the previous object and gives Next an empty pointer to
    // fill.
    Held<IWbemClassObject> object;
    ULONG returned = 0;
    results->Next(static_cast<long>(WBEM_INFINITE), 1, object.put(), &returned);
    if (returned == 0) break;
    std::vector<WmiValue> values;
    // A property that can't be read still adds an empty value, so values[i] belongs to
    // properties[i].
    for (const wchar_t* name : properties) values.push_back(ReadProperty(object.get(), name));
    answer.objects.push_back(std::move(values));
  }
  answer.failure = S_OK;
  return answer;
}

}  // namespace

HRESULT SetHostComSecurity() {
  return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                              nullptr, EOAC_NONE, nullptr);
}

WmiAnswer QueryWmi(const wchar_t* query, const std::vector<const wchar_t*>& properties, bool set_security,
                   HRESULT* security_result) {
  // A thread that is in the multithreaded apartment already queries from
  // there and owes nothing.
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) {
    WmiAnswer refused;
    refused.failure = entered;
    return refused;
  }
  if (set_security) {
    // A refusal here doesn't stop the query. COM accepts this setting once per process and answers
    // later attempts with RPC_E_TOO_LATE.
    const HRESULT security = SetHostComSecurity();
    if (security_result != nullptr) *security_result = security;
  }
  WmiAnswer answer = ConnectAndQuery(query, properties);
  // S_FALSE, for a thread already in such an apartment, also counts as an entry and needs its
  // CoUninitialize; RPC_E_CHANGED_MODE added none.
  if (SUCCEEDED(entered)) CoUninitialize();
  return answer;
}
