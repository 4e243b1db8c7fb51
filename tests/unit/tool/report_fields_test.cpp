// The tool's reading of the report into typed fields: each case is a
// report as the library writes it, and the fields read from its lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report_fields.h"

namespace {

using Texts = std::vector<std::string>;

struct ReportCase {
  const char* what;
  Texts lines;
  ReportFields expected;
};

ReportFields Fields(std::optional<int> width, std::optional<int> height, std::optional<int> bits,
                    std::optional<std::string> os, Texts displays, std::optional<double> total,
                    std::optional<double> free, std::optional<Texts> models, std::optional<std::string> kind,
                    std::optional<std::string> adapter, std::optional<std::string> ssid,
                    std::optional<size_t> ssid_line) {
  ReportFields f;
  f.screen_width = width;
  f.screen_height = height;
  f.bits = bits;
  f.os = os;
  f.display_adapters = displays;
  f.disk_total_gb = total;
  f.disk_free_gb = free;
  f.disk_models = models;
  f.network_kind = kind;
  f.network_adapter = adapter;
  f.ssid = ssid;
  f.ssid_line = ssid_line;
  return f;
}

const char kScreen[] = "Screen resolution: 1920*1080";
const char kDisk[] = "Hard disk, total space:931.5GB, free space:402.3GB";

void ExpectFields(const ReportFields& a, const ReportFields& e, const char* what) {
  EXPECT_EQ(a.screen_width, e.screen_width) << what;
  EXPECT_EQ(a.screen_height, e.screen_height) << what;
  EXPECT_EQ(a.bits, e.bits) << what;
  EXPECT_EQ(a.os, e.os) << what;
  EXPECT_EQ(a.display_adapters, e.display_adapters) << what;
  EXPECT_EQ(a.disk_total_gb, e.disk_total_gb) << what;
  EXPECT_EQ(a.disk_free_gb, e.disk_free_gb) << what;
  EXPECT_EQ(a.disk_models, e.disk_models) << what;
  EXPECT_EQ(a.network_kind, e.network_kind) << what;
  EXPECT_EQ(a.network_adapter, e.network_adapter) << what;
  EXPECT_EQ(a.ssid, e.ssid) << what;
  EXPECT_EQ(a.ssid_line, e.ssid_line) << what;
}

}  // namespace

TEST(ToolReportFields, ReadsEachSectionWherePresentAndNullWhereMissing) {
  const ReportCase cases[] = {
      {"a typical machine: eight lines",
       {kScreen, "64 bits", "Microsoft Windows 10 Pro", "NVIDIA GeForce GTX 1660", kDisk, "WDC WD10EZEX-08WN4A0;",
        "LAN", "Intel(R) Ethernet Connection I219-V"},
       Fields(1920, 1080, 64, "Microsoft Windows 10 Pro", {"NVIDIA GeForce GTX 1660"}, 931.5, 402.3,
              Texts{"WDC WD10EZEX-08WN4A0"}, "LAN", "Intel(R) Ethernet Connection I219-V", std::nullopt,
              std::nullopt)},
      {"two display lines and two disk models",
       {kScreen, "64 bits", "Microsoft Windows 10 Pro for Workstations", "NVIDIA GeForce RTX 3070",
        "Intel(R) UHD Graphics 630", kDisk, "ST2000DM008-2FR102;Samsung SSD 860 EVO 500GB;", "LAN", "Realtek"},
       Fields(1920, 1080, 64, "Microsoft Windows 10 Pro for Workstations",
              {"NVIDIA GeForce RTX 3070", "Intel(R) UHD Graphics 630"}, 931.5, 402.3,
              Texts{"ST2000DM008-2FR102", "Samsung SSD 860 EVO 500GB"}, "LAN", "Realtek", std::nullopt,
              std::nullopt)},
      {"WLAN with its SSID",
       {kScreen, "32 bits", "Microsoft Windows 11 Home", "Intel(R) Iris(R) Xe Graphics", kDisk, "WDC;", "WLAN",
        "CoffeeShop-5G"},
       Fields(1920, 1080, 32, "Microsoft Windows 11 Home", {"Intel(R) Iris(R) Xe Graphics"}, 931.5, 402.3,
              Texts{"WDC"}, "WLAN", std::nullopt, "CoffeeShop-5G", 7)},
      {"WLAN without a network in sight: the report ends with WLAN",
       {kScreen, "64 bits", "Microsoft Windows 11 Home", "Intel", kDisk, "WDC;", "WLAN"},
       Fields(1920, 1080, 64, "Microsoft Windows 11 Home", {"Intel"}, 931.5, 402.3, Texts{"WDC"}, "WLAN",
              std::nullopt, std::nullopt, std::nullopt)},
      {"an SSID of length 0 is an empty line",
       {kScreen, "64 bits", "OS", kDisk, "", "WLAN", ""},
       Fields(1920, 1080, 64, "OS", {}, 931.5, 402.3, Texts{}, "WLAN", std::nullopt, "", 6)},
      {"WMI did not answer: no OS and no disk-model line; the middle line is a display",
       {kScreen, "64 bits", "NVIDIA GeForce GTX 1660", kDisk, "LAN", "Intel"},
       Fields(1920, 1080, 64, std::nullopt, {"NVIDIA GeForce GTX 1660"}, 931.5, 402.3, std::nullopt, "LAN", "Intel",
              std::nullopt, std::nullopt)},
      {"no display, no WMI, no network: the three lines that are always there",
       {"Screen resolution: 1024*768", "64 bits", "Hard disk, total space:0.0GB, free space:0.0GB"},
       Fields(1024, 768, 64, std::nullopt, {}, 0.0, 0.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt)},
      {"WMI answered with no drive that qualifies: an empty disk-model line",
       {kScreen, "64 bits", "Microsoft Windows 10 Pro", kDisk, ""},
       Fields(1920, 1080, 64, "Microsoft Windows 10 Pro", {}, 931.5, 402.3, Texts{}, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt)},
      {"an OS line that is empty (neither property a text), and a model that is the empty text",
       {kScreen, "64 bits", "", kDisk, "A;;B;"},
       Fields(1920, 1080, 64, "", {}, 931.5, 402.3, Texts{"A", "", "B"}, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt)},
      {"a disk-model line cut short keeps the cut model",
       {kScreen, "64 bits", "OS", kDisk, "A;Samsung SS"},
       Fields(1920, 1080, 64, "OS", {}, 931.5, 402.3, Texts{"A", "Samsung SS"}, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt)},
      {"a LAN adapter without a description: an empty line",
       {kScreen, "64 bits", "OS", kDisk, "M;", "LAN", ""},
       Fields(1920, 1080, 64, "OS", {}, 931.5, 402.3, Texts{"M"}, "LAN", "", std::nullopt, std::nullopt)},
      {"a LAN adapter whose description is WLAN is the description",
       {kScreen, "64 bits", "OS", kDisk, "M;", "LAN", "WLAN"},
       Fields(1920, 1080, 64, "OS", {}, 931.5, 402.3, Texts{"M"}, "LAN", "WLAN", std::nullopt, std::nullopt)},
      {"negative and zero screen figures",
       {"Screen resolution: 0*-1", "64 bits", kDisk},
       Fields(0, -1, 64, std::nullopt, {}, 931.5, 402.3, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt)},
      {"a screen line cut in its second figure still reads what it holds",
       {"Screen resolution: 1920*10", "64 bits", kDisk},
       Fields(1920, 10, 64, std::nullopt, {}, 931.5, 402.3, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt)},
      {"a screen line without its star, an unknown word size",
       {"Screen resolution: 1920", "16 bits", kDisk},
       Fields(std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 931.5, 402.3, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt)},
      {"large disk figures",
       {kScreen, "64 bits", "Hard disk, total space:48906.0GB, free space:19557.8GB"},
       Fields(1920, 1080, 64, std::nullopt, {}, 48906.0, 19557.8, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt)},
      {"no disk-space line: nothing after the word size can be placed",
       {kScreen, "64 bits", "OS", "Hard disk, total space:x.0GB, free space:1.0GB", "LAN", "Intel"},
       Fields(1920, 1080, 64, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt)},
      {"an empty report", {},
       Fields(std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
  };
  for (const ReportCase& c : cases) ExpectFields(ParseReport(c.lines), c.expected, c.what);
}
