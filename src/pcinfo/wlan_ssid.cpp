// AppendWlanSsid: the SSID of the first wireless network in sight.
#include <cstring>

#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "platform/wlan_library.h"
#include "platform/wlan_owners.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

void CVelquor::AppendWlanSsid(char* section) {
  // The library is loaded for this section only and freed when it returns.
  // Where it is missing, or lacks a call, the section goes on as it does
  // when the service refuses to open.
  const WlanLibrary wlan;
  if (!wlan.usable()) return;
  WlanClientHandle client = NoWlanClient(wlan);
  if (!OpenWlanClient(wlan, 1, client)) return;
  auto interfaces = NoWlanList<WLAN_INTERFACE_INFO_LIST>(wlan);
  if (wlan.EnumInterfaces(client.get(), nullptr, interfaces.put()) != ERROR_SUCCESS || !interfaces) return;

  for (DWORD i = 0; i < interfaces.get()->dwNumberOfItems; ++i) {
    auto networks = NoWlanList<WLAN_AVAILABLE_NETWORK_LIST>(wlan);
    if (wlan.GetAvailableNetworkList(client.get(), &interfaces.get()->InterfaceInfo[i].InterfaceGuid, 0, nullptr,
                                     networks.put()) != ERROR_SUCCESS ||
        !networks) {
      continue;
    }
    if (networks.get()->dwNumberOfItems == 0) continue;

    // The first network in sight, connected or not. The staging text
    // belongs to this call, so reports built at once on several threads
    // never see each other's SSID.
    const DOT11_SSID& ssid = networks.get()->Network[0].dot11Ssid;
    char staging[kSsidStagingSize];
    std::memset(staging, 0, sizeof staging);
    StageSsid(staging, sizeof staging, ssid.ucSSID, sizeof ssid.ucSSID, ssid.uSSIDLength);
    AppendBounded(section, kNetworkSectionSize, staging);
    AppendBounded(section, kNetworkSectionSize, "\n");
    return;
  }
}
