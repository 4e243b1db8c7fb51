#include "robustness/machine_answers.h"

#include "robustness/result_forms.h"
#include "sign/md5.h"
#include "standin/profile.h"
#include "standin_fixture.h"

const std::vector<MachineAnswers>& ProfilesUnderTest() {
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
  };
  return profiles;
}

standin::Machine LoadMachine(const MachineAnswers& answers) {
  return standin::LoadProfileFile(ProfilePath(answers.profile));
}

std::set<std::string> AdapterMacTexts(const standin::Machine& machine) {
  std::set<std::string> texts;
  for (const auto* list : {&machine.network.adapters, &machine.network.adapters_added_after_first_call}) {
    for (const standin::AdapterModel& adapter : *list) texts.insert(MacTextOf(adapter.address.data()));
  }
  return texts;
}

std::set<std::string> PossibleSignatures(const MachineAnswers& answers, const standin::Machine& machine) {
  std::set<std::string> serials = {"", answers.serial};
  for (const auto& disk : answers.fallback_disks) serials.insert(disk.first);
  std::set<std::string> macs = AdapterMacTexts(machine);
  macs.insert("");
  std::set<std::string> signatures;
  for (const std::string& serial : serials) {
    for (const std::string& mac : macs) signatures.insert(Md5HexOfText((serial + "|" + mac).c_str()));
  }
  return signatures;
}
