// The WMI objects: the locator from CoCreateInstance, the services object
// of ROOT\CIMV2, the forward-only enumerator of one query and the result
// objects, answered from the machine's WMI model (DesktopModel::wmi).
//
// Every object is reference-counted: each reference (the one it is born
// with and each AddRef) is counted as Resource::ComReference and paid by a
// Release; an object dies with its last reference. Calls are recorded as
// "IWbemLocator::ConnectServer", "IWbemServices::ExecQuery",
// "IEnumWbemClassObject::Next", "IWbemClassObject::Get" and
// "<interface>::Release" (its argument says which object), and each but
// Release can be made to fail by the fault plan.
#include <atomic>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

#include "ole_internal.h"
#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

// Type codes that Get reports through pType. They are separate from the VT_ codes it puts in the
// VARIANT.
constexpr CIMTYPE kCimSint32 = 3;
constexpr CIMTYPE kCimString = 8;
constexpr CIMTYPE kCimBoolean = 11;
constexpr HRESULT kWbemOutOfMemory = static_cast<HRESULT>(0x80041006L);

// ASCII case folding, as WMI compares class, property and namespace names.
bool SameName(const std::wstring& a, const std::string& b) {
  // Equal lengths are settled first, so the loop can index b with a's positions.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Refused before the narrowing cast below, which would otherwise turn U+0141 into 0x41 and
    // match it with "A".
    if (a[i] > 0x7F) return false;
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A null pointer becomes an empty text, because building a std::wstring from null is undefined.
std::wstring WideOf(const WCHAR* s) { return s == nullptr ? std::wstring() : std::wstring(s); }

// Renders a string argument for the call record. Liveness is checked before the text is read,
// since a call may be recorded with a pointer that the method itself then rejects.
std::string StringArgument(const WCHAR* s) {
  if (s == nullptr) return "null";
  return ole::IsLiveString(s) ? Text(s) : "(not a live BSTR)";
}

// What DescribeObject finds behind an IUnknown.
class StandinObject {
 public:
  // The virtual members make this type polymorphic, which lets DescribeObject reach it from an
  // unrelated IUnknown pointer with dynamic_cast.
  virtual ~StandinObject() = default;
  virtual const char* InterfaceName() const = 0;
};

template <typename Interface>
class CountedObject : public Interface, public StandinObject {
 public:
  // Counts the reference that references_ starts with. Whoever creates the object passes that
  // reference on, so the creating methods do not call AddRef.
  explicit CountedObject(std::string label) : label_(std::move(label)) { Acquire(Resource::ComReference); }
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    PlatformCall call(Name("QueryInterface").c_str(), [&] { return CallArgs{label_, ole::GuidText(riid)}; });
    if (ppvObject == nullptr) return E_INVALIDARG;
    *ppvObject = nullptr;
    if (auto error = call.fault()) return static_cast<HRESULT>(*error);
    // IUnknown is the one interface answered. Even the object's own interface id gets
    // E_NOINTERFACE, with the caller's pointer already null.
    if (std::memcmp(&riid, &IID_IUnknown, sizeof(IID)) != 0) return E_NOINTERFACE;
    // Take rather than AddRef, so the new reference is counted without recording a second call.
    Take();
    *ppvObject = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    PlatformCall call(Name("AddRef").c_str(), [&] { return CallArgs{label_}; });
    return Take();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    PlatformCall call(Name("Release").c_str(), [&] { return CallArgs{label_}; });
    // The qualification is needed: a plain Release here would name this member function.
    runtime::Release(Resource::ComReference);
    // The new count is kept in a local because references_ is gone once the object deletes itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Protected, so that nobody can delete an object through this type. Its life ends in Release.
  ~CountedObject() override = default;
  const std::string& label() const { return label_; }
  std::string Name(const char* method) const { return std::string(InterfaceName()) + "::" + method; }

 private:
  // Keeps the resource tally and the object's own count in step. A reference added to just one of
  // them would upset the balance that Release relies on.
  ULONG Take() {
    Acquire(Resource::ComReference);
    return ++references_;
  }

  std::atomic<ULONG> references_{1};
  std::string label_;
};

// ---- One result object ------------------------------------------------------

class ClassObject final : public CountedObject<IWbemClassObject> {
 public:
  // The object must lie inside the model passed with it, since sharing the model is what keeps the
  // raw pointer valid.
  ClassObject(std::string label, std::shared_ptr<const Machine> model, const WmiObject* object)
      : CountedObject(std::move(label)), model_(std::move(model)), object_(object) {}
  const char* InterfaceName() const override { return "IWbemClassObject"; }

  HRESULT STDMETHODCALLTYPE Get(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE* pType,
                                LONG* plFlavor) override {
    PlatformCall call("IWbemClassObject::Get", [&] {
      return CallArgs{Text(wszName), Hex(static_cast<uint32_t>(lFlags)), Ptr(pVal), Ptr(pType), Ptr(plFlavor)};
    });
    if (auto error = call.fault()) return static_cast<HRESULT>(*error);
    if (wszName == nullptr) return WBEM_E_INVALID_PARAMETER;
    const WmiValue* value = nullptr;
    // The loop runs to the end, so among names that differ only in case the last one wins.
    for (const auto& [name, v] : object_->properties) {
      if (SameName(wszName, name)) value = &v;
    }
    // A missing property is an error, while a present one of type Null succeeds and gives VT_NULL.
    if (value == nullptr) return WBEM_E_NOT_FOUND;
    // Strings, null strings and nulls all report kCimString. The type is written before the value,
    // so it is set even when allocating the string then fails.
    if (pType != nullptr) {
      *pType = value->type == WmiValue::Type::Int32  ? kCimSint32
               : value->type == WmiValue::Type::Bool ? kCimBoolean
                                                     : kCimString;
    }
    if (plFlavor != nullptr) *plFlavor = 0;
    // A caller may pass no VARIANT to ask for the type or flavor alone.
    if (pVal == nullptr) return WBEM_S_NO_ERROR;
    // The value is written over whatever the caller left in it, as the
    // platform does: a string not cleared before is lost.
    switch (value->type) {
      case WmiValue::Type::String: {
        BSTR text = ole::AllocateString(ole::Widen(value->text));
        // Tested before pVal is touched, so a failed allocation leaves the caller's VARIANT as it
        // was. On success the string belongs to the caller.
        if (text == nullptr) return kWbemOutOfMemory;
        pVal->vt = VT_BSTR;
        pVal->bstrVal = text;
        break;
      }
      // Differs from Null below: the tag says VT_BSTR but the pointer is null, so checking vt
      // alone does not tell a caller that there is text.
      case WmiValue::Type::NullString:
        pVal->vt = VT_BSTR;
        pVal->bstrVal = nullptr;
        break;
      case WmiValue::Type::Null:
        pVal->vt = VT_NULL;
        break;
      case WmiValue::Type::Int32:
        pVal->vt = VT_I4;
        pVal->lVal = value->number;
        break;
      case WmiValue::Type::Bool:
        pVal->vt = VT_BOOL;
        // A VARIANT's true is -1, all bits set, so a stored 1 goes out as -1.
        pVal->boolVal = value->number != 0 ? -1 : 0;
        break;
    }
    return WBEM_S_NO_ERROR;
  }

 private:
  std::shared_ptr<const Machine> model_;  // keeps object_ alive
  const WmiObject* object_;
};

// ---- The enumerator of one query ---------------------------------------------

class Enumerator final : public CountedObject<IEnumWbemClassObject> {
 public:
  Enumerator(std::string class_name, std::shared_ptr<const Machine> model, const WmiClass* found)
      : CountedObject(std::move(class_name)), model_(std::move(model)), class_(found) {}
  const char* InterfaceName() const override { return "IEnumWbemClassObject"; }

  HRESULT STDMETHODCALLTYPE Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects,
                                 ULONG* puReturned) override {
    PlatformCall call("IEnumWbemClassObject::Next", [&] {
      return CallArgs{Hex(static_cast<uint32_t>(lTimeout)), Num(uCount), Ptr(apObjects), Ptr(puReturned)};
    });
    // Both pointers are checked ahead of the fault plan, so that a planned failure still reports
    // zero objects.
    if (apObjects == nullptr || puReturned == nullptr) return WBEM_E_INVALID_PARAMETER;
    *puReturned = 0;
    if (auto error = call.fault()) return static_cast<HRESULT>(*error);
    // WBEM_INFINITE is the one negative timeout accepted. No timeout leads to a wait, because the
    // instances are already in memory.
    if (lTimeout < 0 && lTimeout != static_cast<LONG>(WBEM_INFINITE)) return WBEM_E_INVALID_PARAMETER;
    const size_t total = class_ == nullptr ? 0 : class_->instances.size();
    // With three instances and uCount 2, the first call returns two objects and WBEM_S_NO_ERROR,
    // the second one object and WBEM_S_FALSE, the third none and WBEM_S_FALSE. A uCount of 0
    // succeeds without moving on.
    while (*puReturned < uCount && next_ < total) {
      // The caller owns the reference each object is born with. The object shares the model, so it
      // can outlive this enumerator. The label is the class name with the index, such as
      // "Name[0]".
      apObjects[*puReturned] = new ClassObject(label() + "[" + std::to_string(next_) + "]", model_,
                                               &class_->instances[next_]);
      ++next_;
      ++*puReturned;
    }
    return *puReturned == uCount ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }

 private:
  std::shared_ptr<const Machine> model_;
  const WmiClass* class_;  // null: the class has no instance on this machine
  // Moves forward only and is kept between calls, so each Next resumes where the last one stopped.
  size_t next_ = 0;
};

// ---- The services object of ROOT\CIMV2 -----------------------------------------

// The class name of "SELECT * FROM <class>", or "" when the query is not
// of that form.
std::wstring SelectedClass(const std::wstring& query) {
  size_t at = 0;
  auto skip_blanks = [&] {
    while (at < query.size() && std::iswspace(static_cast<wint_t>(query[at]))) ++at;
  };
  // Takes the run up to the next blank and compares all of it, so the keywords must stand apart:
  // "SELECT*FROM" is read as one word and fails.
  auto word = [&](const char* expected) {
    skip_blanks();
    const size_t start = at;
    while (at < query.size() && !std::iswspace(static_cast<wint_t>(query[at]))) ++at;
    return SameName(query.substr(start, at - start), expected);
  };
  // The order matters, as each call to word moves the shared position on, and || stops at the
  // first mismatch.
  if (!word("SELECT") || !word("*") || !word("FROM")) return L"";
  skip_blanks();
  const size_t start = at;
  while (at < query.size() && (std::iswalnum(static_cast<wint_t>(query[at])) || query[at] == L'_')) ++at;
  std::wstring name = query.substr(start, at - start);
  skip_blanks();
  // Anything after the name refuses the query: with a WHERE clause the position stops short of the
  // end. A query that ends at FROM gives an empty name, which reads as a refusal too.
  return at == query.size() ? name : L"";
}

class Services final : public CountedObject<IWbemServices> {
 public:
  Services() : CountedObject("ROOT\\CIMV2") {}
  const char* InterfaceName() const override { return "IWbemServices"; }

  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                      IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) override {
    PlatformCall call("IWbemServices::ExecQuery", [&] {
      return CallArgs{StringArgument(strQueryLanguage), StringArgument(strQuery), Hex(static_cast<uint32_t>(lFlags)),
                      Ptr(pCtx), Ptr(ppEnum)};
    });
    if (ppEnum == nullptr) return WBEM_E_INVALID_PARAMETER;
    *ppEnum = nullptr;
    if (auto error = call.fault()) return static_cast<HRESULT>(*error);
    // Both must be live BSTRs, so a plain wide literal is refused here before its text is
    // compared.
    if (!ole::IsLiveString(strQueryLanguage) || !ole::IsLiveString(strQuery)) return WBEM_E_INVALID_PARAMETER;
    if (!SameName(strQueryLanguage, "WQL")) return WBEM_E_INVALID_QUERY_TYPE;
    const std::wstring class_name = SelectedClass(strQuery);
    if (class_name.empty()) return WBEM_E_INVALID_QUERY;

    // The found class points into this model. Moving the shared pointer into the enumerator keeps
    // the model alive and the address valid.
    auto model = Model(ModelArea::Wmi);
    // An unknown class is no error. The pointer stays null, the query succeeds, and the first Next
    // finds nothing.
    const WmiClass* found = nullptr;
    for (const WmiClass& c : model->desktop.wmi.classes) {
      if (SameName(class_name, c.name)) found = &c;
    }
    *ppEnum = new Enumerator(Text(class_name.c_str()), std::move(model), found);
    return WBEM_S_NO_ERROR;
  }
};

// ---- The locator ----------------------------------------------------------------

class Locator final : public CountedObject<IWbemLocator> {
 public:
  Locator() : CountedObject("WbemLocator") {}
  const char* InterfaceName() const override { return "IWbemLocator"; }

  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR strNetworkResource, const BSTR strUser,
                                          const BSTR strPassword, const BSTR strLocale, LONG lSecurityFlags,
                                          const BSTR strAuthority, IWbemContext* pCtx,
                                          IWbemServices** ppNamespace) override {
    PlatformCall call("IWbemLocator::ConnectServer", [&] {
      return CallArgs{StringArgument(strNetworkResource), StringArgument(strUser), StringArgument(strPassword),
                      StringArgument(strLocale), Hex(static_cast<uint32_t>(lSecurityFlags)),
                      StringArgument(strAuthority), Ptr(pCtx), Ptr(ppNamespace)};
    });
    if (ppNamespace == nullptr) return WBEM_E_INVALID_PARAMETER;
    *ppNamespace = nullptr;
    if (auto error = call.fault()) return static_cast<HRESULT>(*error);
    // Only the namespace decides the outcome. The user, password, locale, flags, authority and
    // context are recorded and otherwise unused.
    if (!ole::IsLiveString(strNetworkResource)) return WBEM_E_INVALID_PARAMETER;
    if (!SameName(WideOf(strNetworkResource), "ROOT\\CIMV2")) return WBEM_E_INVALID_NAMESPACE;
    *ppNamespace = new Services();
    return WBEM_S_NO_ERROR;
  }
};

}  // namespace

namespace linux_platform::ole {

// The caller receives the first reference and must pay for it with a Release.
IWbemLocator* NewLocator() { return new Locator(); }

// The cast crosses from the COM interface to StandinObject, so the object must still be alive.
// Objects not built on StandinObject give "unknown".
std::string DescribeObject(IUnknown* object) {
  if (object == nullptr) return "null";
  const auto* known = dynamic_cast<const StandinObject*>(object);
  return known == nullptr ? "unknown" : known->InterfaceName();
}

// Decodes UTF-8 into one wchar_t per code point, which relies on the 32-bit wchar_t of Linux: no
// surrogate pairs are made.
std::wstring Widen(const std::string& utf8) {
  std::wstring wide;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the number of bytes that follow. A stray continuation byte, or one from
    // 0xF8 up, gives -1.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // A sequence cut off by the end of the text is replaced one byte at a time, and nothing past
    // the end is read.
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
      wide.push_back(static_cast<wchar_t>(0xFFFD));
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    wide.push_back(static_cast<wchar_t>(valid ? code : 0xFFFD));
    // A broken sequence skips its lead byte only, so C3 41 becomes U+FFFD followed by "A".
    i += valid ? static_cast<size_t>(extra) + 1 : 1;
  }
  return wide;
}

}  // namespace linux_platform::ole
