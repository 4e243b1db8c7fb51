// The text of the two WMI sections, built from plain data: what each
// property read gave, one result object after the other. No platform call
// happens here; src/pcinfo/wmi_connection.cpp walks the results and
// src/pcinfo/wmi_property.cpp turns each property value into a
// PropertyValue.
#pragma once

#include <cstddef>

// What reading one property of a result object gave.
struct PropertyValue {
  enum class Type {
    Empty,   // nothing: the property is missing or could not be read
    Null,    // a null value
    String,  // a string value
    Other,   // a value of any other type (a number, a truth value...)
  };
  Type type = Type::Empty;
  // For a String: its text in the ANSI code page, up to the string's first
  // NUL character; null when the string pointer was null or the text could
  // not be converted.
  const char* text = nullptr;
};

// The property's text, or null when it gives none. Only a string with a
// text gives one; the empty string is a text too.
const char* PropertyText(const PropertyValue& value);

// A section's text, written behind the text already in a buffer of fixed
// size (the NUL included) and never past it.
class SectionText {
 public:
  // `buffer` holds a NUL-terminated text within its `size` bytes; a buffer
  // without a NUL there is left untouched.
  SectionText(char* buffer, size_t size);

  // Appends as much of `text` as fits while `keep` bytes stay free for the
  // text that must still follow. The cut falls on a byte: in a double-byte
  // code page it may part a character's two bytes.
  void AppendCut(const char* text, size_t keep);
  // Appends `text` directly followed by `suffix`, both whole, when they fit
  // with `keep` bytes left free; otherwise appends nothing, and no later
  // item is appended either, so that the items present are the first ones,
  // in order. Returns whether it appended.
  bool AppendItem(const char* text, const char* suffix, size_t keep);

  size_t length() const { return length_; }

 private:
  size_t Room() const;  // bytes that text may still take
  void Put(const char* text, size_t count);

  char* buffer_;
  size_t size_;
  size_t length_ = 0;
  bool writable_ = false;
  bool items_closed_ = false;
};

// The operating-system step for one result object: the text of "Caption",
// directly followed by the text of "CSDVersion", then "\n" (also when
// neither gave a text). A line too long for the section is cut at the
// last byte that leaves room for its "\n", so that it always ends the line.
void AppendOsObjectText(SectionText& section, const PropertyValue& caption, const PropertyValue& servicePack);

// Whether a drive's "InterfaceType" makes it one whose model is listed:
// it must give a text, not contain "USB" (tested first), and contain
// "IDE", "SCSI", "SATA" or "ATA". The tests are case-sensitive.
bool DriveQualifies(const PropertyValue& interfaceType);

// The disk step for a qualifying drive: the text of "Model" and ";"; a
// drive without a model text adds nothing. A model that would not fit whole
// (with its ";" and the room the final "\n" needs) is left out, and so are
// all models after it.
void AppendDiskModel(SectionText& section, const PropertyValue& model);

// The text after the walk of the disk query: "\n".
void FinishDiskModels(SectionText& section);
