// Writes a machine as a profile that LoadProfileText reads back into the
// same machine: every member the loader knows is written out, so that the
// library answers alike for the machine and for its profile. What `velquor
// capture` prints.
#include <cstdio>
#include <utility>

#include "profile_node.h"

namespace linux_platform {
namespace {

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string text;
  char pair[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) { return HexBytes(bytes.data(), bytes.size()); }
std::string HexBytes(const RegistryBytes& bytes) { return HexBytes(bytes.data(), bytes.size()); }

std::string GuidText(const GuidModel& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

Json Identify(const IdentifyModel& identify) {
  Json out = Json::object();
  if (identify.words) {
    out["words"] = Json::array();
    for (uint16_t word : *identify.words) out["words"].push_back(word);
  } else {
    out["serial"] = identify.serial;
    out["model"] = identify.model;
  }
  return out;
}

Json Storage(const StorageModel& storage) {
  Json out = Json::object();
  out["physical_drives"] = Json::array();
  for (int n = 0; n < StorageModel::kDevices; ++n) {
    const auto& drive = storage.physical_drives[n];
    if (!drive) continue;
    Json d = {{"number", n}, {"opens_without_rights", drive->opens_without_rights},
              {"opens_read_write", drive->opens_read_write}};
    if (drive->descriptor) {
      const DescriptorModel& m = *drive->descriptor;
      d["descriptor"] = m.bytes ? Json{{"bytes", HexBytes(*m.bytes)}}
                                : Json{{"vendor", m.vendor},     {"product", m.product},   {"revision", m.revision},
                                       {"serial", m.serial},     {"bus_type", m.bus_type}, {"removable", m.removable}};
    }
    const SmartVersionModel& v = drive->smart_version;
    d["smart_version"] = {{"fails", v.fails}, {"version", v.version}, {"revision", v.revision},
                          {"ide_device_map", v.ide_device_map}, {"capabilities", v.capabilities}};
    if (drive->identify) d["identify"] = Identify(*drive->identify);
    out["physical_drives"].push_back(std::move(d));
  }
  out["scsi_ports"] = Json::array();
  for (int n = 0; n < StorageModel::kDevices; ++n) {
    const auto& port = storage.scsi_ports[n];
    if (!port) continue;
    Json p = {{"number", n}, {"drives", Json::array()}};
    for (int d = 0; d < 2; ++d) {
      Json drive = {{"drive", d}, {"fails", port->drives[d].fails}};
      if (port->drives[d].identify) drive["identify"] = Identify(*port->drives[d].identify);
      p["drives"].push_back(std::move(drive));
    }
    out["scsi_ports"].push_back(std::move(p));
  }
  const LegacyPortModel& legacy = storage.legacy_port;
  Json l = {{"opens", legacy.opens},
            {"channel_present", HexBytes(legacy.channel_present.data(), legacy.channel_present.size())},
            {"drive_present", HexBytes(legacy.drive_present.data(), legacy.drive_present.size())},
            {"identify", Json::array()}};
  for (size_t i = 0; i < legacy.identify.size(); ++i) {
    if (!legacy.identify[i]) continue;
    Json item = Identify(*legacy.identify[i]);
    item["position"] = i;
    l["identify"].push_back(std::move(item));
  }
  out["legacy_port"] = std::move(l);
  out["priority_class"] = storage.priority_class;
  return out;
}

Json Adapters(const std::vector<AdapterModel>& adapters) {
  Json out = Json::array();
  for (const AdapterModel& a : adapters) {
    out.push_back({{"name", a.name}, {"description", a.description},
                   {"address", HexBytes(a.address.data(), a.address.size())},
                   {"address_length", a.address_length}, {"type", a.type}});
  }
  return out;
}

// An object that will hold `count` members. Its members are kept in a
// vector whose growth copies every member written so far, with all they
// hold (a key is const, so a member cannot be moved): a registry key's
// subkeys are written into room made for all of them.
Json ObjectFor(size_t count) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(count);
  return object;
}

// Appends a member whose name the object does not hold yet (a registry
// key's subkeys and values are unique by name): without the search of
// every member already there that operator[] would make.
void AppendNew(Json& object, const std::string& name, Json value) {
  Json::object_t::Container& members = object.get_ref<Json::object_t&>();
  members.emplace_back(name, std::move(value));
}

Json Key(const RegistryKey& key) {
  Json out = ObjectFor(4);
  if (key.open_refused) out["open_refused"] = true;
  if (key.subkey_count_unreadable) out["subkey_count_unreadable"] = true;
  if (!key.values.empty()) {
    Json values = ObjectFor(key.values.size());
    for (const auto& [name, value] : key.values) {
      AppendNew(values, name, {{"bytes", HexBytes(value.data)}, {"type", value.type}});
    }
    out["values"] = std::move(values);
  }
  if (!key.subkeys.empty()) {
    Json keys = ObjectFor(key.subkeys.size());
    for (const RegistryKey& subkey : key.subkeys) AppendNew(keys, subkey.name, Key(subkey));
    out["keys"] = std::move(keys);
  }
  return out;
}

const char* DriveTypeName(uint32_t type) {
  static const char* const names[] = {"unknown", "no_root_dir", "removable", "fixed", "remote", "cdrom", "ramdisk"};
  return type < 7 ? names[type] : "unknown";
}

Json Drives(const std::vector<DriveModel>& drives) {
  Json out = Json::array();
  for (const DriveModel& d : drives) {
    out.push_back({{"letter", std::string(1, d.letter)}, {"type", DriveTypeName(d.type)}, {"readable", d.readable},
                   {"total_bytes", d.total_bytes}, {"free_bytes_to_caller", d.free_bytes_to_caller},
                   {"total_free_bytes", d.total_free_bytes}});
  }
  return out;
}

Json WmiValueJson(const WmiValue& value) {
  switch (value.type) {
    case WmiValue::Type::String: return value.text;
    case WmiValue::Type::NullString: return Json{{"bstr", nullptr}};
    case WmiValue::Type::Null: return nullptr;
    case WmiValue::Type::Int32: return value.number;
    case WmiValue::Type::Bool: return value.number != 0;
  }
  return nullptr;
}

Json Desktop(const DesktopModel& desktop) {
  Json out = Json::object();
  out["screen"] = {{"width", desktop.screen.width}, {"height", desktop.screen.height}};
  Json processor = {{"architecture", desktop.processor.architecture}};
  if (desktop.processor.system_info_architecture) {
    processor["system_info_architecture"] = *desktop.processor.system_info_architecture;
  }
  processor["has_native_system_info"] = desktop.processor.has_native_system_info;
  out["processor"] = std::move(processor);
  out["displays"] = Json::array();
  for (const DisplayDeviceModel& d : desktop.displays) {
    out["displays"].push_back({{"name", d.name}, {"description", d.description}, {"state_flags", d.state_flags},
                               {"id", d.id}, {"key", d.key}});
  }
  out["drives"] = Drives(desktop.drives);
  out["drives_added_after_first_query"] = Drives(desktop.drives_added_after_first_query);
  Json wlan = {{"library_present", desktop.wlan.library_present}};
  if (!desktop.wlan.missing_calls.empty()) wlan["missing_calls"] = desktop.wlan.missing_calls;
  wlan["service_running"] = desktop.wlan.service_running;
  wlan["interfaces"] = Json::array();
  for (const WlanInterfaceModel& iface : desktop.wlan.interfaces) {
    Json networks = Json::array();
    for (const WlanNetworkModel& network : iface.networks) {
      Json n = {{"ssid_bytes", HexBytes(network.ssid)}};
      if (network.ssid_length) n["ssid_length"] = *network.ssid_length;
      networks.push_back(std::move(n));
    }
    wlan["interfaces"].push_back({{"guid", GuidText(iface.guid)}, {"description", iface.description},
                                  {"networks", std::move(networks)}});
  }
  out["wlan"] = std::move(wlan);
  static const char* const apartments[] = {"none", "sta", "mta"};
  out["com"] = {{"thread_apartment", apartments[static_cast<int>(desktop.com.thread_apartment)]},
                {"host_set_security", desktop.com.host_set_security},
                {"security_outlives_com", desktop.com.security_outlives_com}};
  Json classes = ObjectFor(desktop.wmi.classes.size());
  for (const WmiClass& c : desktop.wmi.classes) {
    Json instances = Json::array();
    for (const WmiObject& object : c.instances) {
      Json o = ObjectFor(object.properties.size());
      for (const auto& [name, value] : object.properties) o[name] = WmiValueJson(value);
      instances.push_back(std::move(o));
    }
    classes[c.name] = std::move(instances);
  }
  out["wmi"] = {{"classes", std::move(classes)}};
  return out;
}

}  // namespace

std::string WriteProfileText(const Machine& machine, const std::string& description) {
  Json top = Json::object();
  if (!description.empty()) top["description"] = description;
  const SystemModel& s = machine.system;
  top["system"] = {{"computer_name", s.computer_name}, {"platform_id", s.platform_id},
                   {"major_version", s.major_version}, {"minor_version", s.minor_version},
                   {"build_number", s.build_number}, {"ansi_code_page", s.ansi_code_page}};
  top["storage"] = Storage(machine.storage);
  top["network"] = {{"adapters", Adapters(machine.network.adapters)},
                    {"adapters_added_after_first_call", Adapters(machine.network.adapters_added_after_first_call)}};
  top["registry"] = {{"HKEY_LOCAL_MACHINE", Key(machine.registry.local_machine)}};
  top["desktop"] = Desktop(machine.desktop);
  // A text that is not UTF-8 cannot stand in JSON as it is: its bad bytes
  // come out as U+FFFD.
  return top.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace linux_platform
