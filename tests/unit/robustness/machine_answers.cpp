/*
 * Holds the expected answers for each profile under test and derives from them, and from the
 * loaded machine, the sets of answers a fault may leave. Tests pick an entry, load its machine
 * through LoadMachine and compare what the exports give with the entry's fields. For the sweep,
 * AdapterMacTexts bounds the MAC answers, and PossibleSignatures builds on it to bound the
 * signatures. A profile whose content changes needs its entry changed with it.
 */
#include "robustness/machine_answers.h"

#include "robustness/result_forms.h"
#include "sign/md5.h"
#include "profile/profile.h"
#include "platform_fixture.h"

const std::vector<MachineAnswers>& ProfilesUnderTest() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  // Entries are filled by position in the order of MachineAnswers' fields, so two swapped strings
  // still compile. An empty last list means that the sweep accepts only the clean serial and model
  // or an empty serial.
  static const std::vector<MachineAnswers> profiles = {
      {
          "sample-desktop.json",
          "DWW-AC1V3254768",
          "WDC WD10EZEX-08WN4A0",
          "00-1A-2B-3C-4D-5E",
          "VELQUOR-DESK",
          "Screen resolution: 1920*1080\n64 bits\nMicrosoft Windows 10 Pro\nNVIDIA GeForce GTX 1660\n"
          "Hard disk, total space:931.5GB, free space:402.3GB\nWDC WD10EZEX-08WN4A0;\nLAN\n"
          "Intel(R) Ethernet Connection I219-V\n",
          // The IDENTIFY readers give drive 0's serial unswapped and the
          // model without blanks.
          {{"WD-WCAV12345678", "WDCWD10EZEX-08WN4A0"}},
      },
      {
          "rich-workstation.json",
          "1Z2X3C4V",
          "ST2000DM008-2FR102",
          "8C-16-45-AA-BB-CC",
          "RICH-WS-01",
          "Screen resolution: 3840*2160\n64 bits\nMicrosoft Windows 10 Pro for Workstations\nNVIDIA GeForce RTX 3070\n"
          "Intel(R) UHD Graphics 630\nHard disk, total space:3260.3GB, free space:1512.9GB\n"
          "ST2000DM008-2FR102;Samsung SSD 860 EVO 500GB;NVMe Samsung SSD 970;\nLAN\nRealtek USB GbE Family Controller\n",
          // Drive 1 unreadable: drive 2's descriptor serial, pairs exchanged.
          {{"3S9ZBNK0214365A", "Samsung SSD 860 EVO 500GB"}},
      },
      {
          "rich-server.json",
          "S4EWNX0R123456",
          "SAMSUNGMZ7LH480HAHQ-00005",
          "A4-BF-01-01-A2-35",
          "RICH-SRV-2019",
          "Screen resolution: 1024*768\n64 bits\nMicrosoft Windows Server 2008 R2 Standard Service Pack 1\n"
          "Microsoft Basic Display Adapter\nHard disk, total space:48906.0GB, free space:19557.8GB\n"
          "DELL PERC H730P Mini SCSI Disk Device;SAMSUNG MZ7LH480HAHQ-00005;\nLAN\nWAN Miniport (IP)\n",
          // Port 3 unreadable: the drive behind port 7.
          {{"ZA1B2C3D", "ST4000NM0035-1V4107"}},
      },
      // A platform outside the NT family: the legacy port driver's reader.
      {
          "fixtures/disk-legacy-platform.json",
          "LEGACY-0001",
          "OLDIDEDISK2",
          "",
          "STANDIN-PC",
          "Screen resolution: 1024*768\n64 bits\nHard disk, total space:0.0GB, free space:0.0GB\n\n",
          {},
      },
      // A server without the WLAN client library: a wireless first adapter
      // gives "WLAN" alone, whatever networks it sees.
      {
          "fixtures/report-server-without-wlan-library.json",
          "",
          "",
          "3C-EC-EF-01-02-03",
          "VELQUOR-SRV",
          "Screen resolution: 1024*768\n64 bits\nHard disk, total space:931.3GB, free space:465.7GB\n\nWLAN\n",
          {},
      },
      // Last: the concurrency test runs on it (a wireless first adapter, so
      // reports go through the SSID staging text).
      {
          "rich-laptop-wlan.json",
          "WD-WX41A12B3C4D",
          "WDCWD10SPZX-22Z10T1",
          "54-E1-AD-01-23-45",
          "RICH-LAPTOP",
          "Screen resolution: 1920*1200\n64 bits\nMicrosoft Windows 11 Home\nIntel(R) Iris(R) Xe Graphics\n"
          "Hard disk, total space:1170.0GB, free space:467.8GB\nWDC WD10SPZX-22Z10T1;\nWLAN\nCoffeeShop-5G\n",
          {},
      },
  };
  return profiles;
}

linux_platform::Machine LoadMachine(const MachineAnswers& answers) {
  return linux_platform::LoadProfileFile(ProfilePath(answers.profile));
}

std::set<std::string> AdapterMacTexts(const linux_platform::Machine& machine) {
  std::set<std::string> texts;
  // Adapters that appear only after the first call count as well, and the set merges equal
  // addresses. No empty text is added: the sweep accepts an empty MAC before it looks here.
  for (const auto* list : {&machine.network.adapters, &machine.network.adapters_added_after_first_call}) {
    for (const linux_platform::AdapterModel& adapter : *list) texts.insert(MacTextOf(adapter.address.data()));
  }
  return texts;
}

std::set<std::string> PossibleSignatures(const MachineAnswers& answers, const linux_platform::Machine& machine) {
  // The empty serial stands for a disk chain that found nothing; where the clean serial is empty
  // too, the set holds it once.
  std::set<std::string> serials = {"", answers.serial};
  for (const auto& disk : answers.fallback_disks) serials.insert(disk.first);
  std::set<std::string> macs = AdapterMacTexts(machine);
  macs.insert("");
  std::set<std::string> signatures;
  for (const std::string& serial : serials) {
    // The joined text must have the same form as the clean signature's: serial, "|", MAC. On
    // rich-workstation.json the serials are "", "1Z2X3C4V" and "3S9ZBNK0214365A"; with a single
    // adapter address that would make 3 x 2 = 6 texts, the shortest being "|" alone.
    for (const std::string& mac : macs) signatures.insert(Md5HexOfText((serial + "|" + mac).c_str()));
  }
  return signatures;
}
