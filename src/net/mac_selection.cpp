// The two MAC selections. ReadMacAddress keeps to adapters whose connection
// is a PCI device and takes the first wired one, else the last wireless
// one. ReadPhysicalMacAddress, the fallback, walks every adapter and stops
// at the first that is a PCI connection or a physical adapter, writing
// each qualifying address on its way.
#include "net/adapter_list.h"
#include "net/adapter_media.h"
#include "net/mac_selections.h"
#include "net/mac_trace.h"
#include "net/physical_instance_scan.h"
#include "probe/velquor_probe.h"

namespace {

// Returned instead of MacAddress when there is no adapter list to walk.
const char kNoAdapterList[] = "";

}  // namespace

ConnectionAnswers MacSelections::AskConnection(size_t position, const IP_ADAPTER_INFO& adapter,
                                               AdapterConnections::Want want) {
  const ConnectionAnswers answers = connections_.Ask(adapter.AdapterName, want);
  if (position < pci_.size()) pci_[position] = answers.pci ? Pci::Yes : Pci::No;
  return answers;
}

bool MacSelections::IsPciConnection(size_t position, const IP_ADAPTER_INFO& adapter) {
  if (position < pci_.size() && pci_[position] != Pci::NotAsked) return pci_[position] == Pci::Yes;
  return AskConnection(position, adapter, AdapterConnections::Want::PciOnly).pci;
}

const char* MacSelections::Primary() {
  first_ = ReadAdapterList(list_);
  if (first_ == nullptr) return kNoAdapterList;

  size_t position = 0;
  for (const IP_ADAPTER_INFO* adapter = first_; adapter != nullptr; adapter = adapter->Next, ++position) {
    // The connection's subtype is read through the same opening as its
    // PnpInstanceID.
    const ConnectionAnswers connection = AskConnection(position, *adapter, AdapterConnections::Want::PciAndSubType);
    if (!connection.pci) continue;
    // A subtype that was read decides alone; the record's type counts only
    // when there is none.
    const bool byType = !connection.has_sub_type;
    const AdapterMedia media = byType ? MediaFromType(adapter->Type) : MediaFromSubType(connection.sub_type);
    if (media == AdapterMedia::Neither) continue;
    // The first six address bytes, whatever AddressLength says: the record
    // always holds eight.
    probe_.FormatMacAddress(adapter->Address);
    if (trace_ != nullptr) {
      const bool wired = media == AdapterMedia::Wired;
      trace_->primary.Take(position, *adapter, wired ? (byType ? kRuleWiredType : kRuleWiredSubType)
                                                     : (byType ? kRuleWirelessType : kRuleWirelessSubType));
    }
    if (media == AdapterMedia::Wired) break;
  }
  return probe_.MacAddress;
}

const char* MacSelections::PrimaryAlone() {
  if (connections_.KeyMissing()) return probe_.MacAddress;
  return Primary();
}

char* MacSelections::Fallback() {
  if (trace_ != nullptr) trace_->fallback_ran = true;
  if (first_ == nullptr) first_ = ReadAdapterListAfterSizeQuery(list_);
  if (first_ == nullptr) return probe_.MacAddress;

  // One reading of the class key serves every adapter's question.
  PhysicalInstanceScan physical;
  size_t position = 0;
  for (const IP_ADAPTER_INFO* adapter = first_; adapter != nullptr; adapter = adapter->Next, ++position) {
    // Written before the stop test: the walk ends on the MAC text of the
    // adapter it stopped at, or of the nearest earlier one that qualified.
    if (FallbackAddressQualifies(adapter->AddressLength)) {
      probe_.FormatMacAddress(adapter->Address);
      if (trace_ != nullptr) trace_->fallback.Take(position, *adapter, kRuleFallbackEndOfList);
    }
    if (IsPciConnection(position, *adapter)) {
      if (trace_ != nullptr) trace_->stop.Take(position, *adapter, kRuleFallbackPci);
      break;
    }
    if (physical.NamesPhysicalAdapter(probe_, adapter->AdapterName)) {
      if (trace_ != nullptr) trace_->stop.Take(position, *adapter, kRuleFallbackPhysical);
      break;
    }
  }
  if (trace_ != nullptr && trace_->fallback.present && trace_->stop.present) {
    trace_->fallback.rule =
        trace_->fallback.position == trace_->stop.position ? trace_->stop.rule : kRuleFallbackBeforeStop;
  }
  return probe_.MacAddress;
}

const char* CVelquor::ReadMacAddress() { return MacSelections(*this).Primary(); }

char* CVelquor::ReadPhysicalMacAddress() { return MacSelections(*this).Fallback(); }
