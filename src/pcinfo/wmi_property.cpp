#include "pcinfo/wmi_property.h"

namespace {

// The wide text up to its first NUL, converted to the ANSI code page into
// a buffer of exactly the size the conversion asks for: characters the
// code page lacks come out as its default character. Null when there is
// no text or it cannot be converted.
const char* ToAnsiText(const OLECHAR* wide, HeapBuffer& text) {
  if (wide == nullptr) return nullptr;
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0 || !text.allocate(static_cast<size_t>(size))) return nullptr;
  char* converted = text.as<char>();
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, converted, size, nullptr, nullptr) != size) {
    text.reset();
    return nullptr;
  }
  converted[size - 1] = '\0';
  return converted;
}

}  // namespace

PropertyValue PropertyReader::Read(IWbemClassObject& object, LPCWSTR name, HeapBuffer& text) {
  EnsureCleared();
  object.Get(name, 0, value_.get(), nullptr, nullptr);

  PropertyValue result;
  switch (V_VT(value_.get())) {
    case VT_EMPTY:
      result.type = PropertyValue::Type::Empty;
      break;
    case VT_NULL:
      result.type = PropertyValue::Type::Null;
      break;
    case VT_BSTR:
      result.type = PropertyValue::Type::String;
      result.text = ToAnsiText(V_BSTR(value_.get()), text);
      break;
    default:
      result.type = PropertyValue::Type::Other;
      break;
  }
  value_.clear();
  return result;
}

void PropertyReader::EnsureCleared() {
  if (!value_.empty()) value_.clear();
}
