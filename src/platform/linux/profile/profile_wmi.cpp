// The "com" and "wmi" keys of the profile section "desktop":
//
//   "com": { "thread_apartment": "none" | "sta" | "mta",
//            "host_set_security": false, "security_outlives_com": false },
//   "wmi": { "classes": { "Win32_DiskDrive": [ { "InterfaceType": "IDE",
//                                                "Model": "WDC WD10EZEX-08WN4A0" } ] } }
//
// A property value is a string (VT_BSTR), null (VT_NULL), a whole number
// (VT_I4), true or false (VT_BOOL), or {"bstr": null} for a VT_BSTR whose
// string pointer is null. A property left out is missing.
#include "profile_wmi.h"

namespace linux_platform {
namespace {

HostApartment LoadApartment(ProfileNode node) {
  const std::string name = node.AsString();
  if (name == "none") return HostApartment::None;
  if (name == "sta") return HostApartment::SingleThreaded;
  if (name == "mta") return HostApartment::MultiThreaded;
  node.Fail("expected \"none\", \"sta\" or \"mta\"");
}

WmiValue LoadValue(ProfileNode& node) {
  WmiValue value;
  const Json& json = node.value();
  if (json.is_string()) {
    value.type = WmiValue::Type::String;
    value.text = node.AsString();
  } else if (json.is_null()) {
    value.type = WmiValue::Type::Null;
  } else if (json.is_boolean()) {
    value.type = WmiValue::Type::Bool;
    value.number = node.AsBool() ? 1 : 0;
  } else if (json.is_number_integer()) {
    value.type = WmiValue::Type::Int32;
    value.number = static_cast<int32_t>(node.AsSigned());
  } else if (json.is_object() && json.size() == 1 && json.contains("bstr") && json.at("bstr").is_null()) {
    value.type = WmiValue::Type::NullString;
    node.Accept("bstr");
  } else {
    node.Fail("expected a string, null, a whole number, true, false or {\"bstr\": null}");
  }
  return value;
}

WmiObject LoadObject(ProfileNode& node) {
  WmiObject object;
  for (auto& [name, value] : node.AsMembers()) object.properties.emplace_back(name, LoadValue(value));
  return object;
}

}  // namespace

void LoadWmiSections(ProfileNode& desktop, Machine& machine) {
  if (desktop.Has("com")) {
    ProfileNode com = desktop.Child("com");
    ComModel& model = machine.desktop.com;
    if (com.Has("thread_apartment")) model.thread_apartment = LoadApartment(com.Child("thread_apartment"));
    model.host_set_security = com.Bool("host_set_security", model.host_set_security);
    model.security_outlives_com = com.Bool("security_outlives_com", model.security_outlives_com);
    com.Finish();
  }
  if (desktop.Has("wmi")) {
    ProfileNode wmi = desktop.Child("wmi");
    if (wmi.Has("classes")) {
      for (auto& [name, instances] : wmi.Child("classes").AsMembers()) {
        WmiClass wmi_class;
        wmi_class.name = name;
        for (ProfileNode& item : instances.AsItems()) {
          if (!item.value().is_object()) item.Fail("expected an object");
          wmi_class.instances.push_back(LoadObject(item));
        }
        machine.desktop.wmi.classes.push_back(std::move(wmi_class));
      }
    }
    wmi.Finish();
  }
}

}  // namespace linux_platform
