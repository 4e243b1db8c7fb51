// The adapter list of GetAdaptersInfo, read into a heap buffer that the
// caller owns. Each returns the first record, or nullptr (the buffer then
// holds nothing worth walking).
#pragma once

#include "platform/heap_buffer.h"
#include "platform_api.h"

// Starts with room for one record (704 bytes on x64); when the platform
// asks for more, reads once more into a buffer of the size it reported.
// There is no third attempt: a list that grew again in between fails.
const IP_ADAPTER_INFO* ReadAdapterListFromOneRecord(HeapBuffer& list);

// Asks for the size first with no buffer, then reads into a buffer of that
// size.
const IP_ADAPTER_INFO* ReadAdapterListAfterSizeQuery(HeapBuffer& list);
