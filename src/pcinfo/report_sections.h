// The report's seven sections, in their order, and the room of the buffer
// each one is built in (terminator included). A section never holds more
// than its room less one, so the whole report never exceeds
// kReportMaxLength characters: the room callers are told to leave.
#pragma once

#include <cstddef>

constexpr size_t kScreenSectionSize = 32;
constexpr size_t kWordSizeSectionSize = 12;
constexpr size_t kOsSectionSize = 128;
constexpr size_t kDisplaySectionSize = 1024;
constexpr size_t kDiskSpaceSectionSize = 1024;
constexpr size_t kDiskModelSectionSize = 256;
constexpr size_t kNetworkSectionSize = 2048;

// The word-size text is at most "64 bits\n".
constexpr size_t kWordSizeMaxLength = 8;

constexpr size_t kReportMaxLength = (kScreenSectionSize - 1) + kWordSizeMaxLength + (kOsSectionSize - 1) +
                                    (kDisplaySectionSize - 1) + (kDiskSpaceSectionSize - 1) +
                                    (kDiskModelSectionSize - 1) + (kNetworkSectionSize - 1);
static_assert(kReportMaxLength == 4514, "the report bound that the public header promises, less its NUL");

// Lines of the display and disk-space sections are built in a line buffer
// of this room first.
constexpr size_t kSectionLineSize = 128;
// The SSID is staged in a text of this room before it is appended.
constexpr size_t kSsidStagingSize = 128;
