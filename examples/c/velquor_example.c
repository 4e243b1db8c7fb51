/*
 * Asks libVelquor about this machine and prints what it says, in the
 * layout of "velquor all".
 *
 * Windows (MinGW):  gcc -I<libVelquor>/include velquor_example.c <libVelquor>/lib/libVelquor.dll.a
 * Windows (MSVC):   cl /I<libVelquor>\include velquor_example.c <libVelquor>\lib\Velquor.lib
 * Linux:            cc velquor_example.c $(pkg-config --cflags --libs velquor)
 *
 * On Windows libVelquor.dll goes beside the program.
 */
#include <stdio.h>

#include "velquor.h"

/* The report's lines, each indented by two blanks. */
static void print_report(const char* report) {
  const char* line = report;
  while (*line != '\0') {
    const char* end = line;
    while (*end != '\0' && *end != '\n') ++end;
    printf("  %.*s\n", (int)(end - line), line);
    line = *end == '\n' ? end + 1 : end;
  }
}

int main(void) {
  /* No export is told the size of a buffer: each gets the room that
   * velquor.h documents for it. */
  char name[VELQUOR_COMPUTER_NAME_BUFFER_SIZE];       /* 16 bytes */
  char serial[VELQUOR_SERIAL_BUFFER_SIZE];            /* 64 bytes */
  char model[VELQUOR_MODEL_BUFFER_SIZE];              /* 64 bytes */
  char mac[VELQUOR_MAC_BUFFER_SIZE];                  /* 18 bytes */
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE];      /* 33 bytes */
  /* The report is appended behind the text already in the buffer; an empty
   * text gives the report alone, which then needs 4515 bytes. */
  static char report[VELQUOR_REPORT_EXTRA_SIZE] = "";

  /* Every export returns 0, also when it found nothing (its text is then
   * empty); -1 only for a null buffer pointer. */
  if (HD_GetComputerName(name) != 0 || HD_GetHDSerial(serial, model) != 0 || HD_GetMACAddr(mac) != 0 ||
      HD_Velquor(signature) != 0 || SYS_GetUserPCInfo(report) != 0) {
    fputs("velquor_example: a libVelquor call returned an error\n", stderr);
    return 1;
  }

  printf("computer name: %s\n", name);
  printf("disk serial: %s\n", serial);
  printf("disk model: %s\n", model);
  printf("MAC address: %s\n", mac);
  printf("signature: %s\n", signature);
  printf("report:\n");
  print_report(report);
  return 0;
}
