// The text-building steps of the two WMI sections, over plain property
// values: no platform call is made here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pcinfo/wmi_text.h"

namespace {

using Type = PropertyValue::Type;

// Keeps the caller's pointer, so the characters must outlive the value; the tests pass literals or
// strings that are still in scope.
PropertyValue Text(const char* text) { return PropertyValue{Type::String, text}; }
PropertyValue Nothing() { return PropertyValue{}; }
PropertyValue NullValue() { return PropertyValue{Type::Null, nullptr}; }
// Typed as a string but without characters, so the type alone must not be taken as proof of a
// text.
PropertyValue NullString() { return PropertyValue{Type::String, nullptr}; }
PropertyValue Number() { return PropertyValue{Type::Other, nullptr}; }

// A section buffer of `size` bytes, zero-filled, with guard bytes behind it
// that no step may touch.
struct GuardedSection {
  static constexpr size_t kGuard = 64;
  // The whole vector is filled with 'G' first and the section part zeroed afterwards, so the 64
  // bytes behind it keep a letter that any stray write, even a NUL, would change.
  explicit GuardedSection(size_t size) : size(size), bytes(size + kGuard, 'G') {
    std::memset(bytes.data(), 0, size);
  }
  char* data() { return bytes.data(); }
  // Reads up to the first NUL, which must lie inside the section because the guard bytes contain
  // none.
  std::string text() const { return std::string(bytes.data()); }
  bool guard_intact() const { return std::string(bytes.data() + size, kGuard) == std::string(kGuard, 'G'); }

  size_t size;
  std::vector<char> bytes;
};

// One SectionText serves all objects, so each line continues where the last one ended. The default
// 128 bytes hold 127 characters and the NUL.
std::string OsText(const std::vector<std::pair<PropertyValue, PropertyValue>>& objects, size_t size = 128) {
  GuardedSection section(size);
  SectionText text(section.data(), size);
  for (const auto& [caption, service_pack] : objects) AppendOsObjectText(text, caption, service_pack);
  EXPECT_TRUE(section.guard_intact());
  return section.text();
}

// FinishDiskModels runs once after the last model, even when there are no models. The default 256
// bytes hold 255 characters and the NUL.
std::string DiskText(const std::vector<PropertyValue>& models, size_t size = 256) {
  GuardedSection section(size);
  SectionText text(section.data(), size);
  for (const PropertyValue& model : models) AppendDiskModel(text, model);
  FinishDiskModels(text);
  EXPECT_TRUE(section.guard_intact());
  return section.text();
}

}  // namespace

TEST(WmiText, OnlyAStringWithATextGivesOne) {
  EXPECT_STREQ(PropertyText(Text("Windows")), "Windows");
  EXPECT_STREQ(PropertyText(Text("")), "");
  EXPECT_EQ(PropertyText(NullString()), nullptr);
  EXPECT_EQ(PropertyText(NullValue()), nullptr);
  EXPECT_EQ(PropertyText(Nothing()), nullptr);
  // The type decides before the pointer does: a value of another type gives no text even when its
  // pointer is set.
  EXPECT_EQ(PropertyText(PropertyValue{Type::Other, "7"}), nullptr);
}

TEST(WmiText, TheOsLineJoinsCaptionAndServicePackWithNothingBetween) {
  struct Case {
    PropertyValue caption, service_pack;
    const char* text;
  };
  const Case cases[] = {
      {Text("Microsoft Windows 7 Professional"), Text("Service Pack 1"),
       "Microsoft Windows 7 ProfessionalService Pack 1\n"},
      {Text("Microsoft Windows 7 Professional "), Text("Service Pack 1"),
       "Microsoft Windows 7 Professional Service Pack 1\n"},
      {Text("Microsoft Windows 10 Pro"), NullValue(), "Microsoft Windows 10 Pro\n"},
      {Text("Microsoft Windows 10 Pro"), Nothing(), "Microsoft Windows 10 Pro\n"},
      {Text("Microsoft Windows 10 Pro"), Text(""), "Microsoft Windows 10 Pro\n"},
      {NullString(), Text("Service Pack 2"), "Service Pack 2\n"},
      {Number(), NullValue(), "\n"},
      {Nothing(), Nothing(), "\n"},
  };
  // Nothing is put between the two parts, so a space appears just where the caption itself ends in
  // one. An object with neither text still yields its line feed.
  for (const Case& c : cases) EXPECT_EQ(OsText({{c.caption, c.service_pack}}), c.text) << c.text;
  // Every object ends its own line, and a missing caption leaves no gap before the service pack.
  EXPECT_EQ(OsText({{Text("A"), Text("1")}, {Nothing(), Text("2")}}), "A1\n2\n");
}

TEST(WmiText, ALongOsLineIsCutAtTheLastByteThatLeavesRoomForItsLineFeed) {
  const std::string caption(200, 'C');
  // Of the 127 characters one is kept for the line feed, so 126 of the 200 go in and the service
  // pack gets nothing.
  EXPECT_EQ(OsText({{Text(caption.c_str()), Text("Service Pack 1")}}), std::string(126, 'C') + "\n");

  // The service pack is cut where the caption left off.
  const std::string caption_120(120, 'C');
  // 126 less the 120 of the caption leaves six characters, "Servic".
  EXPECT_EQ(OsText({{Text(caption_120.c_str()), Text("Service Pack 1")}}), caption_120 + "Servic\n");

  // 126 characters and the line feed fill the 127 characters exactly.
  const std::string caption_126(126, 'C');
  EXPECT_EQ(OsText({{Text(caption_126.c_str()), Nothing()}}), caption_126 + "\n");

  // A second line gets what room is left, and none when there is none.
  EXPECT_EQ(OsText({{Text(caption_120.c_str()), Nothing()}, {Text("Windows"), Nothing()}}),
            caption_120 + "\n" + "Windo\n");
  // The first line has used all 127 characters, so the second object loses even its line feed. In
  // the case before, 121 are used: five letters and the line feed still fit.
  EXPECT_EQ(OsText({{Text(caption_126.c_str()), Nothing()}, {Text("Windows"), Nothing()}}), caption_126 + "\n");
}

TEST(WmiText, DrivesQualifyByCaseSensitiveWordsInTheirInterfaceUsbFirst) {
  struct Case {
    PropertyValue interface_type;
    bool qualifies;
  };
  const Case cases[] = {
      {Text("IDE"), true},         {Text("SCSI"), true},     {Text("SATA"), true},
      {Text("ATA"), true},         {Text("xxIDExx"), true},  {Text("USB"), false},
      {Text("USB ATA"), false},    {Text("SCSIUSB"), false}, {Text("ide"), false},
      {Text("scsi"), false},       {Text("usb IDE"), true},  {Text("1394"), false},
      {Text(""), false},           {NullString(), false},    {NullValue(), false},
      {Nothing(), false},          {Number(), false},
  };
  for (const Case& c : cases) {
    // The words match anywhere in the text, and USB overrules the others: "USB ATA" fails although
    // it contains ATA. Lower-case "usb" does not count, so "usb IDE" passes on its IDE.
    EXPECT_EQ(DriveQualifies(c.interface_type), c.qualifies)
        << (c.interface_type.text != nullptr ? c.interface_type.text : "(no text)");
  }
}

TEST(WmiText, ModelsAreJoinedBySemicolonsAndTheTextEndsWithALineFeed) {
  EXPECT_EQ(DiskText({Text("A"), Text("B")}), "A;B;\n");
  // With no model at all, the line feed comes from FinishDiskModels alone.
  EXPECT_EQ(DiskText({}), "\n");
  EXPECT_EQ(DiskText({NullString()}), "\n");
  EXPECT_EQ(DiskText({NullValue(), Nothing(), Number()}), "\n");
  // An empty string is still a text and gets its semicolon, unlike a null one, which leaves no
  // trace.
  EXPECT_EQ(DiskText({Text("")}), ";\n");
  EXPECT_EQ(DiskText({Text("A"), NullString(), Text("B")}), "A;B;\n");
}

TEST(WmiText, ModelsThatDoNotFitWholeAreLeftOutFromTheFirstSuchOneOn) {
  // Forty models of 20 characters: twelve fit in 254 characters with their
  // ";", the line feed takes the 255th.
  std::vector<PropertyValue> forty(40, Text("WDC WD10EZEX-08WN4A0"));
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "WDC WD10EZEX-08WN4A0;";
  // Each model takes 21 characters with its semicolon, so twelve take 252. A thirteenth would need
  // 273, and no part of it is written.
  EXPECT_EQ(DiskText(forty), twelve + "\n");

  // Two models of 126 characters take 254 exactly: both stay.
  const std::string exact(126, 'M');
  EXPECT_EQ(DiskText({Text(exact.c_str()), Text(exact.c_str())}), exact + ";" + exact + ";\n");
  // One character more and the second is left out, and every model after
  // it too, however short.
  const std::string longer(127, 'M');
  // The second model would end at 127 + 128 = 255, one over the 254. "B;" would end at 129 and
  // fit, so leaving it out shows that the refusal is remembered from one AppendDiskModel call to
  // the next.
  EXPECT_EQ(DiskText({Text(exact.c_str()), Text(longer.c_str()), Text("B")}), exact + ";\n");
}

TEST(WmiText, TheSectionIsWrittenBehindItsTextAndNeverPastItsBuffer) {
  GuardedSection section(16);
  std::strcpy(section.data(), "ab");
  SectionText text(section.data(), 16);
  // The length is taken from the text already in the buffer, so appending starts behind "ab".
  EXPECT_EQ(text.length(), 2u);
  // The second argument is room to leave free: 15 characters less the 2 present and 1 reserved
  // lets 12 through, up to 'B'.
  text.AppendCut("0123456789ABCDEF", 1);
  EXPECT_EQ(section.text(), "ab0123456789AB");
  // With nothing reserved, the one place left takes 'x' and the rest is cut.
  text.AppendCut("xyz", 0);
  EXPECT_EQ(section.text(), "ab0123456789ABx");
  // AppendItem does not cut: an item without room is refused whole and the result is false.
  EXPECT_FALSE(text.AppendItem("q", "", 0));
  EXPECT_TRUE(section.guard_intact());

  // A buffer without a NUL in its room is not written at all.
  std::vector<char> full(8, 'z');
  SectionText untouched(full.data(), full.size());
  untouched.AppendCut("x", 0);
  EXPECT_FALSE(untouched.AppendItem("x", ";", 0));
  // Compared by explicit length, since this buffer holds no NUL to stop at.
  EXPECT_EQ(std::string(full.data(), full.size()), "zzzzzzzz");
}
