// What the two MAC selections decided, for an explanation: which adapter's
// address each wrote last, and by which rule; where the fallback's walk
// stopped. The selections fill it when they are given one; it changes
// nothing they do.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform_api.h"

// The rules, as the explanation names them.
// The primary selection, among adapters whose connection is a PCI device:
inline constexpr char kRuleWiredSubType[] = "pci-wired-media-subtype";      // MediaSubType 1: the first wins
inline constexpr char kRuleWiredType[] = "pci-wired-adapter-type";          // no subtype, type 6: the first wins
inline constexpr char kRuleWirelessSubType[] = "pci-wireless-media-subtype";  // MediaSubType 2: the last wins
inline constexpr char kRuleWirelessType[] = "pci-wireless-adapter-type";    // no subtype, type 71: the last wins
// The fallback, which writes every adapter's address whose length is 6 to
// 8 bytes and stops at the first PCI connection or physical adapter:
inline constexpr char kRuleFallbackPci[] = "fallback-pci-connection";         // stopped at this adapter
inline constexpr char kRuleFallbackPhysical[] = "fallback-physical-adapter";  // stopped at this adapter
// The walk stopped at a later adapter whose address length did not qualify.
inline constexpr char kRuleFallbackBeforeStop[] = "fallback-before-stop";
// The walk found no PCI connection or physical adapter: the last address
// that qualified.
inline constexpr char kRuleFallbackEndOfList[] = "fallback-end-of-list";

// An adapter of the list, named as its record names it.
struct TracedAdapter {
  bool present = false;
  size_t position = 0;  // in the list, from 0
  char name[MAX_ADAPTER_NAME_LENGTH + 4] = {};
  char description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4] = {};
  const char* rule = nullptr;

  void Take(size_t at, const IP_ADAPTER_INFO& adapter, const char* why) {
    present = true;
    position = at;
    // The record's texts are read within their own arrays.
    const size_t name_length = strnlen(adapter.AdapterName, sizeof adapter.AdapterName);
    std::memcpy(name, adapter.AdapterName, name_length < sizeof name ? name_length : sizeof name - 1);
    name[name_length < sizeof name ? name_length : sizeof name - 1] = '\0';
    const size_t text_length = strnlen(adapter.Description, sizeof adapter.Description);
    std::memcpy(description, adapter.Description,
                text_length < sizeof description ? text_length : sizeof description - 1);
    description[text_length < sizeof description ? text_length : sizeof description - 1] = '\0';
    rule = why;
  }
};

struct MacTrace {
  TracedAdapter primary;   // the adapter whose address the primary selection wrote last
  bool fallback_ran = false;
  TracedAdapter fallback;  // the adapter whose address the fallback wrote last
  TracedAdapter stop;      // the adapter at which the fallback's walk stopped
};
