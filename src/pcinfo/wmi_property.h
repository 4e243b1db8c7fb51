// Reading the properties of a WMI result object into 8-bit text.
#pragma once

#include "pcinfo/wmi_text.h"
#include "platform/heap_buffer.h"
#include "platform/variant.h"
#include "platform_api.h"

// One property value, read into again and again: empty before each read
// and cleared right after it.
class PropertyReader {
 public:
  // Reads the property `name` (flags 0, type and flavour not asked for),
  // takes its text into `text` when it is a string, and clears the value.
  // The result's text lives in `text`. Whether Get succeeded is not
  // asked: a value left empty gives no text all the same.
  PropertyValue Read(IWbemClassObject& object, LPCWSTR name, HeapBuffer& text);

  // Clears the value if it still holds something.
  void EnsureCleared();

 private:
  ScopedVariant value_;
};
