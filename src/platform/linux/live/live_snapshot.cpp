#include "live/live_snapshot.h"

#include <cstdio>

namespace linux_platform::live {

std::string AdapterGuidText(const std::string& interface_name) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: the name's bytes in upper-case
  // hexadecimal, zeros after it (written by hand: one is made per adapter).
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "{00000000-0000-0000-0000-000000000000}";
  size_t at = 1;
  for (size_t i = 0; i < 16; ++i) {
    if (at == 9 || at == 14 || at == 19 || at == 24) ++at;  // the dashes
    const auto byte = static_cast<uint8_t>(i < interface_name.size() && i < 15 ? interface_name[i] : 0);
    text[at++] = kDigits[byte >> 4];
    text[at++] = kDigits[byte & 0xF];
  }
  return text;
}

GuidModel AdapterGuid(const std::string& interface_name) {
  uint8_t b[16] = {};
  for (size_t i = 0; i < interface_name.size() && i < 15; ++i) b[i] = static_cast<uint8_t>(interface_name[i]);
  GuidModel guid;
  guid.data1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
  guid.data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  guid.data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  for (size_t i = 0; i < 8; ++i) guid.data4[i] = b[8 + i];
  return guid;
}

Snapshot::Snapshot(const std::string& root, bool with_names) : Snapshot(OpenDiskTree(root), with_names) {}

Snapshot::Snapshot(std::shared_ptr<FileTree> tree, bool with_names)
    : files_(std::move(tree)), queries_(files_), with_names_(with_names), machine_(std::make_shared<Machine>()) {
  // What the live machine has no source for keeps a fixed answer: the NT
  // family, COM and WMI as a host finds them, no SCSI port, no legacy port
  // driver. What the areas below do not fill is absent, not modeled.
  machine_->system.computer_name.clear();
  // A Linux system's texts (host name, disk models, ids names) are UTF-8,
  // so that is the machine's ANSI code page, and WMI's texts come out in it too.
  machine_->system.ansi_code_page = 65001;
  machine_->desktop.screen = ScreenModel{0, 0};
}

const std::vector<DiskFacts>& Snapshot::Disks() {
  if (!disks_) disks_ = ReadDisks(files_, queries_);
  return *disks_;
}

const std::vector<InterfaceFacts>& Snapshot::Interfaces() {
  if (!interfaces_) interfaces_ = ReadInterfaces(files_, queries_, with_names_);
  return *interfaces_;
}

std::shared_ptr<const Machine> Snapshot::With(ModelArea area) {
  const uint32_t bit = 1u << static_cast<unsigned>(area);
  if ((filled_ & bit) == 0) {
    filled_ |= bit;
    Machine& m = *machine_;
    switch (area) {
      case ModelArea::System: FillSystem(files_, m); break;
      case ModelArea::Storage: FillStorage(Disks(), m); break;
      case ModelArea::Network: FillNetwork(Interfaces(), m); break;
      case ModelArea::Processor: FillProcessor(files_, m); break;
      case ModelArea::Display: FillDisplay(files_, m); break;
      case ModelArea::Drives: FillDrives(files_, queries_, m); break;
      case ModelArea::Wmi: FillWmi(files_, Disks(), m); break;
      case ModelArea::Wlan: FillWlan(queries_, Interfaces(), m); break;
      case ModelArea::Com: break;
    }
  }
  return machine_;
}

std::shared_ptr<const Machine> Snapshot::WithEverything() {
  for (ModelArea area : {ModelArea::System, ModelArea::Storage, ModelArea::Network, ModelArea::Processor,
                         ModelArea::Display, ModelArea::Drives, ModelArea::Wmi, ModelArea::Wlan, ModelArea::Com}) {
    With(area);
  }
  return machine_;
}

Machine Snapshot::TakeEverything() && {
  WithEverything();
  if (machine_.use_count() > 1) return *machine_;  // someone still reads it
  return std::move(*machine_);
}

}  // namespace linux_platform::live
