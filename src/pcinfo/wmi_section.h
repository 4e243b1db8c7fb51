// The COM section around each WMI line of the report: the calling thread
// enters COM, the query runs, and the thread leaves COM as it came in.
// Sections are serialised within the process: Wine's WMI provider breaks
// when several threads use it at once (access violations inside it, or a
// hang), and a report is no hot path.
#pragma once

// Runs `query` on `section` (a zero-filled section buffer) in one COM
// section of the calling thread, under the process-wide WMI lock, which is
// held from the CoInitialize before the query to the CoUninitialize after
// it. A thread of the multithreaded apartment runs the query there and
// owes nothing: the lock then ends with the query. Returns the query's
// result; false, with the section left empty and the query not run, when
// the thread could not enter COM (or the lock could not be had).
bool RunWmiSection(bool (*query)(char* section), char* section);
