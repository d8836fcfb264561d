#pragma once
// The local data tree: its three roots, the folders made at start-up, the one routine that names a
// code's data file, and the file helpers every reader, writer and installer of the store uses.
#include "foundation/CodeInfo.h"

// Profile section and keys of the roots.
#define DATA_ROOT_SECTION "数据读取路径"
#define DATA_ROOT_KEY "盘后数据"
#define INTRADAY_ROOT_KEY "盘中数据"
#define INFO_ROOT_KEY "当前缺省资讯数据路径"

// Reads the roots from the profile and builds the start-up folders; once per process.
void InitLocalDataRoots();
// Test support: forgets the roots so the next InitLocalDataRoots reads them again.
void ResetLocalDataRoots();
// Forgets the market folders and sub-folders resolved so far: the next file name builds and
// checks them again (after a folder of the tree was removed under the store).
void ForgetLocalDataFolders();
// Each ends with a backslash once the roots are read; empty before.
CString GetDataRoot();
CString GetIntradayRoot();
CString GetInfoRoot();

// The name of a market's folder below the data root ("国内股票-上证证券"); the type as "%hx" for a
// market without a name. The kind nibble is ignored.
CString GetMarketDisplayName(WORD marketType);
// The data root, the market's name and a backslash.
CString GetMarketFolder(WORD marketType);

// Data types that are not periods.
enum : WORD {
  DATA_LARGE_ORDERS = 0x0901, DATA_MARKET_OTHER = 0x0205, DATA_TREND = 0x0304, DATA_TREND_DAYS = 0x0309,
  DATA_TICKS = 0x0305, DATA_DAY_RECORDS = 0x0602, DATA_FINANCE = 0x0802, DATA_BASE_TEXT = 0x0B05,
  DATA_NOTICE = 0x0505,
};
// Modes of GetLocalDataFileName.
enum : int { NAME_NORMAL = 0, NAME_SHORT_CODE = 1, NAME_STANDARD = 2 };

// The path of a code's data file for a period code (16, 48, 192 with a multiplier) or a request
// type. `folder` empty: the market folder with its standard sub-folder (created on the way).
CString GetLocalDataFileName(const CodeInfo* code, WORD dataType, int mode, CString folder,
                             const SHORT* multiplier);
// Short code text: Shenzhen codes keep their last four characters.
CString GetCodeFileStem(const CodeInfo& code);
// Makes the folder and its ten standard sub-folders; returns the folder.
CString CreateMarketDataFolders(CString folder);

// Opens an existing file read-write (forRead) or creates/truncates it; null on failure.
CFile* OpenDataFile(CString path, bool forRead);
// Opens the file for reading when *file is null, then seeks to its start.
bool RewindDataFile(CFile** file, CString path);

// The name after the path's last separator; whole GBK characters (a trail byte 0x5C is no separator).
CString FileNamePart(const CString& path);
// The text after the last "." (trimmed on the right) equals ext, whatever the case.
bool HasFileExtension(CString path, CString ext);
// The file starts with the ZIP local-file signature.
bool IsZipArchive(CString path);
// The file starts with the package magic 0xFFB5D7CA.
bool HasPackageMagic(CString path);
// Unpacks a readable archive into an existing folder through the archive library (whose entries
// never leave the folder); false on any failure.
bool UnzipFile(CString archive, CString folder);

// What the installer hands to the sector conversion thread: three texts, a done flag the
// constructor leaves as it is, the window to tell and its message.
struct DownloadedFileInfo {
  CString strFile;
  CString strFolder;
  CString strName;
  int nDone;
  int nNotifyWindow = 0;
  int nMessage = 0;
};
