// The first reading of a profile: is the text JSON at all? A profile that
// is not is refused with the line and column where reading stopped, the
// key it was in and what was found there, in our own words.
#pragma once

#include <string>

namespace linux_platform {

// Throws ProfileError ("office.json: line 3, column 1: not valid JSON in
// system: the text ends before the document does").
void CheckProfileSyntax(const std::string& text, const std::string& source);

}  // namespace linux_platform
