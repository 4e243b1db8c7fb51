// The facts of the PC report, each got by the platform calls that a host
// program makes itself when it doesn't use the library, and written as the
// same text the report holds, so that the two can be compared.
#pragma once

#include <string>

std::string HostScreen();          // GetSystemMetrics, twice
std::string HostWordSize();        // GetNativeSystemInfo
std::string HostOsCaption();       // WMI: Win32_OperatingSystem Caption, CSDVersion
std::string HostDisplayAdapter();  // EnumDisplayDevicesA, index by index
std::string HostDiskSpace();       // GetLogicalDriveStringsA, GetDriveTypeA, GetDiskFreeSpaceExA
std::string HostDiskModels();      // WMI: Win32_DiskDrive InterfaceType, Model
// GetAdaptersInfo: "LAN\n" and the first adapter's description, or
// "WLAN\n" (then `wireless` is set and the SSID comes from HostWlanSsid).
std::string HostNetworkKind(bool* wireless);
std::string HostWlanSsid();        // WlanOpenHandle, WlanEnumInterfaces, WlanGetAvailableNetworkList
