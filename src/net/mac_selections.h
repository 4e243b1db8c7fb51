// The two MAC selections of one probe object over one reading of the
// adapter list. The signature runs the primary selection and, when that
// gives nothing usable, the fallback: the fallback then walks the list the
// primary selection read, and takes the answers the primary selection had
// from each adapter's connection instead of asking again. Both ask through
// one opening of the network connections key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "net/adapter_connections.h"
#include "platform/heap_buffer.h"
#include "platform_api.h"

class CVelquor;
struct MacTrace;

class MacSelections {
 public:
  // `trace`, when not null, receives what the selections decided.
  explicit MacSelections(CVelquor& probe, MacTrace* trace = nullptr) : probe_(probe), trace_(trace) {}
  MacSelections(const MacSelections&) = delete;
  MacSelections& operator=(const MacSelections&) = delete;

  // CVelquor::ReadMacAddress: MacAddress, or a constant empty text when
  // the adapter list cannot be had.
  const char* Primary();
  // HD_GetMACAddr: the primary selection when nothing follows it. Without
  // the network connections key no adapter can qualify and the text is
  // empty whatever the list holds, so the list is not read (Wine has no
  // such key). MacAddress, or the constant empty text of Primary().
  const char* PrimaryAlone();
  // CVelquor::ReadPhysicalMacAddress: always MacAddress. Without a list
  // from Primary() (not run, or it failed) it reads the list itself.
  char* Fallback();

 private:
  enum class Pci : uint8_t { NotAsked, Yes, No };
  // What the connection of the adapter at `position` says; whether it is
  // a PCI device is asked once per adapter and kept.
  ConnectionAnswers AskConnection(size_t position, const IP_ADAPTER_INFO& adapter, AdapterConnections::Want want);
  bool IsPciConnection(size_t position, const IP_ADAPTER_INFO& adapter);

  CVelquor& probe_;
  MacTrace* trace_;
  HeapBuffer list_;
  // Declared after the list: the key is closed before the list goes.
  AdapterConnections connections_;
  const IP_ADAPTER_INFO* first_ = nullptr;
  // The answers of the first adapters; one further on is asked each time.
  std::array<Pci, 64> pci_{};
};
