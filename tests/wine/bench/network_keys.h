// The network connection keys a Windows machine has for its adapters, made
// for Wine's own adapters in the benchmark's prefix (Wine has none), so
// that the MAC selection walks the path it walks on Windows: each adapter's
// connection is a PCI device with the wired media subtype. Removed again
// when the owner ends.
#pragma once

#include <string>
#include <vector>

// The adapter names of Wine's list, in list order.
std::vector<std::string> AdapterNames();

// Does the key at `path` under HKEY_LOCAL_MACHINE open for reading?
bool RegistryKeyExists(const char* path);

class NetworkKeys {
 public:
  NetworkKeys() = default;
  ~NetworkKeys();
  NetworkKeys(const NetworkKeys&) = delete;
  NetworkKeys& operator=(const NetworkKeys&) = delete;

  // False (and nothing written) when the prefix has network keys already
  // or they cannot be made.
  bool Write();

 private:
  bool written_ = false;
};
