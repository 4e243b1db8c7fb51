// The machines the benchmarks run the exports on: the sample desktop of
// profiles/, a large machine built in code from it, and the machines of the
// growth curve. The unit tests freeze the exports' answers on them as well
// (tests/unit/golden), so a change to a machine here changes those answers.
#pragma once

#include <string>

#include "machine/machine.h"

// profiles/sample-desktop.json.
linux_platform::Machine SampleMachine();

// The sample desktop grown large: 16 disks, 32 adapters (the wired PCI one
// last in the list, behind 31 virtual and USB adapters), 200 subkeys under
// the network adapter class key, 26 drive letters.
linux_platform::Machine LargeMachine();

// The large machine whose wired adapter hangs on USB (a docking station):
// no adapter is a PCI connection, so the signature's fallback search asks
// about every adapter's driver instance.
linux_platform::Machine LargeMachineWithUsbAdapter();

// The large machine whose disks answer the storage query without a serial
// number and refuse the SMART commands: every strategy of the disk chain
// runs over every device number.
linux_platform::Machine LargeMachineWithoutDiskSerial();

// The growth curve's machine: `adapters` adapters of which none is a PCI
// connection, and `subkeys` numbered driver instances under the class key;
// only the last adapter is physical, and its instance is the last subkey.
// The signature's fallback search asks about every adapter, and each
// question scans the class key.
linux_platform::Machine FallbackMachine(int adapters, int subkeys);
