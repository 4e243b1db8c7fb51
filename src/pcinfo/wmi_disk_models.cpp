// The disk-model section: "SELECT * FROM Win32_DiskDrive", the model of
// each drive on a qualifying interface followed by ";", then "\n".
#include "pcinfo/wmi_connection.h"
#include "pcinfo/wmi_queries.h"
#include "pcinfo/wmi_text.h"

namespace {

class DiskModelSteps final : public WmiResultSteps {
 public:
  explicit DiskModelSteps(char* section) : text_(section, kDiskModelSectionSize) {}

  void Visit(IWbemClassObject& object, PropertyReader& properties) override {
    HeapBuffer interface_text;
    if (!DriveQualifies(properties.Read(object, L"InterfaceType", interface_text))) return;
    HeapBuffer model_text;
    AppendDiskModel(text_, properties.Read(object, L"Model", model_text));
  }
  void Finish() override { FinishDiskModels(text_); }

 private:
  SectionText text_;
};

}  // namespace

bool QueryDiskModels(char* section) {
  DiskModelSteps steps(section);
  return RunWmiQuery("SELECT * FROM Win32_DiskDrive", steps);
}
