// The export HD_Velquor: the machine signature, the MD5 digest of the disk
// serial and the MAC text joined by a bar, as 32 lower-case hex digits.
#include <cstring>
#include <new>
#include <string>

#include "net/mac_selections.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"
#include "sign/md5.h"
#include "sign/signature_input.h"
#include "velquor.h"

namespace {

// The primary selection gives nothing usable when it found no adapter or
// only an adapter whose address is all zeros; then the fallback search
// runs. Only the exact zero text counts, not a longer text that begins
// with it.
bool MacTextUnusable(const char* mac) { return mac[0] == '\0' || std::strcmp(mac, "00-00-00-00-00-00") == 0; }

}  // namespace

extern "C" VELQUOR_API int VELQUOR_CALL HD_Velquor(char* signature) {
  if (signature == nullptr) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;

  // The network probes run first, then the disk, all on this one probe.
  // Both MAC selections walk one reading of the adapter list.
  char mac[CVelquor::kFieldSize];
  std::memset(mac, 0, sizeof mac);
  {
    MacSelections selections(probe);
    CopyBounded(mac, selections.Primary());
    if (MacTextUnusable(mac)) CopyBounded(mac, selections.Fallback());
  }

  char input[kSignatureInputSize];
  const char* serial = probe.ReadHardDiskSerial();
  ComposeSignatureInput(serial, mac, input);

  try {
    const std::string digits = Md5HexOfText(input);
    CopyToCallerBuffer(signature, VELQUOR_SIGNATURE_BUFFER_SIZE, digits.c_str());
  } catch (const std::bad_alloc&) {
    // The 32 digits could not be had (no memory for their text); the
    // caller gets the empty text rather than an exception in its process.
    CopyToCallerBuffer(signature, VELQUOR_SIGNATURE_BUFFER_SIZE, "");
  }
  return 0;
}
