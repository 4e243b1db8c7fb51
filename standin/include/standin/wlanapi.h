// The WLAN service as the stand-in models it.
#pragma once

#include "standin/win_types.h"
