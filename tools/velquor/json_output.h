// The tool's JSON: one object per run, written with nlohmann-json, two
// blanks of indent, keys in a fixed order, every text in UTF-8.
//
// The layout has a version, "format_version", the last key of every object
// the tool writes (results and errors alike). Version 1 had no such key;
// version 2 added "report_fields", "explanation" and "format_version"
// behind the keys of version 1, which keep their names, types and order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "report_fields.h"
#include "results.h"

constexpr int kJsonFormatVersion = 2;

// The keys of the probes that ran, in the order of the README's table.
// `fields` (the report's, when it ran) tells which line is the SSID.
nlohmann::ordered_json ResultsJson(const Probes& probes, const Results& results, const ReportFields* fields);

// The report's typed fields (report_fields.h); absent fields are null.
nlohmann::ordered_json ReportFieldsJson(const ReportFields& fields);

nlohmann::ordered_json DebugJson(const std::vector<std::string>& messages);

// Adds "format_version" and writes the object, with a line feed behind.
void WriteJson(FILE* out, nlohmann::ordered_json object);

// {"error": message, "format_version": 2}
void WriteJsonError(FILE* out, const std::string& message);
