/*
 * Judges one adapter's connection by values under its registry key. Ask first goes through
 * KeyMissing, which opens the shared parent key at the first question and records the outcome in
 * state_, so a failed open is not tried again.
 */
#include "net/adapter_connections.h"

#include <cstring>

#include "net/adapter_registry.h"
#include "net/registry_value_decoding.h"
#include "platform_api.h"

bool AdapterConnections::KeyMissing() {
  if (state_ == State::NotOpened) {
    state_ = OpenRegistryKey(HKEY_LOCAL_MACHINE, kNetworkConnectionsKey, connections_) ? State::Open : State::Missing;
  }
  return state_ == State::Missing;
}

ConnectionAnswers AdapterConnections::Ask(const char* adapterName, Want want) {
  ConnectionAnswers answers;
  if (adapterName == nullptr || KeyMissing()) return answers;

  UniqueHkey connection;
  if (!OpenConnectionKey(connections_.get(), adapterName, connection)) return answers;
  char text[kRegistryTextRoom];
  // Only the first three bytes matter, in exact case: "PCI\VEN_..." is a
  // PCI device, "pci..." or "ROOT\..." or "USB\..." is not.
  answers.pci = ReadTextValue(connection.get(), "PnpInstanceID", text) && std::strncmp(text, "PCI", 3) == 0;
  if (!answers.pci || want != Want::PciAndSubType) return answers;
  uint32_t size = 0;
  // The text buffer is used a second time: ReadTextValue zero-fills it first, so nothing of the
  // PnpInstanceID is left for the number to pick up.
  if (ReadTextValue(connection.get(), "MediaSubType", text, &size)) {
    answers.has_sub_type = true;
    answers.sub_type = NumberFromValueBytes(reinterpret_cast<const unsigned char*>(text), size);
  }
  return answers;
}
