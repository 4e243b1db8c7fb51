// velquor capture --redact: a profile whose identifying texts are replaced
// by pseudonyms of the same shape, so that the library makes the same
// choices on it (which disk, which strategy, which adapter, fallback or not)
// and writes answers of the same lengths and character classes.
//
// Replaced: the computer name; disk serials (in storage descriptors, in
// IDENTIFY records and as profile members); adapter addresses (all-zero
// ones stay zero); adapter names and every GUID that names an adapter or a
// WLAN interface (registry key names, NetCfgInstanceId, display keys);
// adapter, driver, display and WLAN interface descriptions (the words
// "Wireless" and its code-page-936 form stay, since the report reads them);
// the instance part of a PnpInstanceID (the bus and the hardware id stay:
// the rules read "PCI"); SSIDs; the profile's description.
// Kept: disk models and revisions, vendor and bus data, all numbers, flags,
// types and lengths, registry values the rules do not name, the operating
// system's caption, screen, drives and their space.
//
// A pseudonym is a keyed hash of the text (SipHash-2-4) spread over the
// text's character classes: a digit stays a digit, a letter a letter of
// the same case, a hexadecimal digit a hexadecimal digit; other characters
// stay. The same text gets the same pseudonym within one key, also where
// the rules compare texts without regard to letter case.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

using RedactionKey = std::array<uint64_t, 2>;

// A fresh key from the system's random source: pseudonyms then hold within
// one capture only, and nothing kept anywhere can map them back.
RedactionKey RandomRedactionKey();
// A key derived from a secret text that the user keeps: the same secret
// gives the same pseudonyms in every capture, so that two captures of one
// machine can be compared. Without the secret a pseudonym cannot be turned
// back into its text short of guessing the secret itself.
RedactionKey RedactionKeyFromSecret(const std::string& secret);

// The profile with its identifying texts replaced. `profile` is a profile
// as velquor capture writes it (every member in its long form).
nlohmann::ordered_json RedactProfile(const nlohmann::ordered_json& profile, const RedactionKey& key);

// SipHash-2-4 of `data` under `key`.
uint64_t SipHash24(const RedactionKey& key, const std::string& data);
