/*
 * Built without any C runtime, so that an MSVC-style toolchain needs no
 * Windows SDK: calls the five exports through Velquor.lib, prints the
 * computer name and exits with the number of calls that did not answer as
 * documented.
 */
#include "velquor.h"

/* The two console calls this program needs, from kernel32. */
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);

static void Write(const char* text) {
  unsigned long length = 0, written = 0;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, 0);
}

int VelquorLinkCheck(void) {
  static char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE];
  static char serial[VELQUOR_SERIAL_BUFFER_SIZE], model[VELQUOR_MODEL_BUFFER_SIZE];
  static char mac[VELQUOR_MAC_BUFFER_SIZE], signature[VELQUOR_SIGNATURE_BUFFER_SIZE];
  static char report[VELQUOR_REPORT_EXTRA_SIZE];
  int failures = 0;
  failures += HD_GetComputerName(name) != 0;
  failures += HD_GetHDSerial(serial, model) != 0;
  failures += HD_GetMACAddr(mac) != 0;
  failures += HD_Velquor(signature) != 0;
  failures += SYS_GetUserPCInfo(report) != 0;
  failures += HD_GetComputerName(0) != -1;
  Write("name: ");
  Write(name);
  Write("\n");
  return failures;
}
