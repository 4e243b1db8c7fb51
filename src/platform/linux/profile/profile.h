// Machine profiles: a JSON file that describes a machine for the platform layer.
// A profile with an unknown key, a wrong type or a bad value is refused as
// a whole, with a message that names the file and the key.
#pragma once

#include <stdexcept>
#include <string>

#include "machine/machine.h"

namespace linux_platform {

class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ProfileError.
Machine LoadProfileFile(const std::string& path);
// `source` names the text in messages (a file name, or "<test>").
Machine LoadProfileText(const std::string& text, const std::string& source);

// The machine as a profile that LoadProfileText reads back into the same
// machine (texts that are not UTF-8 aside: their bad bytes become U+FFFD).
// `description`, when not empty, goes into the profile's description.
std::string WriteProfileText(const Machine& machine, const std::string& description = "");

}  // namespace linux_platform
