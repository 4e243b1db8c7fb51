// The two report sections that come from WMI. Each makes its own
// connection, appends to the zero-filled section buffer it is given, and
// calls CoUninitialize once before it returns, paying for the
// CoInitialize its caller made on the same thread.
#pragma once

// Appends "Caption" and "CSDVersion" of each Win32_OperatingSystem and a
// line feed; the buffer has 128 bytes.
bool QueryOsCaption(char* section);
// Appends "Model;" for each Win32_DiskDrive on an IDE, SCSI, SATA or ATA
// interface (USB drives left out), then a line feed; the buffer has 256
// bytes.
bool QueryDiskModels(char* section);
