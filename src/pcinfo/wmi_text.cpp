/*
 * Builds the two sections' text in buffers the caller owns. A SectionText finds the end of the
 * existing text once, and each append then measures Room() before Put() writes. Operating-system
 * lines are cut to fit, disk models go in whole or not at all, and both hold back a byte for the
 * line feed.
 */
#include "pcinfo/wmi_text.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr char kLineEnd[] = "\n";
constexpr size_t kLineEndLength = sizeof kLineEnd - 1;

}  // namespace

const char* PropertyText(const PropertyValue& value) {
  return value.type == PropertyValue::Type::String ? value.text : nullptr;
}

SectionText::SectionText(char* buffer, size_t size) : buffer_(buffer), size_(size) {
  if (buffer_ == nullptr || size_ == 0) return;
  const void* end = std::memchr(buffer_, '\0', size_);
  if (end == nullptr) return;
  length_ = static_cast<size_t>(static_cast<const char*>(end) - buffer_);
  writable_ = true;
}

size_t SectionText::Room() const { return writable_ ? size_ - 1 - length_ : 0; }

// Checks nothing itself: callers keep count within Room(), so the NUL lands at size_ - 1 at the
// latest.
void SectionText::Put(const char* text, size_t count) {
  std::memcpy(buffer_ + length_, text, count);
  length_ += count;
  buffer_[length_] = '\0';
}

void SectionText::AppendCut(const char* text, size_t keep) {
  if (text == nullptr || Room() <= keep) return;
  const size_t room = Room() - keep;
  const size_t length = std::strlen(text);
  Put(text, length < room ? length : room);
}

bool SectionText::AppendItem(const char* text, const char* suffix, size_t keep) {
  if (items_closed_) return false;
  const size_t text_length = std::strlen(text);
  const size_t suffix_length = std::strlen(suffix);
  // Room() < keep comes first because the unsigned subtraction would wrap. With 10 bytes of room
  // and keep 1, an 8-character model plus ";" just fits; a 9-character one closes the list.
  if (Room() < keep || Room() - keep < text_length + suffix_length) {
    items_closed_ = true;
    return false;
  }
  Put(text, text_length);
  Put(suffix, suffix_length);
  return true;
}

void AppendOsObjectText(SectionText& section, const PropertyValue& caption, const PropertyValue& servicePack) {
  section.AppendCut(PropertyText(caption), kLineEndLength);
  section.AppendCut(PropertyText(servicePack), kLineEndLength);
  // Keep is 0 here, to spend the byte the two cuts above held back.
  section.AppendCut(kLineEnd, 0);
}

bool DriveQualifies(const PropertyValue& interfaceType) {
  const char* text = PropertyText(interfaceType);
  if (text == nullptr) return false;
  if (std::strstr(text, "USB") != nullptr) return false;
  for (const char* word : {"IDE", "SCSI", "SATA", "ATA"}) {
    if (std::strstr(text, word) != nullptr) return true;
  }
  return false;
}

void AppendDiskModel(SectionText& section, const PropertyValue& model) {
  const char* text = PropertyText(model);
  if (text == nullptr) return;
  section.AppendItem(text, ";", kLineEndLength);
}

void FinishDiskModels(SectionText& section) { section.AppendCut(kLineEnd, 0); }
