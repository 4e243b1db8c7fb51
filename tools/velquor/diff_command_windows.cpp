// Windows: the library answers for this machine alone, so it cannot replay
// the two machines of a diff.
#include "diff_command.h"

int RunDiff(const CommandLine&, std::string& error) {
  error = "diff is only available in the Linux build";
  return 2;
}
