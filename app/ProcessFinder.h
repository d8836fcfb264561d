#pragma once
// Finds running processes through the process-status library, loaded for the time of one search.
#include "mfc/Afx.h"

class CProcessFinder {
public:
  // Loads "PSAPI.DLL" and binds its three entries; TRUE when all three exist.
  static BOOL LoadPsapi();
  static void FreePsapi();
  // The first running process other than this one whose executable path equals the given one
  // without regard to case; 0 when there is none.
  static DWORD FindOtherInstance(LPCSTR modulePath);
  // The executable path of a running process as the process table gives it; empty when unknown.
  static CString GetProcessPath(DWORD processId);
};

// Ends the process (0: another process running this program's executable) with exit code 0 and
// waits 500 ms; TRUE when it was ended. With the own id it does not return.
BOOL TerminateProcessById(DWORD processId);
