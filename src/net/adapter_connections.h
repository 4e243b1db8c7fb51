// The network connection keys of one walk over the adapter list. The
// connections key is opened once, at the first question, and closed when
// the walk ends; where it is missing (Wine has none) that is one failed
// open for the whole walk instead of one per adapter. Each adapter's
// "<adapter>\Connection" key is opened once, and both of its values that
// the selection needs are read through that one opening.
#pragma once

#include <cstdint>

#include "platform/unique_hkey.h"

struct ConnectionAnswers {
  // "PnpInstanceID" was read and begins with "PCI", in exact case.
  bool pci = false;
  // "MediaSubType" was read (asked only of a PCI connection, and only when
  // the caller wants it).
  bool has_sub_type = false;
  uint32_t sub_type = 0;
};

class AdapterConnections {
 public:
  enum class Want : uint8_t { PciOnly, PciAndSubType };

  AdapterConnections() = default;
  AdapterConnections(const AdapterConnections&) = delete;
  AdapterConnections& operator=(const AdapterConnections&) = delete;

  // What the adapter's connection says. Every failure answers "not PCI".
  ConnectionAnswers Ask(const char* adapterName, Want want);
  // The network connections key does not open (it is opened now if no
  // question has been asked yet): then no adapter is a PCI connection.
  bool KeyMissing();

 private:
  enum class State : uint8_t { NotOpened, Open, Missing };

  State state_ = State::NotOpened;
  UniqueHkey connections_;
};
