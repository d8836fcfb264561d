#pragma once
// Settings-file services of the display settings: windowstyle.ini, the application profile by
// string-resource ids, ini reads and writes against a main and a second file, and whole-file writes.
#include "mfc/Afx.h"

// String resources naming profile sections and keys.
enum : UINT {
  IDS_PROFILE_SYSTEM = 30549,
  IDS_PROFILE_FONT_ADD_SIZE = 30550,
  IDS_PROFILE_DEFBIGCODE = 30551,
  IDS_PROFILE_GRID_ROW_HEIGHT = 30557,
  IDS_PROFILE_GRID_COL_WIDTH = 30558,
  IDS_PROFILE_GRID_HEAD_HEIGHT = 30559,
};

// "Setting\windowstyle.ini".
CString GetWindowStyleIniPath();
// The application profile "Setting\Merowlind.ini".
CString GetProfileIniPath();

int GetProfileIntByResIds(UINT sectionId, UINT keyId, int defaultValue);
BOOL WriteProfileIntByResIds(UINT sectionId, UINT keyId, int value);
BOOL WriteProfileStringByResId(UINT sectionId, LPCSTR key, LPCSTR value);
CString GetProfileStringByResIds(UINT sectionId, UINT keyId, LPCSTR defaultValue);
CString GetProfileStringByResId(UINT sectionId, LPCSTR key, LPCSTR defaultValue);

// Key modes of WriteIniKeyModes.
enum : int { INI_KEY_ADD_EMPTY = 2, INI_KEY_DELETE_ALL_SECTIONS = 3, INI_KEY_DELETE = 4, INI_KEY_RENAME = 6 };
// Creates the file when missing, then adds, deletes or renames the key by mode. 0 only when no
// file is known.
BOOL WriteIniKeyModes(LPCSTR key, LPCSTR section, LPCSTR file, int mode, LPCSTR newKey, LPCSTR fallbackFile);

// Section names (null section) or key names of a section of the file, then of the second file.
BOOL ReadIniNames(LPCSTR section, CStringArray& names, LPCSTR file, LPCSTR second);
// A value of the second file, when it has one, wins over the file's.
BOOL ReadIniString(LPCSTR section, LPCSTR key, CString& text, LPCSTR file, LPCSTR second);
// Writes into each of the two files that exists; never creates one.
BOOL WriteIniString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file, LPCSTR second);
// "1;2;x;" of the application profile gives 1, 2, 0.
BOOL ReadIniIntList(LPCSTR section, LPCSTR key, CUIntArray& values);

// Appends one stamped entry to "error.dat" in the program folder.
void WriteErrorDat(const void* bytes, int length);

// Writes the bytes beside the file and renames over it, so a failed write leaves the old file.
BOOL WriteFileWhole(LPCSTR path, const void* data, int length);
BOOL FileExists(LPCSTR path);

// The template names of a kind, in file order: the section names of "Setting\ColorTempl.cfg" (kind
// 1, colours), "FontTempl.cfg" (2, fonts) or "TableColGroup.cfg" (4, column sets); the file is
// created empty when missing. The count; 0 for any other kind.
int GetTemplateNames(CStringArray& names, int kind);
