// The modeled machine's COM runtime and WMI repository.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace linux_platform {

// The apartment a thread is in before the library's first COM call on it,
// entered by the host application itself.
enum class HostApartment {
  None,            // the thread has not entered COM
  SingleThreaded,  // the host called CoInitialize on the thread and stays there
  MultiThreaded,   // the host put the thread in the multithreaded apartment
};

struct ComModel {
  // Applies to every thread of the process.
  HostApartment thread_apartment = HostApartment::None;
  // The host set the process's COM security before the library ran:
  // every CoInitializeSecurity answers RPC_E_TOO_LATE.
  bool host_set_security = false;
  // The process's COM security is set once. Windows drops it when COM is
  // torn down in the process (the last apartment of the last thread left);
  // with this set it is kept until the machine is replaced, so that tests
  // can show what a second query meets when it is not dropped.
  bool security_outlives_com = false;
};

// One property value of a WMI object, as Get hands it out.
struct WmiValue {
  enum class Type {
    String,      // VT_BSTR holding `text` (UTF-8 here, widened for the caller)
    NullString,  // VT_BSTR whose string pointer is null
    Null,        // VT_NULL
    Int32,       // VT_I4 holding `number`
    Bool,        // VT_BOOL holding `number` != 0
  };
  Type type = Type::Null;
  std::string text;
  int32_t number = 0;
};

// One instance of a WMI class: its properties in file order. A property
// that is not listed is missing (Get answers WBEM_E_NOT_FOUND).
struct WmiObject {
  std::vector<std::pair<std::string, WmiValue>> properties;
};

struct WmiClass {
  std::string name;  // "Win32_OperatingSystem", "Win32_DiskDrive"...
  std::vector<WmiObject> instances;  // in the order the enumerator delivers them
};

struct WmiModel {
  // The classes of the namespace ROOT\CIMV2. A query for a class that is
  // not listed finds no instance.
  std::vector<WmiClass> classes;
};

}  // namespace linux_platform
