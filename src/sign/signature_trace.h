// The machine signature as one procedure, which HD_Velquor and its
// explanation both run: the MAC selections, the disk chain, the hashed
// text and the digest, on one probe object. Given a trace, it records its
// decisions there as it goes.
#pragma once

#include "disk/disk_trace.h"
#include "net/mac_trace.h"
#include "probe/velquor_probe.h"
#include "sign/signature_input.h"

// The 32 hex digits and their NUL.
inline constexpr int kSignatureDigitsRoom = 33;

struct SignatureTrace {
  MacTrace selections;
  DiskTrace disk;
  char primary_mac[CVelquor::kFieldSize] = {};  // what the primary selection gave
  char mac[CVelquor::kFieldSize] = {};          // the MAC text in the hashed text
  char input[kSignatureInputSize] = {};         // the hashed text
};

// Writes the signature's digits into `digits` (the empty text when no
// memory could be had for them). `trace` may be null.
void ComputeSignature(CVelquor& probe, SignatureTrace* trace, char (&digits)[kSignatureDigitsRoom]);
