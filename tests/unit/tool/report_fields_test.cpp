// The tool's reading of the library's report-fields document: each case is
// a document as SYS_GetUserPCFields writes it, and the fields the tool
// takes from it. The library reads every section from its own text; the
// tool only carries the values over, bytes and all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report_fields.h"

namespace {

using Texts = std::vector<std::string>;

// `document` is JSON inside a C++ literal, and `text` is the report text expected once its escapes
// are resolved.
struct DocumentCase {
  const char* what;
  const char* document;
  ReportFields expected;
  const char* text;
};

// Fills in the screen, bitness and disk space that the cases share, and takes the rest as
// arguments. An empty optional stands for null or an absent member, which differs from an empty
// value: models of nullopt come from null, Texts{} from [].
ReportFields Fields(std::optional<std::string> os, Texts displays, std::optional<Texts> models,
                    std::optional<std::string> kind, std::optional<std::string> adapter,
                    std::optional<std::string> ssid, std::optional<size_t> ssid_line) {
  ReportFields f;
  f.screen_width = 1920;
  f.screen_height = 1080;
  f.bits = 64;
  f.os = os;
  f.display_adapters = displays;
  f.disk_total_gb = 931.5;
  f.disk_free_gb = 402.3;
  f.disk_models = models;
  f.network_kind = kind;
  f.network_adapter = adapter;
  f.ssid = ssid;
  f.ssid_line = ssid_line;
  return f;
}

// Ends just after the "os" member's colon, so each case must go on with that value, a string or
// null.
#define VELQUOR_HEAD                                                                                    \
  "{\"format\":1,\"screen\":{\"width\":1920,\"height\":1080},\"bits\":64,\"processor_architecture\":9," \
  "\"os\":"
#define VELQUOR_SPACE "\"disk_space\":{\"total_gb\":931.5,\"free_gb\":402.3},"
// The doubled backslash leaves \n as an escape in the JSON, which the parser turns into a line
// feed. A real line feed inside a JSON string would be refused by the parser.
#define VELQUOR_LINES "Screen resolution: 1920*1080\\n64 bits\\n"
#define VELQUOR_DISK_LINE "Hard disk, total space:931.5GB, free space:402.3GB\\n"

}  // namespace

TEST(ToolReportFields, CarriesTheLibrarysFieldsOver) {
  const DocumentCase cases[] = {
      {"the wireless laptop without WMI: its display adapter stays a display adapter",
       VELQUOR_HEAD "null,\"display_adapters\":[\"Intel(R) Iris(R) Xe Graphics\"]," VELQUOR_SPACE
                    "\"disk_models\":null,\"network\":{\"kind\":\"WLAN\",\"ssid\":\"CoffeeShop-5G\"},\"text\":\"" VELQUOR_LINES
                    "Intel(R) Iris(R) Xe Graphics\\n" VELQUOR_DISK_LINE "WLAN\\nCoffeeShop-5G\\n\"}",
       Fields(std::nullopt, {"Intel(R) Iris(R) Xe Graphics"}, std::nullopt, "WLAN", std::nullopt, "CoffeeShop-5G", 5),
       "Screen resolution: 1920*1080\n64 bits\nIntel(R) Iris(R) Xe Graphics\n"
       "Hard disk, total space:931.5GB, free space:402.3GB\nWLAN\nCoffeeShop-5G\n"},
      {"an operating system and no display: the line is the operating system",
       VELQUOR_HEAD "\"Ubuntu 24.04.1 LTS\",\"display_adapters\":[]," VELQUOR_SPACE
                    "\"disk_models\":[\"A\",\"\",\"B\"],\"network\":{\"kind\":\"LAN\",\"adapter\":\"WLAN\"},"
                    "\"text\":\"" VELQUOR_LINES "Ubuntu 24.04.1 LTS\\n" VELQUOR_DISK_LINE "A;;B;\\nLAN\\nWLAN\\n\"}",
       Fields("Ubuntu 24.04.1 LTS", {}, Texts{"A", "", "B"}, "LAN", "WLAN", std::nullopt, std::nullopt),
       "Screen resolution: 1920*1080\n64 bits\nUbuntu 24.04.1 LTS\n"
       "Hard disk, total space:931.5GB, free space:402.3GB\nA;;B;\nLAN\nWLAN\n"},
      {"WLAN without a network in sight, no adapter list at all after it",
       VELQUOR_HEAD "\"\",\"display_adapters\":[]," VELQUOR_SPACE
                    "\"disk_models\":[],\"network\":{\"kind\":\"WLAN\",\"ssid\":null},\"text\":\"" VELQUOR_LINES
                    "\\n" VELQUOR_DISK_LINE "\\nWLAN\\n\"}",
       Fields("", {}, Texts{}, "WLAN", std::nullopt, std::nullopt, std::nullopt),
       "Screen resolution: 1920*1080\n64 bits\n\nHard disk, total space:931.5GB, free space:402.3GB\n\nWLAN\n"},
      {"an SSID's bytes: a line feed and bytes of no code page, each byte one character",
       VELQUOR_HEAD "null,\"display_adapters\":[]," VELQUOR_SPACE
                    "\"disk_models\":null,\"network\":{\"kind\":\"WLAN\",\"ssid\":\"caf\\u00e9\\n\\u00ff\"},"
                    "\"text\":\"" VELQUOR_LINES VELQUOR_DISK_LINE "WLAN\\ncaf\\u00e9\\n\\u00ff\\n\"}",
       Fields(std::nullopt, {}, std::nullopt, "WLAN", std::nullopt, "caf\xE9\n\xFF", 4),
       "Screen resolution: 1920*1080\n64 bits\nHard disk, total space:931.5GB, free space:402.3GB\n"
       "WLAN\ncaf\xE9\n\xFF\n"},
      {"no network section",
       VELQUOR_HEAD "null,\"display_adapters\":[]," VELQUOR_SPACE "\"disk_models\":null,\"network\":null,\"text\":\"" VELQUOR_LINES
                    VELQUOR_DISK_LINE "\"}",
       Fields(std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       "Screen resolution: 1920*1080\n64 bits\nHard disk, total space:931.5GB, free space:402.3GB\n"},
  };
  for (const DocumentCase& c : cases) {
    const auto read = ReportFieldsFromDocument(nlohmann::json::parse(c.document));
    // Asserted because the next line dereferences the result; one refused document therefore ends
    // the whole test.
    ASSERT_TRUE(read.has_value()) << c.what;
    const ReportFields& a = read->fields;
    const ReportFields& e = c.expected;
    // Compares contents, since one side is a std::string; `what` is added so that a failure names
    // its case.
    EXPECT_EQ(read->text, c.text) << c.what;
    EXPECT_EQ(a.screen_width, e.screen_width) << c.what;
    EXPECT_EQ(a.screen_height, e.screen_height) << c.what;
    EXPECT_EQ(a.bits, e.bits) << c.what;
    EXPECT_EQ(a.os, e.os) << c.what;
    EXPECT_EQ(a.display_adapters, e.display_adapters) << c.what;
    // Exact comparison works here, as both sides come from the same decimal text: 402.3 has no
    // exact binary form but is rounded alike by parser and compiler.
    EXPECT_EQ(a.disk_total_gb, e.disk_total_gb) << c.what;
    EXPECT_EQ(a.disk_free_gb, e.disk_free_gb) << c.what;
    EXPECT_EQ(a.disk_models, e.disk_models) << c.what;
    EXPECT_EQ(a.network_kind, e.network_kind) << c.what;
    EXPECT_EQ(a.network_adapter, e.network_adapter) << c.what;
    EXPECT_EQ(a.ssid, e.ssid) << c.what;
    EXPECT_EQ(a.ssid_line, e.ssid_line) << c.what;
  }
}

TEST(ToolReportFields, RefusesWhatIsNoFieldsDocument) {
  // All four are valid JSON, so parse does not throw and the refusal has to come back as an empty
  // optional. They are an array, an object with no members, a format of 0 although the text is
  // there, and a format of 1 without a text.
  for (const char* document : {"[]", "{}", "{\"format\":0,\"text\":\"\"}", "{\"format\":1}"}) {
    EXPECT_FALSE(ReportFieldsFromDocument(nlohmann::json::parse(document)).has_value()) << document;
  }
}
