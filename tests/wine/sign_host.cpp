// The real DLL's machine signature under Wine equals the MD5 digest, made by
// Windows' own hashing service, of the serial and MAC texts that this host
// gets from the DLL's other exports and the fallback adapter rule.
#include <gtest/gtest.h>

#include "wine_support.h"

#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The fallback search when no adapter is a PCI connection or a physical
// adapter (Wine's registry has no network keys): it walks the whole list,
// and the MAC text of the last adapter with an address of 6 to 8 bytes
// stays; without one, the primary selection's text stays.
std::string FallbackMacWithoutNetworkKeys(const std::string& primary) {
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return primary;
  std::vector<unsigned char> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return primary;
  std::string mac = primary;
  for (const IP_ADAPTER_INFO* a = list; a != nullptr; a = a->Next) {
    if (a->AddressLength >= 6 && a->AddressLength <= 8) {
      char text[18];
      std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a->Address[0], a->Address[1],
                    a->Address[2], a->Address[3], a->Address[4], a->Address[5]);
      mac = text;
    }
  }
  return mac;
}

}  // namespace

TEST(Signature, WindowsOwnMd5AgreesWithOurs) {
  // The digest itself, on texts of the signature's shape.
  EXPECT_EQ(BcryptMd5Hex("|"), "b99834bc19bbad24580b3adfa04fb947");
  EXPECT_EQ(BcryptMd5Hex("Z1X2C3V4|00-1A-2B-3C-4D-5E"), "af7649ea4148d7960bd4baee1f01de7a");
}

TEST(Signature, IsTheDigestOfSerialBarMac) {
  ASSERT_FALSE(KeyExists("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}"))
      << "this check expects a prefix without network keys";
  char serial[64] = {}, model[64] = {}, mac[18] = {}, signature[33];
  ASSERT_EQ(Dll().HD_GetHDSerial(serial, model), 0);
  ASSERT_EQ(Dll().HD_GetMACAddr(mac), 0);
  std::string chosen = mac;
  if (chosen.empty() || chosen == "00-00-00-00-00-00") chosen = FallbackMacWithoutNetworkKeys(chosen);

  std::memset(signature, 'x', sizeof signature);
  ASSERT_EQ(Dll().HD_Velquor(signature), 0);
  EXPECT_EQ(std::string(signature), BcryptMd5Hex(std::string(serial) + "|" + chosen))
      << "serial '" << serial << "', MAC '" << chosen << "'";
  EXPECT_EQ(std::strlen(signature), 32u);
}
