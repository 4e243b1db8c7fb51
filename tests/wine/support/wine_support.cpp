/*
 * Shared helpers for the Wine tests: they load the library once and resolve its exports, list the
 * names it exports, split and trim report text, and compute a reference MD5 through Windows' own
 * service. Problems are recorded as GoogleTest failures, so the helpers need a running test to
 * report to.
 */
#include "wine_support.h"

#include <gtest/gtest.h>

#include <bcrypt.h>

#include <cstdio>

namespace {

// Fn is deduced from the member passed in, so that member's type decides the signature. A missing
// export is recorded as a failure and leaves the pointer null, and the remaining exports are still
// resolved.
template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr) {
    ADD_FAILURE() << "libVelquor.dll does not export " << name;
  }
}

}  // namespace

const VelquorDll& Dll() {
  static const VelquorDll dll = [] {
    VelquorDll d;
    d.module = LoadLibraryA("libVelquor.dll");
    if (d.module == nullptr) {
      ADD_FAILURE() << "LoadLibraryA(libVelquor.dll) failed with " << GetLastError();
      return d;
    }
    Resolve(d.module, "HD_GetHDSerial", d.HD_GetHDSerial);
    Resolve(d.module, "HD_GetMACAddr", d.HD_GetMACAddr);
    Resolve(d.module, "HD_GetComputerName", d.HD_GetComputerName);
    Resolve(d.module, "HD_Velquor", d.HD_Velquor);
    Resolve(d.module, "SYS_GetUserPCInfo", d.SYS_GetUserPCInfo);
    Resolve(d.module, "HD_ExplainVelquor", d.HD_ExplainVelquor);
    Resolve(d.module, "SYS_GetUserPCFields", d.SYS_GetUserPCFields);
    return d;
  }();
  // Without the module every function pointer would be unusable, so the process stops here instead
  // of crashing later in a test.
  if (dll.module == nullptr) std::abort();
  return dll;
}

// Lists named exports only; one exported by ordinal alone does not appear. The names are copied,
// so they outlive the module.
std::vector<std::string> ExportedNames(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // Marks a last line that lacks its line feed, so a comparison notices it: "a\nb" gives "a" and
  // "b<no line feed>", while "a\nb\n" gives "a" and "b".
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line feed>");
  return lines;
}

std::string Chomp(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string BcryptMd5Hex(const std::string& text) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[16] = {};
  // EXPECT is used because GoogleTest's ASSERT macros work only in functions that return void. A
  // status of 0 means success.
  EXPECT_EQ(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0), 0);
  EXPECT_EQ(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                           static_cast<ULONG>(text.size()), 0),
            0);
  EXPECT_EQ(BCryptFinishHash(hash, digest, sizeof digest, 0), 0);
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  std::string hex;
  char pair[3];
  for (unsigned char byte : digest) {
    // Two digits with a leading zero, so byte 10 becomes "0a" and the 16 bytes always give 32
    // characters.
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}
