// The export HD_ExplainVelquor: the signature of HD_Velquor, computed by
// the same procedure within this call, with what it decided on the way,
// as a JSON document (the format is described in velquor.h).
#include <cstdio>
#include <cstring>

#include "platform_api.h"
#include "probe/json_text.h"
#include "sign/signature_trace.h"
#include "velquor.h"

namespace {

void WriteAdapter(JsonText& json, const TracedAdapter& adapter) {
  if (!adapter.present) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("position");
  json.Integer(static_cast<long long>(adapter.position));
  json.Key("name");
  json.String(adapter.name);
  json.Key("description");
  json.String(adapter.description);
  json.Key("rule");
  json.String(adapter.rule);
  json.EndObject();
}

void WriteDisk(JsonText& json, const CVelquor& probe, const DiskTrace& disk) {
  json.BeginObject();
  json.Key("serial");
  json.String(probe.DiskSerial);
  json.Key("model");
  json.String(probe.DiskModel);
  json.Key("strategy");
  if (disk.strategy != nullptr) {
    json.String(disk.strategy);
  } else {
    json.Null();
  }
  json.Key("messages");
  json.BeginArray();
  for (int i = 0; i < disk.line_count; ++i) {
    const DiskTrace::Line& line = disk.lines[i];
    if (!line.formatted) {
      json.String(line.text);
      continue;
    }
    // As the debugger channel formats it.
    char text[128];
    std::memset(text, 0, sizeof text);
    std::snprintf(text, sizeof text, line.text, line.number);
    json.String(text);
  }
  json.EndArray();
  json.EndObject();
}

// The adapter whose address is the hashed MAC text: the fallback's when it
// wrote one, else the primary selection's.
const TracedAdapter& MacAdapter(const MacTrace& mac) { return mac.fallback.present ? mac.fallback : mac.primary; }

// The longest document: every text at its longest, every byte escaped as
// six characters, three adapters, five debugger lines; 1024 bytes cover
// the names, numbers and punctuation.
constexpr size_t kEscaped = 6;
constexpr size_t kAdapterTexts = MAX_ADAPTER_NAME_LENGTH + 3 + MAX_ADAPTER_DESCRIPTION_LENGTH + 3;
constexpr size_t kLongestExplanation =
    kEscaped * (4 * (CVelquor::kFieldSize - 1) + (kSignatureInputSize - 1) + 32 + 3 * kAdapterTexts +
                DiskTrace::kMaxLines * 127) +
    1024;
static_assert(kLongestExplanation < VELQUOR_EXPLANATION_BUFFER_SIZE, "the room the public header promises");

}  // namespace

extern "C" VELQUOR_API int VELQUOR_CALL HD_ExplainVelquor(char* explanation, int room) {
  if (explanation == nullptr || room < 0) return -1;
  const ExportCallScope call_scope;
  CVelquor probe;
  SignatureTrace trace;
  char digits[kSignatureDigitsRoom];
  ComputeSignature(probe, &trace, digits);

  JsonText json(explanation, static_cast<size_t>(room));
  json.BeginObject();
  json.Key("format");
  json.Integer(VELQUOR_EXPLANATION_FORMAT);
  json.Key("disk");
  WriteDisk(json, probe, trace.disk);
  json.Key("primary_mac");
  json.String(trace.primary_mac);
  json.Key("primary_adapter");
  WriteAdapter(json, trace.selections.primary);
  json.Key("fallback_ran");
  json.Boolean(trace.selections.fallback_ran);
  json.Key("fallback_stop");
  WriteAdapter(json, trace.selections.stop);
  json.Key("mac");
  json.String(trace.mac);
  json.Key("mac_adapter");
  WriteAdapter(json, MacAdapter(trace.selections));
  json.Key("hashed_text");
  json.String(trace.input);
  json.Key("signature");
  json.String(digits);
  json.EndObject();
  if (json.Finish()) return 0;
  return static_cast<int>(json.Needed());
}
