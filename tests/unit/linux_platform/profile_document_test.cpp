/*
 * Holds the profile parser to the behaviour of Json::parse, used here as the reference: both read
 * the same text, and the resulting values and their dumps must agree. Accepted texts, refused
 * texts and one large object are tried in turn, each with a fresh document. Comparing dumps as
 * well as values brings in the order of members, which matters where a name is repeated.
 */
#include <gtest/gtest.h>

#include <string>

#include "profile/profile_document.h"

namespace {

using linux_platform::Json;
using linux_platform::ParseProfileDocument;

TEST(ProfileDocument, ReadsWhatTheJsonParserReadsMembersInFileOrder) {
  const char* const texts[] = {
      R"({"system": {"computer_name": "PC", "build_number": 22631}, "network": {"adapters": []}})",
      R"({"b": 1, "a": [true, false, null, -7, 18446744073709551615, 2.5, "x", [], {}], "c": {"d": {"e": {}}}})",
      R"([{"z": 1}, {"y": [1, [2, [3]]]}])",
      R"("just a text")",
      R"(  42  )",
      // A name given twice: its first place, its last value.
      R"({"a": 1, "b": 2, "a": {"x": 3}, "c": 4, "b": [5]})",
  };
  for (const char* text : texts) {
    Json document;
    ASSERT_TRUE(ParseProfileDocument(text, document)) << text;
    const Json expected = Json::parse(text);
    EXPECT_EQ(document, expected) << text;
    EXPECT_EQ(document.dump(), expected.dump()) << text;  // the order of the members too
  }
  Json twice;
  ASSERT_TRUE(ParseProfileDocument(R"({"a": 1, "b": 2, "a": {"x": 3}, "c": 4, "b": [5]})", twice));
  // Written out by hand, so the rule for repeated names does not rest on the reference parser
  // alone: "b" ends as [5] yet stays ahead of "c", where it first stood.
  EXPECT_EQ(twice.dump(), R"({"a":{"x":3},"b":[5],"c":4})");
}

TEST(ProfileDocument, RefusesWhatIsNotJson) {
  // Besides broken syntax, this covers text after a complete document and 1e999, which is
  // well-formed but too large for a double.
  for (const char* text : {"", "{", R"({"a": })", R"({"a": 1,})", "[1 2]", R"({"a": 1} x)", "nan", R"({"a": 1e999})"}) {
    Json document;
    EXPECT_FALSE(ParseProfileDocument(text, document)) << text;
  }
}

TEST(ProfileDocument, AnObjectOfManyMembersKeepsTheirOrderAndEachNameOnce) {
  // Past the size from which names given twice are found through an index.
  std::string text = "{";
  // Names run downwards while values run upwards, so k2999 is 0, k6 is 2993 and k0 is 2999.
  // Sorting by name would therefore change the dump. The last comma is left for the two repeated
  // names that follow.
  for (int i = 0; i < 3000; ++i) text += "\"k" + std::to_string(2999 - i) + "\": " + std::to_string(i) + ",";
  text += R"("k5": "again", "k2999": "last"})";
  Json document;
  ASSERT_TRUE(ParseProfileDocument(text, document));
  EXPECT_EQ(document.dump(), Json::parse(text).dump());
  // 3002 entries were written, but the two repeats replace values and add no members.
  ASSERT_EQ(document.size(), 3000u);
  EXPECT_EQ(document.begin().key(), "k2999");
  EXPECT_EQ(document["k2999"], "last");
  EXPECT_EQ(document["k5"], "again");
  EXPECT_EQ(document["k6"], 2993);
}

}  // namespace
