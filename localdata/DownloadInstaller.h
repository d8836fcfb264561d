#pragma once
// What happens to downloaded files after they are on disk, and how a chosen path becomes the list
// of packages an install job reads.
#include "localdata/KLineSource.h"

// The window that hears install jobs, package readers and the sector conversion; kept for later
// jobs once set.
HWND GetInstallWindow();
void SetInstallWindow(HWND window);
// The data folder being installed; empty otherwise.
CString GetInstallFolderPath();
void SetInstallFolderPath(const CString& folder);
// The store's reader of data folders (the local-disk link registers itself).
void SetFolderKLineSource(CKLineSource* source);

// After the answer saver wrote a downloaded file (answer 0x0505): the sector pair starts the
// conversion once both halves are here; the client version file tells the install window.
// 1 for the client version file, non-zero when the conversion started, else 0.
int InstallDownloadedFile(const BYTE* answer);
// "name.ext" into "name" and ".ext" (the extension empty without a dot).
void SplitBaseAndExtension(const CString& name, CString& base, CString& extension);
// A downloaded "curfinance.fin" or "exright.dat" becomes the process-wide finance or ex-rights
// map and its settings file; 1 for those names, else 0 and nothing happens.
int InstallFinanceData(const BYTE* data, int length, const CString& name);
// Test support: both sector halves count as not arrived.
void ResetSysBlockMarks();

// Classification words of ClassifyDownloadedPath.
enum : int { CLASSIFY_DAY = 0x0010, CLASSIFY_FOLDER = 0x2000, CLASSIFY_OTHER = 0x6000 };
// With a list: adds what a package path holds and returns null. Without: the reader for one file
// (a new package reader the caller deletes, or the store's folder reader), or null.
CKLineSource* ClassifyDownloadedPath(CString path, int& classification, CStringArray* list);
// Unpacks an archive into ".\$&Temp^" (emptied first) and adds its files; the list's count.
int UnzipToTemp(CString archive, CStringArray& list);
#define UNZIP_TEMP_FOLDER ".\\$&Temp^"
