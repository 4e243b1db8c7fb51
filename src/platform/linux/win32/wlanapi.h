// The WLAN service as the Linux platform layer models it.
#pragma once

#include "win32/win_types.h"

#define WLAN_MAX_NAME_LENGTH 256
#define DOT11_SSID_MAX_LENGTH 32
#define WLAN_MAX_PHY_TYPE_NUMBER 8

#define ERROR_SERVICE_NOT_ACTIVE 1062L

typedef struct _DOT11_SSID {
  ULONG uSSIDLength;
  UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
} DOT11_SSID, *PDOT11_SSID;

// The platform's wide texts in these records are UTF-16. WCHAR has 32 bits
// in the platform layer, so these members are declared in 16-bit units: the
// records keep the platform's layout, byte for byte.
typedef uint16_t WLAN_UTF16_UNIT;

typedef struct _WLAN_INTERFACE_INFO {
  GUID InterfaceGuid;
  WLAN_UTF16_UNIT strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
  DWORD isState;  // WLAN_INTERFACE_STATE
} WLAN_INTERFACE_INFO, *PWLAN_INTERFACE_INFO;

typedef struct _WLAN_INTERFACE_INFO_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_INTERFACE_INFO InterfaceInfo[1];
} WLAN_INTERFACE_INFO_LIST, *PWLAN_INTERFACE_INFO_LIST;

typedef struct _WLAN_AVAILABLE_NETWORK {
  WLAN_UTF16_UNIT strProfileName[WLAN_MAX_NAME_LENGTH];
  DOT11_SSID dot11Ssid;
  DWORD dot11BssType;
  ULONG uNumberOfBssids;
  BOOL bNetworkConnectable;
  DWORD wlanNotConnectableReason;
  ULONG uNumberOfPhyTypes;
  DWORD dot11PhyTypes[WLAN_MAX_PHY_TYPE_NUMBER];
  BOOL bMorePhyTypes;
  ULONG wlanSignalQuality;
  BOOL bSecurityEnabled;
  DWORD dot11DefaultAuthAlgorithm;
  DWORD dot11DefaultCipherAlgorithm;
  DWORD dwFlags;
  DWORD dwReserved;
} WLAN_AVAILABLE_NETWORK, *PWLAN_AVAILABLE_NETWORK;

typedef struct _WLAN_AVAILABLE_NETWORK_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_AVAILABLE_NETWORK Network[1];
} WLAN_AVAILABLE_NETWORK_LIST, *PWLAN_AVAILABLE_NETWORK_LIST;

extern "C" {
// Client versions 1 and 2 are known; the handle is closed with
// WlanCloseHandle.
DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                            PHANDLE clientHandle);
DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID reserved);
// The lists come from the service and go back with WlanFreeMemory.
DWORD WINAPI WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list);
DWORD WINAPI WlanGetAvailableNetworkList(HANDLE clientHandle, const GUID* interfaceGuid, DWORD flags,
                                         PVOID reserved, PWLAN_AVAILABLE_NETWORK_LIST* list);
void WINAPI WlanFreeMemory(PVOID memory);
}
