// What the report's composition produced, section by section, for the
// report's typed fields: each section's own text (so that no line has to
// be placed by guessing from the whole report) and the figures its lines
// were formatted from. The composition fills it when it is given one; it
// changes nothing the composition does.
#pragma once

#include "pcinfo/report_sections.h"

struct DiskSpaceFigures {
  float total_gb = 0.0f;
  float free_gb = 0.0f;
};

struct ReportTrace {
  int screen_width = 0;
  int screen_height = 0;
  unsigned architecture = 0;  // wProcessorArchitecture
  DiskSpaceFigures disk_space;
  // Each section's text as it was appended.
  char screen[kScreenSectionSize] = {};
  char word_size[kWordSizeSectionSize] = {};
  char os[kOsSectionSize] = {};
  char display[kDisplaySectionSize] = {};
  char disk_space_line[kDiskSpaceSectionSize] = {};
  char disk_models[kDiskModelSectionSize] = {};
  char network[kNetworkSectionSize] = {};
};
