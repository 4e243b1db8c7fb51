// The five exports over machine trees of any layout, held in memory: the
// base machine reshaped by the input's lines (live_tree_input.h), as the
// live_tree target reshapes it. Every export must keep its promises over
// the tree, and the tree's capture must load and answer alike.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "live/live.h"
#include "live/memory_file_tree.h"
#include "live_tree_input.h"
#include "profile/profile.h"
#include "robustness/export_runs.h"
#include "test_harness/control.h"
#include "win32/export_scope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::shared_ptr<MemoryFileTree>& tree = InputTree(data, size);
  const linux_platform::Machine machine = linux_platform::ReadLiveTree(tree);
  // A copy of this input's tree, which the next input does not reshape.
  linux_platform::UseLiveTree(std::make_shared<MemoryFileTree>(*tree));
  test_harness::SetRecording(false);  // nothing here reads the recorded calls
  std::vector<ExportRun> live_runs;
  {
    // The exports share one reading of the tree, which does not change
    // while they run: each would otherwise read it anew. It reads the
    // devices' names, which the report shows.
    const ExportCallScope one_reading(ExportCallScope::kDeviceNames);
    live_runs = CheckEveryExport();
  }

  // Whatever the tree held, its capture is a profile that loads and
  // answers alike.
  const std::string profile = linux_platform::WriteProfileText(machine);
  try {
    linux_platform::UseMachine(linux_platform::LoadProfileText(profile, "<capture>"));
  } catch (const linux_platform::ProfileError& e) {
    FuzzFail(std::string("the capture does not load: ") + e.what());
  }
  for (size_t i = 0; i < live_runs.size(); ++i) {
    test_harness::Reset();
    const ExportRun replayed = RunExport(kAllExports[i]);
    if (!(replayed == live_runs[i])) {
      FuzzFail(std::string(ExportName(kAllExports[i])) + " answers otherwise from the capture: " + Describe(replayed) +
               " instead of " + Describe(live_runs[i]));
    }
  }
  test_harness::Reset();
  return 0;
}
