// The real DLL's two documents under Wine: the explanation's digest is
// HD_Velquor's and Windows' own MD5 of its hashed text, its debugger lines
// are those the call wrote, and the report's fields put back together are
// the report's text.
#include <gtest/gtest.h>

#include "wine_support.h"

#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "debug_capture.h"
#include "library_document.h"
#include "report_reassembly.h"

namespace {

using Json = nlohmann::json;

// The document, asked for first with one byte too few, which gives the
// empty text and the size.
std::string Document(VelquorDll::DocumentFn call) {
  char one = 'x';
  const int needed = call(&one, 1);
  EXPECT_GT(needed, 1);
  EXPECT_EQ(one, '\0');
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '#');
  EXPECT_EQ(call(buffer.data(), needed), 0);
  EXPECT_EQ(std::strlen(buffer.data()) + 1, static_cast<size_t>(needed));
  EXPECT_EQ(buffer[static_cast<size_t>(needed)], '#') << "a byte past the room was written";
  return buffer.data();
}

std::vector<std::string> Strings(const Json& list) {
  std::vector<std::string> out;
  for (const Json& item : list) out.push_back(BytesOf(item));
  return out;
}

}  // namespace

TEST(Documents, TheExplanationIsHdVelquorsDigestAndHowItWasMade) {
  char signature[33] = {}, serial[64] = {}, model[64] = {}, mac[18] = {};
  ASSERT_EQ(Dll().HD_Velquor(signature), 0);
  ASSERT_EQ(Dll().HD_GetHDSerial(serial, model), 0);
  ASSERT_EQ(Dll().HD_GetMACAddr(mac), 0);

  std::vector<std::string> written;
  std::string text;
  {
    DebugCapture capture;
    text = Document(Dll().HD_ExplainVelquor);
    written = capture.Messages();
  }
  for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "the document is ASCII";
  const Json e = Json::parse(text);
  EXPECT_EQ(e["format"], 1);
  EXPECT_EQ(BytesOf(e["signature"]), signature);
  EXPECT_EQ(BcryptMd5Hex(BytesOf(e["hashed_text"])), signature);
  EXPECT_EQ(BytesOf(e["hashed_text"]), std::string(serial) + "|" + BytesOf(e["mac"]));
  EXPECT_EQ(BytesOf(e["disk"]["serial"]), serial);
  EXPECT_EQ(BytesOf(e["disk"]["model"]), model);
  EXPECT_EQ(BytesOf(e["primary_mac"]), mac);
  const bool unusable = mac[0] == '\0' || std::string(mac) == "00-00-00-00-00-00";
  EXPECT_EQ(e["fallback_ran"].get<bool>(), unusable);
  // Both calls (the size query and the full one) ran the chain and wrote
  // its lines; the explanation holds those of its own call.
  std::vector<std::string> twice = Strings(e["disk"]["messages"]);
  const std::vector<std::string> once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_FALSE(once.empty());
  EXPECT_EQ(written, twice);
}

TEST(Documents, TheFieldsPutBackTogetherAreTheReport) {
  char report[4515] = {};
  ASSERT_EQ(Dll().SYS_GetUserPCInfo(report), 0);
  const Json f = Json::parse(Document(Dll().SYS_GetUserPCFields));
  EXPECT_EQ(f["format"], 1);
  const std::string text = BytesOf(f["text"]);
  EXPECT_EQ(reassembly::Reassemble(f), text);
  // The free space of the prefix's drive may change between two calls;
  // every other line is the report's.
  std::vector<std::string> got = Lines(text), expected = Lines(report);
  ASSERT_EQ(got.size(), expected.size()) << text << "\n--\n" << report;
  for (size_t i = 0; i < got.size(); ++i) {
    if (expected[i].rfind("Hard disk, total space:", 0) == 0) continue;
    EXPECT_EQ(got[i], expected[i]);
  }
}

TEST(Documents, ANullBufferOrANegativeRoomGivesMinusOne) {
  char buffer[8];
  std::memset(buffer, 'k', sizeof buffer);
  EXPECT_EQ(Dll().HD_ExplainVelquor(nullptr, 8), -1);
  EXPECT_EQ(Dll().SYS_GetUserPCFields(nullptr, 8), -1);
  EXPECT_EQ(Dll().HD_ExplainVelquor(buffer, -1), -1);
  EXPECT_EQ(Dll().SYS_GetUserPCFields(buffer, -1), -1);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'k'));
}
