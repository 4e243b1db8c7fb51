// The library's two documents (HD_ExplainVelquor, SYS_GetUserPCFields):
// asked for with a buffer that grows to the room the library says it
// needs, and read with nlohmann-json. Their strings carry the library's
// bytes one per character (U+0000 to U+00FF); BytesOf gives the bytes back.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "velquor.h"

using LibraryDocumentCall = int(VELQUOR_CALL*)(char* buffer, int room);

// The document, or none when the export returned -1 or its text is not
// one JSON object.
std::optional<nlohmann::json> ReadLibraryDocument(LibraryDocumentCall call, int first_room);

// The bytes a document's string carries; "" for a value that is no string.
std::string BytesOf(const nlohmann::json& value);

// BytesOf a string, or none for null.
std::optional<std::string> BytesOrNone(const nlohmann::json& value);
