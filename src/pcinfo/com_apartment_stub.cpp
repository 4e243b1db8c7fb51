// Placeholder until COM lands in the platform layer: no apartment is
// entered, so the WMI sections stay empty.
#include "pcinfo/com_apartment.h"

bool EnterComApartment() { return false; }
