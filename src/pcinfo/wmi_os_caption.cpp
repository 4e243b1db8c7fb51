// The operating-system section: "SELECT * FROM Win32_OperatingSystem",
// one line of caption and service-pack text per result object.
#include "pcinfo/wmi_connection.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_text.h"

namespace {

class OsCaptionSteps final : public WmiResultSteps {
 public:
  explicit OsCaptionSteps(char* section) : text_(section, kOsSectionSize) {}

  void Visit(IWbemClassObject& object, PropertyReader& properties) override {
    // Each value's text lives in its own buffer: reading CSDVersion into the caption's buffer
    // would free the caption before it is appended.
    HeapBuffer caption_text;
    HeapBuffer service_pack_text;
    const PropertyValue caption = properties.Read(object, L"Caption", caption_text);
    const PropertyValue service_pack = properties.Read(object, L"CSDVersion", service_pack_text);
    AppendOsObjectText(text_, caption, service_pack);
  }
  // Visit already ends each line, so a query without results leaves the section as it was.
  void Finish() override {}

 private:
  SectionText text_;
};

}  // namespace

bool QueryOsCaption(char* section) {
  // The buffer must really have kOsSectionSize bytes, since appends are bounded by that figure
  // alone.
  OsCaptionSteps steps(section);
  return RunWmiQuery("SELECT * FROM Win32_OperatingSystem", steps);
}
