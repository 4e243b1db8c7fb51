// The two report sections that come from WMI. Each makes its own
// connection and appends to the zero-filled section buffer it is given;
// the calling thread must be in COM, which RunWmiSection (wmi_section.h)
// enters and leaves around it. Each returns true when
// the connection was made and the walk of the results ran to its end, and
// false, with nothing appended, when a step of the connection failed.
#pragma once

// The section buffers these fill have the rooms that report_sections.h
// gives them (kOsSectionSize, kDiskModelSectionSize).
#include "pcinfo/report_sections.h"

// Appends "Caption" and "CSDVersion" of each Win32_OperatingSystem and a
// line feed; the buffer has kOsSectionSize bytes. A line too long is cut
// at the last byte that leaves room for its line feed.
bool QueryOsCaption(char* section);
// Appends "Model;" for each Win32_DiskDrive on an IDE, SCSI, SATA or ATA
// interface (USB drives left out), then a line feed; the buffer has
// kDiskModelSectionSize bytes. Models that do not fit whole are left out
// from the first such one on; the line feed always fits.
bool QueryDiskModels(char* section);
