// Loads a machine profile: parses the JSON, hands each top-level section to
// the area that owns it, and gives back the machine only when every section
// was read without a problem.
#include <fstream>
#include <map>
#include <sstream>

#include "profile_document.h"
#include "profile_node.h"
#include "profile_syntax.h"

namespace linux_platform {
namespace {

const std::map<std::string, SectionLoader>& Sections() {
  static const std::map<std::string, SectionLoader> sections = {
      {"system", LoadSystemSection},     {"storage", LoadStorageSection},
      {"network", LoadNetworkSection},   {"registry", LoadRegistrySection},
      {"desktop", LoadDesktopSection},
  };
  return sections;
}

}  // namespace

Machine LoadProfileText(const std::string& text, const std::string& source) {
  auto name = std::make_shared<const std::string>(source);
  // The text is read once; only a text that is not JSON is read again, to
  // say where and why.
  Json document;
  if (!ParseProfileDocument(text, document)) {
    CheckProfileSyntax(text, source);
    document = Json::parse(text);
  }
  ProfileNode top(document, "", name);
  if (!document.is_object()) top.Fail("expected an object");

  Machine machine;
  top.Accept("description");
  if (top.Has("description")) top.Child("description").AsString();
  for (const auto& [key, load] : Sections()) {
    if (!top.Has(key)) continue;
    ProfileNode section = top.Child(key);
    if (!section.value().is_object()) section.Fail("expected an object");
    load(section, machine);
    section.Finish();
  }
  top.Finish();
  return machine;
}

Machine LoadProfileFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProfileError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return LoadProfileText(text.str(), path);
}

}  // namespace linux_platform
