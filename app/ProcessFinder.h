#pragma once
// Finds running processes through the process-status library, loaded for the time of one search.
#include "mfc/Afx.h"

// A running process as the list gives it: its id, the full path of its first module and the
// file name of that path (empty when they cannot be read).
#pragma pack(push, 1)
struct ProcessRecord {
  DWORD processId;
  char szPath[260];
  char szName[256];
};
#pragma pack(pop)
static_assert(sizeof(ProcessRecord) == 520);

class CProcessFinder {
public:
  // Without records (capacity 0) only the number of running processes; with them at most
  // `capacity` records, their number in `count`. FALSE when the list cannot be had.
  static BOOL ListProcesses(ProcessRecord* records, int capacity, int* count);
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
// Ends the process with exit code 0; FALSE when it cannot be opened or ended.
BOOL TerminateProcessId(DWORD processId);
