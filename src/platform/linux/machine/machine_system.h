// The modeled machine's identity and operating system.
#pragma once

#include <cstdint>
#include <string>

namespace linux_platform {

struct SystemModel {
  // What GetComputerNameA answers.
  std::string computer_name = "STANDIN-PC";
  // dwPlatformId of GetVersionExA: 2 for the NT family.
  uint32_t platform_id = 2;
  uint32_t major_version = 10;
  uint32_t minor_version = 0;
  uint32_t build_number = 19045;
  // The ANSI code page (CP_ACP) of MultiByteToWideChar and
  // WideCharToMultiByte: 1252 (Windows-1252, western-European Windows) or
  // 65001 (UTF-8, what the texts of a Linux system are).
  uint32_t ansi_code_page = 1252;
};

}  // namespace linux_platform
