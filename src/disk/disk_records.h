// The library's own disk records and the values its requests are built
// from, beside the platform's records (platform_api.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform_api.h"

// The record that the legacy IDE port driver fills for its control code 1:
// which of the four channels exist, which of the eight drive positions
// answer (positions 2c and 2c + 1 belong to channel c), and each
// position's IDENTIFY record.
struct LegacyPortResult {
  BYTE ChannelPresent[4];
  BYTE DrivePresent[8];
  WORD DriveIdentify[8][256];
};

// Drive and port numbers that the strategies try, 0 to 15.
constexpr int kDeviceNumbers = 16;

// An IDENTIFY record: 256 words, 512 bytes.
constexpr int kIdentifyWords = 256;
constexpr DWORD kIdentifyBytes = 512;

// A SENDCMDOUTPARAMS with an IDENTIFY record for data, counted the two ways
// the drivers are asked for it: without and with its one-byte bBuffer.
constexpr DWORD kSmartAnswerSize = sizeof(SENDCMDOUTPARAMS) - 1 + kIdentifyBytes;  // 528
constexpr DWORD kMiniportAnswerSize = sizeof(SENDCMDOUTPARAMS) + kIdentifyBytes;   // 529

// The miniport's identify request, sent through IOCTL_SCSI_MINIPORT.
constexpr ULONG kMiniportIdentify = 0x1B0501;
constexpr ULONG kMiniportTimeoutSeconds = 10000;

// The ATA commands and the drive/head register of the SMART route.
constexpr BYTE kIdentifyDevice = 0xEC;
constexpr BYTE kIdentifyPacketDevice = 0xA1;
constexpr BYTE kDriveHeadBase = 0xA0;

// Turns the 512 bytes of an IDENTIFY record, little-endian words as the
// drive sends them, into 256 widened values.
void WidenIdentifyRecord(const unsigned char* bytes, uint32_t identify[kIdentifyWords]);
