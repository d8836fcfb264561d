#pragma once
// External programs and output plug-ins started from menus and information links, and the index
// lookup of the status bar.
#include "mfc/Afx.h"

struct CodeInfo;

// Starts the program of the path with its parameters ("无" is none), or brings a running copy
// forward (33); a ".dll" path is an output plug-in that takes the parameters and the number of
// extra. Paths that are no local file, and plug-ins outside the program folder, are refused (0).
int LaunchExternalProgram(LPCSTR path, LPCSTR parameters, LPCSTR folder, LPCSTR extra);
// Copies the index values of the code from an index answer into the 60-byte record; 1 when found.
int FindIndexQuote(BYTE* record, const CodeInfo* code, const BYTE* answer, int received);
CString GetExportTemplateFile();
CString GetExportTemplateSection();
// True when the path contains a running program's image path (any case); an empty image path,
// which every path would contain, never matches.
BOOL IsRunningImageOf(const CString& path, LPCSTR image);
