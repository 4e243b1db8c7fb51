/*
 * Picks a failure code from the call's name alone, the first matching rule winning.
 */
#include "robustness/fault_plan.h"

namespace {

constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorNoData = 232;
constexpr uint32_t kHresultFail = 0x80004005;

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

uint32_t FailureCodeFor(const std::string& name) {
  // COM and WMI calls, the interface methods included ("IWbemServices::...").
  if (StartsWith(name, "Co") || name.find("::") != std::string::npos || name == "VariantClear") return kHresultFail;
  if (StartsWith(name, "Reg")) return kErrorFileNotFound;
  if (name == "GetAdaptersInfo") return kErrorNoData;
  // GetComputerNameA does not start with "Co", so it ends here and the sweep expects 5 in its
  // debug message.
  return kErrorAccessDenied;
}
