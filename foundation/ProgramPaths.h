#pragma once
// The program's folder tree: every file of the terminal lives in a folder of a numbered kind below
// the program folder. Folders returned here end with a backslash; file paths never do.
#include "mfc/Afx.h"

// Folder kinds callers pass to GetSpecialPath (the numbers are the interface).
enum SpecialFolder {
  SF_BLOCK = 0, SF_SAVEDRAWINFO = 1, SF_SAVEGRIDINFO = 2, SF_SAVEPAGEINFO = 3, SF_SETTING = 4,
  SF_SELFDIR = 5, SF_SELFMENU = 6, SF_SELFTEMP = 7, SF_DOWNLOADTEMP = 8, SF_DEFAULT = 9,
  SF_INFODATA = 10, SF_INFODATA_PROFILE = 11, SF_QQBASE = 12, SF_MEMO = 13, SF_FINANCIAL = 14,
  SF_HTML = 15, SF_KEYBOARD = 16, SF_USERDEFINEINDEX_FILE = 17, SF_FENSHI = 18, SF_INITDAT = 19,
  SF_XIADAN = 20, SF_MODIFIED_DATA = 21, SF_SECTOR_INDEX = 22, SF_EXTERNDLL = 23, SF_SPLIT = 24,
  SF_SPLITRESTORE = 25, SF_SPLITSETTING = 26, SF_BLOCK2 = 27, SF_FACE = 28,
};

// Folder (or, for kind 17, the file) of a kind; created when missing, except kind 11.
CString GetSpecialPath(int kind, int marketType = 0);
void GetSpecialPath(CString& out, int kind, int marketType);
// Kind taken as a signed byte; empty for a null market pointer.
CString GetSpecialPathOfMarket(int kind, const WORD* marketType);
// "HQ", "GG", "QH", "WH" or nothing, by the category nibble of the market type.
CString GetBlockFolderPrefix(int marketType);

CString GetProgramDir();
void GetProgramDir(CString& out);
// Fills the program-folder cache; TRUE when it is still empty afterwards (a failure flag).
BOOL InitProgramDir();
CString GetExeDir();
BOOL SetProgramDir(LPCSTR dir);

// 1 when the path exists or was created; with createAll every missing level is created.
BOOL CreatePathFolders(LPCSTR path, BOOL createAll);
BOOL CreatePathFoldersAlt(LPCSTR path, BOOL createAll);
// Deletes a file, or a folder with everything below it. Stops at an entry it cannot delete.
BOOL DeleteFolderTree(LPCSTR path);
// Cuts the file-name part at its first character that a file name may not hold.
BOOL SanitizeFileName(CString& path);
// Some callers pass a replacement character; the name is cut all the same.
inline BOOL SanitizeFileName(CString& path, char /*unused*/) { return SanitizeFileName(path); }
CString GetSelfBackupZipName(int kind);

// Folders registered by id.
struct FolderEntry {
  DWORD id = 0;
  CString name;
  CString path;
};
typedef CMap<DWORD, DWORD, FolderEntry, const FolderEntry&> CFolderMap;
CFolderMap& GetFolderMap();
CString GetRegisteredFolder(DWORD id);
// Builds prefix + path, creates its last level, appends a backslash and stores the entry under id,
// unless the id is already in the map. Returns the entry it built (or the one in the map).
FolderEntry RegisterFolderEntry(DWORD id, LPCSTR name, LPCSTR path, CFolderMap* map, LPCSTR prefix);

// Test support: forgets the cached folders so the next call computes them again, or points the
// program and executable folders at a folder of the test's own.
void ResetProgramDirCaches(LPCSTR folder = nullptr);
