// Entering COM on the calling thread before a WMI section.
#pragma once

// Calls CoInitialize(nullptr). True when the thread is now in an apartment
// (S_OK or S_FALSE) and owes one CoUninitialize, which the WMI query that
// follows pays; false when COM refused (a thread of the multithreaded
// apartment gets RPC_E_CHANGED_MODE), and nothing is owed.
bool EnterComApartment();
