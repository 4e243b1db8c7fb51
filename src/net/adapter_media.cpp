/*
 * Sorts an adapter into wired, wireless or neither from a single number, and tells whether an
 * address length lets the fallback selection write that address out.
 */
#include "net/adapter_media.h"

#include "platform_api.h"

AdapterMedia MediaFromSubType(uint32_t subType) {
  if (subType == 1) return AdapterMedia::Wired;
  if (subType == 2) return AdapterMedia::Wireless;
  return AdapterMedia::Neither;
}

AdapterMedia MediaFromType(uint32_t type) {
  if (type == MIB_IF_TYPE_ETHERNET) return AdapterMedia::Wired;
  if (type == IF_TYPE_IEEE80211) return AdapterMedia::Wireless;
  return AdapterMedia::Neither;
}

bool FallbackAddressQualifies(uint32_t addressLength) {
  return addressLength >= 6 && addressLength <= MAX_ADAPTER_ADDRESS_LENGTH;
}
