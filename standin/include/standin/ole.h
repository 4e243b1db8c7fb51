// COM, OLE automation and WMI as the stand-in models them.
#pragma once

#include "standin/win_types.h"
