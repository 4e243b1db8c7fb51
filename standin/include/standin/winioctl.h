// Disk device records and I/O control codes as the stand-in models them.
#pragma once

#include "standin/win_types.h"
