#pragma once
// The program's main icon (group icon 10111 of a program file) exported to an ".ico" file or
// replaced in a program file in place; the desktop entry; processes found by module path.
#include "mfc/Afx.h"

enum { MAIN_ICON_GROUP_ID = 10111 };

// Results of ReplaceExeIcon.
enum {
  ICON_DONE = 1, ICON_MISSING_ARGUMENT = 0, ICON_EXE_UNOPENED = -1, ICON_ICO_UNOPENED = -2,
  ICON_NO_RSRC = -3, ICON_NO_GROUP_TYPE = -4, ICON_NO_MEMORY = -5, ICON_NO_ICON_TYPE = -6,
  ICON_NO_MAIN_GROUP = -7, ICON_SHAPE_DIFFERS = -8, ICON_IMAGE_TOO_LARGE = -9
};

// Puts the icon file's images over the main icon's images of the program file; the file keeps its
// length and is written only when every check has passed.
int ReplaceExeIcon(LPCSTR exePath, LPCSTR iconPath);
// Writes the running program's main icon as an icon file (folders are created); 1 or 0.
BOOL ExportProgramIcon(LPCSTR iconPath);

// Registers a desktop name-space item under the class id.
void RegisterDesktopNamespace(LPCSTR classId, LPCSTR name, LPCSTR iconPath, LPCSTR command);

// A shell link named linkName to targetPath in folder: "#1" the programs menu, "#2" the desktop,
// otherwise a folder path. With outPath the link's path is only stored there (1); otherwise the
// link is written: 1, or the result of the shell call that failed.
int CreateShellLink(LPCSTR folder, LPCSTR linkName, LPCSTR targetPath, CString* outPath);
// The programs-menu folder of a group: groupName becomes its full path. With outPath the path is
// stored there too (1); otherwise the folder is created and the result of that returned. 0 when
// the programs folder is not available.
int CreateProgramGroup(CString& groupName, CString* outPath);

// The bytes of a resource of the program's resource module; their count, 0 when the resource is
// missing or empty (the buffer is then empty).
DWORD LoadResourceBytes(CByteArray& bytes, LPCSTR name, LPCSTR type);

// Starts "Merowlind.exe" of the program folder when the flag is set.
void LaunchCompanionProgram(LPCSTR unused, BOOL start);
// Ends the process with the id, or (id 0) another running instance of this program.
void TerminateProgramInstance(DWORD processId);
// Processes whose module path contains any keyword: paths and ids appended; their number.
int FindProcessesByName(const CStringArray* keywords, CStringArray* paths, CDWordArray* ids);
// Another process running this program's own file, or 0.
DWORD FindOtherInstance();
