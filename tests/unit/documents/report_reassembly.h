// The report put back together from the library's fields document, by
// the rules velquor.h gives for them; the native tests and the Wine hosts
// check that it gives the report's text.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "library_document.h"

namespace reassembly {

using Json = nlohmann::json;

inline std::string Figure(const Json& value) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.1f", value.get<double>());
  return text;
}

// The report put back together from its fields, by the rules velquor.h
// gives for them.
inline std::string Reassemble(const Json& f) {
  std::string text = "Screen resolution: " + std::to_string(f["screen"]["width"].get<int>()) + "*" +
                     std::to_string(f["screen"]["height"].get<int>()) + "\n";
  text += f["bits"].get<int>() == 64 ? "64 bits\n" : "32 bits\n";
  if (!f["os"].is_null()) text += BytesOf(f["os"]) + "\n";
  for (const Json& name : f["display_adapters"]) text += BytesOf(name) + "\n";
  text += "Hard disk, total space:" + Figure(f["disk_space"]["total_gb"]) + "GB, free space:" +
          Figure(f["disk_space"]["free_gb"]) + "GB\n";
  if (!f["disk_models"].is_null()) {
    for (const Json& model : f["disk_models"]) text += BytesOf(model) + ";";
    text += "\n";
  }
  const Json& network = f["network"];
  if (network.is_object()) {
    const std::string kind = BytesOf(network["kind"]);
    text += kind + "\n";
    const Json& named = network[kind == "LAN" ? "adapter" : "ssid"];
    if (!named.is_null()) text += BytesOf(named) + "\n";
  }
  return text;
}

}  // namespace reassembly
