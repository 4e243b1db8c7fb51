// The adapter list of GetAdaptersInfo, read into a heap buffer that the
// caller owns. Each returns the first record, or nullptr (the buffer then
// holds nothing worth walking).
#pragma once

#include "platform/heap_buffer.h"
#include "platform_api.h"

// Room for 16 records (704 bytes each on x64) in the first buffer: the
// adapters of nearly every machine fit, so one call gives the list.
inline constexpr ULONG kFirstAdapterListRoom = 16 * sizeof(IP_ADAPTER_INFO);

// Starts with kFirstAdapterListRoom; when the platform asks for more,
// reads once more into a buffer of the size it reported. There is no third
// attempt: a list that grew again in between fails.
const IP_ADAPTER_INFO* ReadAdapterList(HeapBuffer& list);

// Asks for the size first with no buffer, then reads into a buffer of that
// size.
const IP_ADAPTER_INFO* ReadAdapterListAfterSizeQuery(HeapBuffer& list);
