// The JSON document of a profile, read in one pass into members kept in
// file order. Whatever the number of members, each is placed once: an
// object's members are gathered first and put into the object together,
// so that its vector of members neither grows step by step (growing
// copies every member placed so far, with all it holds) nor is searched
// from the start for every new name.
#pragma once

#include <string>

#include "profile_node.h"

namespace linux_platform {

// True with `document` as Json::parse would give it (a name given twice in
// one object keeps its first place and its last value); false when the
// text is not JSON.
bool ParseProfileDocument(const std::string& text, Json& document);

}  // namespace linux_platform
