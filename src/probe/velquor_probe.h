// The probe object: one per exported call, on the caller's stack. Its four
// 64-byte text fields start empty; each probe operation fills one of them
// or reads the machine into a caller's buffer. The operations are spread
// over the subsystem folders (disk, net, pcinfo); this class only gathers
// their declarations.
#pragma once

#include <cstdint>

class PhysicalDrives;
struct DiskTrace;
struct DiskSpaceFigures;
struct ReportTrace;

class CVelquor {
 public:
  static constexpr int kFieldSize = 64;

  CVelquor();
  virtual ~CVelquor();
  CVelquor(const CVelquor&) = delete;
  CVelquor& operator=(const CVelquor&) = delete;

  // ---- Disk identity (src/disk) ----
  // Clears DiskSerial, runs the reading strategies in order, returns DiskSerial.
  char* ReadHardDiskSerial();
  // The same, recording into `trace` (when not null) the debugger lines
  // and the strategy that found the serial.
  char* ReadHardDiskSerial(DiskTrace* trace);
  bool ReadPhysicalDriveInNTWithZeroRights();
  bool ReadPhysicalDriveInNTWithAdminRights();
  bool ReadIdeDriveAsScsiDriveInNT();
  bool ReadPhysicalDriveInNTUsingSmart();
  bool ReadDrivePortsInWin9X();
  // The same strategies within one run of the chain: a drive that one of
  // them found missing is not opened again by the next (see
  // disk/physical_drives.h).
  bool ReadPhysicalDriveInNTWithZeroRights(PhysicalDrives& drives);
  bool ReadPhysicalDriveInNTWithAdminRights(PhysicalDrives& drives);
  bool ReadPhysicalDriveInNTUsingSmart(PhysicalDrives& drives);
  // `identify` holds the 256 words of an ATA IDENTIFY record, each widened.
  int StoreIdentifyStrings(const uint32_t identify[256]);
  // Writes words first..last of the record as text into `destination`,
  // which has room for kFieldSize bytes.
  int ExtractIdentifyString(const uint32_t identify[256], int first, int last, char* destination);

  // ---- Network identity (src/net) ----
  bool IsPciConnection(const char* adapterName);
  bool ReadMediaSubType(const char* adapterName, uint32_t* subType);
  bool IsPhysicalAdapter(const char* adapterName);
  // Returns MacAddress, or a constant empty text when the adapter list
  // cannot be had.
  const char* ReadMacAddress();
  char* ReadPhysicalMacAddress();
  void FormatMacAddress(const unsigned char* address);

  // ---- Computer name (src/probe) ----
  char* ReadComputerName();

  // ---- PC information report (src/pcinfo) ----
  // Appends the report behind the NUL-terminated text in `report`.
  void CollectUserPCInfo(char* report);
  // The same, keeping each section's text and figures in `trace` (when
  // not null).
  void CollectUserPCInfo(char* report, ReportTrace* trace);
  void AppendDisplayAdapter(char* section);
  void AppendDiskSpace(char* section);
  // The same, giving the two sums the line shows (when not null).
  void AppendDiskSpace(char* section, DiskSpaceFigures* figures);
  void AppendNetworkKind(char* section);
  void AppendWlanSsid(char* section);

  char DiskSerial[kFieldSize];
  char DiskModel[kFieldSize];
  char MacAddress[kFieldSize];
  char ComputerName[kFieldSize];
};
