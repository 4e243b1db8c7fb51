// The connection and the walk that both WMI sections share: one WQL query
// over the local namespace ROOT\CIMV2, its result objects handed one at a
// time to the section's step.
#pragma once

#include "pcinfo/wmi_property.h"
#include "platform_api.h"

class WmiResultSteps {
 public:
  // The step for one result object, which the walk releases right after.
  virtual void Visit(IWbemClassObject& object, PropertyReader& properties) = 0;
  // The text after the walk.
  virtual void Finish() = 0;

 protected:
  ~WmiResultSteps() = default;
};

// Sets the process's COM security, connects, runs `query` and walks its
// results through `steps`. True when the connection was made and the walk
// ran to its end; false, with no step run, when a connection step failed.
// Precondition: the calling thread is in COM (see RunWmiSection). Every
// object the query obtained is released before it returns; leaving COM is
// the caller's.
bool RunWmiQuery(const char* query, WmiResultSteps& steps);
