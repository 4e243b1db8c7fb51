// The explanation and the report's fields against the exports they
// explain, on every profile and every Linux machine tree: the same
// platform calls in the same order, the explanation's digest HD_Velquor's,
// and the fields put back together the report's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "library_document.h"
#include "live/live.h"
#include "live/live_answers.h"
#include "platform_fixture.h"
#include "profile/profile.h"
#include "report_reassembly.h"
#include "velquor.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One test parameter. The name becomes part of the test's name, so it has to be unique in the
// list; the path is a file for a profile and a folder for a tree.
struct MachineCase {
  std::string name;
  std::string path;
  bool tree;  // a Linux machine tree, else a profile
};

std::vector<MachineCase> EveryMachine() {
  std::vector<MachineCase> machines;
  // The empty text stands for the profile folder itself. The iterator does not descend, so the
  // fixtures folder below it has to be listed separately.
  for (const char* folder : {"", "/fixtures"}) {
    for (const auto& entry : fs::directory_iterator(std::string(VELQUOR_PROFILES_DIR) + folder)) {
      if (entry.path().extension() == ".json") {
        machines.push_back({entry.path().stem().string(), entry.path().string(), false});
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(VELQUOR_LINUX_FIXTURES_DIR)) {
    // The prefix keeps a tree apart from a profile of the same name, as two equal test names would
    // be rejected.
    if (entry.is_directory()) machines.push_back({"tree_" + entry.path().filename().string(), entry.path().string(), true});
  }
  // A directory is listed in no particular order. Sorting gives the tests the same order on each
  // run.
  std::sort(machines.begin(), machines.end(), [](const MachineCase& a, const MachineCase& b) { return a.name < b.name; });
  return machines;
}

// What one export call did: its platform calls by name and its debugger lines.
struct ExportRun {
  std::vector<std::string> calls;
  std::vector<std::string> debug;
};

template <typename Call>
ExportRun Record(Call call) {
  // Clears the record but must leave the chosen machine in place, since the call that follows
  // probes it. Two recordings in one test can therefore be compared call by call.
  test_harness::Reset();
  call();
  return ExportRun{test_harness::CallNames(), test_harness::DebugMessages()};
}

// Calls a document export with exactly the room the document needs, after
// asking with one byte too few: the short call writes the empty text and
// tells the size.
std::string Document(int(VELQUOR_CALL* call)(char*, int), ExportRun& run) {
  std::vector<char> probe(1, 'x');
  // A room of one byte holds only the NUL, so the return value is the size needed, with the NUL
  // counted. That is why a longer document must give more than 1.
  const int needed = call(probe.data(), 1);
  EXPECT_GT(needed, 1);
  EXPECT_EQ(probe[0], '\0');
  // One byte more than the export is told about. Its fill value shows afterwards whether the room
  // was respected.
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '#');
  std::vector<char> shorter(static_cast<size_t>(needed - 1), '#');
  EXPECT_EQ(call(shorter.data(), needed - 1), needed);
  EXPECT_EQ(shorter[0], '\0');
  // Only the call with enough room is recorded. Record clears what the two short calls left
  // behind, otherwise their platform calls would be compared too.
  run = Record([&] { EXPECT_EQ(call(buffer.data(), needed), 0); });
  EXPECT_EQ(std::strlen(buffer.data()) + 1, static_cast<size_t>(needed));
  EXPECT_EQ(buffer[static_cast<size_t>(needed)], '#') << "a byte past the room was written";
  // The return type copies the text into a string before the buffer goes away.
  return buffer.data();
}

class LibraryDocuments : public PlatformTest, public ::testing::WithParamInterface<MachineCase> {
 protected:
  void SetUp() override {
    if (GetParam().tree) {
      linux_platform::UseLiveMachine(GetParam().path);
    } else {
      Use(linux_platform::LoadProfileFile(GetParam().path));
    }
  }
};

TEST_P(LibraryDocuments, TheExplanationIsHowHdVelquorMadeItsDigest) {
  char signature[VELQUOR_SIGNATURE_BUFFER_SIZE] = {};
  // A failed ASSERT inside the lambda leaves only the lambda. The test itself goes on with the
  // empty signature.
  const ExportRun signed_run = Record([&] { ASSERT_EQ(HD_Velquor(signature), 0); });
  char serial[VELQUOR_SERIAL_BUFFER_SIZE] = {}, model[VELQUOR_MODEL_BUFFER_SIZE] = {};
  char mac[VELQUOR_MAC_BUFFER_SIZE] = {};
  // The serial, model and MAC come from their own exports, which gives the explanation's parts a
  // second source to agree with. These calls are not part of a recorded run.
  ASSERT_EQ(HD_GetHDSerial(serial, model), 0);
  ASSERT_EQ(HD_GetMACAddr(mac), 0);

  ExportRun explained_run;
  const Json e = Json::parse(Document(HD_ExplainVelquor, explained_run));
  EXPECT_EQ(explained_run.calls, signed_run.calls) << "the explanation takes HD_Velquor's road";
  EXPECT_EQ(explained_run.debug, signed_run.debug);

  EXPECT_EQ(e["format"], VELQUOR_EXPLANATION_FORMAT);
  EXPECT_EQ(BytesOf(e["signature"]), signature);
  // Hashing the document's text again must give the signature, so hashed_text has to be the exact
  // input of the digest.
  EXPECT_EQ(Md5Hex(BytesOf(e["hashed_text"])), signature);
  // The MAC here is the document's final one, not the text from HD_GetMACAddr, because the
  // fallback may have replaced that.
  EXPECT_EQ(BytesOf(e["hashed_text"]), std::string(serial) + "|" + BytesOf(e["mac"]));
  EXPECT_EQ(BytesOf(e["disk"]["serial"]), serial);
  EXPECT_EQ(BytesOf(e["disk"]["model"]), model);
  std::vector<std::string> messages;
  for (const Json& m : e["disk"]["messages"]) messages.push_back(BytesOf(m));
  EXPECT_EQ(messages, signed_run.debug);
  const bool found = !e["disk"]["strategy"].is_null();
  // A strategy is named exactly when the last debugger line is its own success line. A failed
  // chain ends in a "ret:0" line or the no-serial message instead. The emptiness test comes first
  // because back() needs an element.
  EXPECT_EQ(found, !messages.empty() && messages.back() == BytesOf(e["disk"]["strategy"]) + " ret:1");

  EXPECT_EQ(BytesOf(e["primary_mac"]), mac);
  // An empty text and the all-zero address both count as no result from the primary selection, and
  // exactly these two must start the fallback.
  const bool unusable = mac[0] == '\0' || std::string(mac) == "00-00-00-00-00-00";
  EXPECT_EQ(e["fallback_ran"].get<bool>(), unusable);
  if (!unusable) {
    EXPECT_EQ(BytesOf(e["mac"]), mac);
    // Without a fallback the final choice is the primary one, so the adapters must agree in all
    // their fields.
    EXPECT_EQ(e["mac_adapter"], e["primary_adapter"]);
  }
  // A MAC text that is an adapter's address names that adapter.
  const std::string hashed_mac = BytesOf(e["mac"]);
  if (!hashed_mac.empty() && hashed_mac != "00-00-00-00-00-00") {
    EXPECT_TRUE(e["mac_adapter"].is_object());
  }
}

TEST_P(LibraryDocuments, TheFieldsPutBackTogetherAreTheReport) {
  char report[VELQUOR_REPORT_EXTRA_SIZE] = {};
  const ExportRun report_run = Record([&] { ASSERT_EQ(SYS_GetUserPCInfo(report), 0); });

  ExportRun fields_run;
  const Json f = Json::parse(Document(SYS_GetUserPCFields, fields_run));
  // Only the platform calls are compared here, in number and order; the text is covered by the two
  // checks that follow.
  EXPECT_EQ(fields_run.calls, report_run.calls) << "the fields take SYS_GetUserPCInfo's road";
  EXPECT_EQ(f["format"], VELQUOR_REPORT_FIELDS_FORMAT);
  EXPECT_EQ(BytesOf(f["text"]), report);
  // The document also carries the whole text, so comparing that alone would not test the fields.
  // Putting the report together from them shows that no part is lost or altered.
  EXPECT_EQ(reassembly::Reassemble(f), report);
}

// The list of machines is built when the tests are registered, so a new profile or tree becomes a
// test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryMachine, LibraryDocuments, ::testing::ValuesIn(EveryMachine()),
                         [](const ::testing::TestParamInfo<MachineCase>& info) {
                           std::string name = info.param.name;
                           // Test names may hold only letters, digits and underscores. Hyphens are
                           // the one other character replaced, so a file name with a dot or a
                           // space in its stem would need the same treatment.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
