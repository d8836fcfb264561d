/*
 * Works out where the local store keeps its files, and opens them. InitLocalDataRoots has to run
 * first: until then the root getters return empty strings. GetLocalDataFileName joins the market's
 * folder, a sub-folder for the data type, the code and an extension, and makes the sub-folder on
 * the way. Market folders and sub-folders already made are remembered behind one mutex until the
 * roots are reset or the folders forgotten. The functions at the end open data files and recognise
 * them by extension or first four bytes.
 */
#include "localdata/LocalDataPaths.h"

#include "foundation/ProgramPaths.h"
#include "foundation/ZipDll.h"
#include "localdata/StoreFile.h"
#include "win32/Paths.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Roots {
  // Set as the last step of InitLocalDataRoots; while it is false, GetMarketFolder remembers
  // nothing.
  bool ready = false;
  CString data;
  CString intraday;
  CString info;
};

Roots& TheRoots() {
  static Roots roots;
  return roots;
}

void EndWithBackslash(CString& text) {
  if (!text.IsEmpty() && text[text.GetLength() - 1] != '\\') text += '\\';
}

// A key without a value is written back empty, and the empty result tells InitLocalDataRoots to
// use its default. Any other value comes back ending in a backslash, because callers append names
// to it directly.
CString ReadRoot(LPCSTR key) {
  CString value = ReadStoreProfileString(DATA_ROOT_SECTION, key, "");
  if (value.IsEmpty())
    WriteStoreProfileString(DATA_ROOT_SECTION, key, "");
  else
    EndWithBackslash(value);
  return value;
}

// names[i] belongs to market first + i * step: with first 0x4600 and step 0x10, market 0x4620 has
// names[2]. The count must match the array, as it is the only bound on the index.
struct NamedRange {
  WORD first;
  WORD step;
  const char* const* names;
  int count;
};

const char* const kDomestic[] = {"国内股票-上证证券", "国内股票-深证证券"};
const char* const kHongKong[] = {"港股-主板市场", "港股-创业板市场", "港股-指数市场"};
const char* const kFutures[] = {"期货-大连期货", "期货-上海期货", "期货-郑州期货", "期货-黄金期货", "期货-股指期货"};
const char* const kFutures46[] = {"期货-自定义", "期货-大宗钢铁", "期货-大连套利", "期货-有色金属"};
const char* const kWorldIndex[] = {"国际指数-澳洲", "国际指数-欧洲", "国际指数-美洲", "国际指数-泰国",
                                   "国际指数-印尼", "国际指数-日韩", "国际指数-新加坡", "国际指数-菲律宾",
                                   "国际指数-中国大陆", "国际指数-中国台湾", "国际指数-马来西亚"};
const char* const kMetals[] = {"外盘-场内铜", "外盘-场内铝", "外盘-场内镍", "外盘-场内铅",
                               "外盘-场内锌", "外盘-场外铝", "外盘-场外"};
const char* const kOuter[] = {"外盘-CBOT", "外盘-NYMEX", "外盘-COMEX", "外盘-TOCOM", "外盘-IPE",
                              "外盘-NYBOT", "外盘-贵金属", "外盘-期指", "外盘-SICOM", "外盘-LIBOR"};
const char* const kOuter5F[] = {"外盘-黄金期货", "外盘-金凯讯", "外盘-新加坡"};
const char* const kForex[] = {"外汇-基本汇率", "外汇-交叉汇率", "外汇-期汇"};

// The ranges do not overlap, so the order of the rows does not matter; a new row must keep it that
// way.
const NamedRange kNames[] = {
    {0x1100, 0x100, kDomestic, 2},   {0x2100, 0x100, kHongKong, 3},  {0x4100, 0x100, kFutures, 5},
    {0x4600, 0x10, kFutures46, 4},   {0x5110, 0x10, kWorldIndex, 11}, {0x5210, 0x10, kMetals, 7},
    {0x5300, 0x100, kOuter, 10},     {0x5F10, 0x10, kOuter5F, 3},    {0x8100, 0x100, kForex, 3},
};

// Sub-folder and extension of day and five-minute files by multiplier; the last row of a type
// serves every other multiplier.
struct PeriodFolder {
  WORD type;
  int multiplier;
  const char* sub;
  const char* ext;
};
const PeriodFolder kPeriodFolders[] = {
    {16, 7, "week\\", ".week"},   {16, 30, "month\\", ".month"}, {16, 90, "season\\", ".season"},
    {16, 360, "year\\", ".year"}, {16, 0, "day\\", ".day"},      {48, 3, "min15\\", ".15"},
    {48, 6, "min30\\", ".30"},    {48, 12, "min60\\", ".60"},    {48, 24, "min120\\", ".120"},
    {48, 0, "min\\", ".nmn"},
};

// Type 48 with multiplier 3 gives "min15\", with multiplier 2 the row of multiplier 0, "min\".
// That row has to stay behind the others of its type, or it would hide them. Null comes back only
// for types other than 16 and 48, which is why the caller uses the row unchecked.
const PeriodFolder* PeriodFolderOf(WORD type, int multiplier) {
  for (const PeriodFolder& row : kPeriodFolders)
    if (row.type == type && (row.multiplier == multiplier || row.multiplier == 0)) return &row;
  return nullptr;
}

// What the store has resolved of its tree: each market's folder, and the standard sub-folders it
// has made or found. A request names its file from these without building or checking a folder
// again; the roots' reset forgets them, and a writer that finds a folder gone makes it again.
struct ResolvedFolders {
  std::mutex lock;
  std::unordered_map<WORD, CString> markets;
  std::unordered_set<std::string> made;
};

ResolvedFolders& Resolved() {
  static ResolvedFolders folders;
  return folders;
}

// The lock is let go while the folder is made, so slow disk work does not stop other threads. Two
// threads may then make the same folder, and the second insert changes nothing. A folder that
// could not be made is not remembered, so the next request tries again; the path is returned
// either way.
CString FolderWith(const CString& base, LPCSTR sub) {
  CString path = base + sub;
  const std::string key(path.GetString(), (size_t)path.GetLength());
  ResolvedFolders& folders = Resolved();
  {
    std::lock_guard guard(folders.lock);
    if (folders.made.count(key)) return path;
  }
  if (CreatePathFolders(path, TRUE)) {
    std::lock_guard guard(folders.lock);
    folders.made.insert(key);
  }
  return path;
}

}  // namespace

void InitLocalDataRoots() {
  Roots& roots = TheRoots();
  // Later calls do nothing until ResetLocalDataRoots clears the flag.
  if (roots.ready) return;
  roots.data = ReadRoot(DATA_ROOT_KEY);
  roots.intraday = ReadRoot(INTRADAY_ROOT_KEY);
  if (roots.data.IsEmpty() || roots.intraday.IsEmpty()) {
    const CString program = GetProgramDir();
    // Each root falls back on its own: a configured data root stays in use when only the intraday
    // root is missing.
    if (roots.data.IsEmpty()) roots.data = program + "data\\";
    if (roots.intraday.IsEmpty()) roots.intraday = program + "VOZE\\dat\\";
  }
  CreatePathFolders(roots.data + "qsinfo\\", TRUE);
  CreatePathFolders(roots.data + "OTHER\\", TRUE);
  CreatePathFolders(roots.intraday, TRUE);
  roots.info = GetSpecialPath(SF_INFODATA) + ReadStoreProfileString(DATA_ROOT_SECTION, INFO_ROOT_KEY, "wsat");
  CreatePathFolders(roots.info, TRUE);
  // The exchange folders below are appended without a separator of their own, so the root must end
  // in one by now.
  EndWithBackslash(roots.info);
  for (LPCSTR exchange : {"SHASE\\", "SZNSE\\"}) {
    const CString folder = roots.info + exchange;
    CreatePathFolders(folder, FALSE);
    for (LPCSTR sub : {"INFO2\\", "INFO1\\", "F10\\"}) CreatePathFolders(folder + sub, FALSE);
  }
  CreatePathFolders(roots.info + "spec\\", FALSE);
  roots.ready = true;
}

void ResetLocalDataRoots() {
  // The roots go first. If the folders were forgotten first, a GetMarketFolder call in between
  // could store a folder of the old root again. InitLocalDataRoots must run again before the
  // getters return paths.
  TheRoots() = Roots();
  ForgetLocalDataFolders();
}

void ForgetLocalDataFolders() {
  ResolvedFolders& folders = Resolved();
  std::lock_guard guard(folders.lock);
  folders.markets.clear();
  folders.made.clear();
}
CString GetDataRoot() { return TheRoots().data; }
CString GetIntradayRoot() { return TheRoots().intraday; }
CString GetInfoRoot() { return TheRoots().info; }

// The lowest hex digit plays no part in the search: 0x4203 is looked up as 0x4200 and gets the
// second futures name. A market found in no range is named by its full type in hex, so 0x4123
// becomes "4123".
CString GetMarketDisplayName(WORD marketType) {
  const WORD market = marketType & 0xFFF0;
  for (const NamedRange& range : kNames) {
    // Ranges stepped by 0x100 ignore the middle nibble below them.
    const WORD key = range.step == 0x100 ? (WORD)(market & 0xFF00) : market;
    // Only a zero third digit matches a range stepped by 0x100, which is what sends 0x4123 on to
    // the hex name.
    if (range.step == 0x100 && (market & 0x00F0) != 0) continue;
    if (key < range.first) continue;
    const int index = (key - range.first) / range.step;
    if (index < range.count && (key - range.first) % range.step == 0) return range.names[index];
  }
  CString text;
  text.Format("%hx", marketType);
  return text;
}

CString GetMarketFolder(WORD marketType) {
  ResolvedFolders& folders = Resolved();
  // Held to the end of the function. The mutex is not recursive, so nothing called from here may
  // take it again, as FolderWith does.
  std::lock_guard guard(folders.lock);
  auto found = folders.markets.find(marketType);
  if (found != folders.markets.end()) return found->second;
  const CString folder = GetDataRoot() + GetMarketDisplayName(marketType) + "\\";
  // Kept only once the roots are read: before, the folder is relative and would stay so.
  if (TheRoots().ready) folders.markets.emplace(marketType, folder);
  return folder;
}

CString GetCodeFileStem(const CodeInfo& code) {
  const CString text(code.szCode, 6);
  // Markets 0x1200 to 0x120F drop the first two characters: "000063" becomes "0063".
  if ((code.wMarketType & 0xFFF0) == 0x1200) return text.Mid(2, 4);
  return text.Left(6);
}

// An empty folder means the market's own folder with the standard sub-folders. A folder given by
// the caller gets them only with NAME_STANDARD, apart from the type 192 case below. Type 48 with
// multiplier 3 and code 600000 gives "min15\600000.15" under the market's folder.
CString GetLocalDataFileName(const CodeInfo* code, WORD dataType, int mode, CString folder, const SHORT* multiplier) {
  CString path = (!folder.IsEmpty() || code == nullptr) ? folder : GetMarketFolder(code->wMarketType);
  const bool standard = mode == NAME_STANDARD || folder.IsEmpty();
  const int n = multiplier ? *multiplier : 0;
  CString extension;
  switch (dataType) {
    case 16:
    case 48: {
      const PeriodFolder* row = PeriodFolderOf(dataType, n);
      // In a caller's own folder the extension is left off together with the sub-folder, so the
      // file is named by the code alone. The types below set their extension in either case.
      if (standard) path = FolderWith(path, row->sub), extension = row->ext;
      break;
    }
    case 192:
      if (n == 1) {
        if (standard) path = FolderWith(path, "min1\\");
        extension = ".nmn";
      } else {
        // Other multipliers get a sub-folder even in a caller's own folder: 5 gives "min5\" and
        // ".nmn5". A null multiplier counts as 0.
        CString sub;
        sub.Format("min%d\\", n);
        path = FolderWith(path, sub);
        extension.Format(".nmn%d", n);
      }
      break;
    case DATA_TREND:
    case DATA_TREND_DAYS:
    case DATA_TICKS:
    case DATA_DAY_RECORDS:
    case DATA_FINANCE:
    case DATA_BASE_TEXT: {
      // The types that fall through to "tend\" share one folder. Day records differ there by
      // ".bso", while DATA_TREND and DATA_TREND_DAYS lead to the same file.
      LPCSTR sub = dataType == DATA_TICKS ? "TICK\\" : dataType == DATA_FINANCE ? "FINANCE\\"
                   : dataType == DATA_BASE_TEXT ? "BASE\\" : "tend\\";
      if (standard) path = FolderWith(path, sub);
      extension = dataType == DATA_TICKS ? ".tik" : dataType == DATA_DAY_RECORDS ? ".bso"
                  : dataType == DATA_FINANCE ? ".fin" : dataType == DATA_BASE_TEXT ? ".txt" : ".ten";
      break;
    }
    case DATA_MARKET_OTHER:
    case DATA_LARGE_ORDERS:
      // The result is a folder ending in its separator; the caller adds the file name.
      return standard ? FolderWith(path, "OTHER\\") : path;
    case DATA_NOTICE: return GetDataRoot() + "notice.txt";
    case 0x0B01: return GetDataRoot() + "shNew.txt";
    case 0x0B02: return GetDataRoot() + "szNew.txt";
    case 0x0B03: return GetDataRoot() + "qvNew.txt";
    case 0x0B04: return GetDataRoot() + "qsNew.txt";
    case 0x0B06: return GetDataRoot() + "qtNew.txt";
    default: break;
  }
  if (code) {
    // Blanks after a short code are no part of the name; the folder ends in its separator.
    CString stem = mode == NAME_SHORT_CODE ? GetCodeFileStem(*code) : CString(code->szCode, 6);
    stem.TrimRight();
    path += stem;
  } else {
    path.TrimRight();
  }
  return path + extension;
}

CString CreateMarketDataFolders(CString folder) {
  CreatePathFolders(folder, TRUE);
  CString base = folder;
  EndWithBackslash(base);
  for (LPCSTR sub : {"BASE\\", "DAY\\", "MIN\\", "MONTH\\", "TREND\\", "TICK\\", "OTHER\\", "WEEK\\", "WEIGHT\\", "FINANCE\\"})
    CreatePathFolders(base + sub, FALSE);
  return folder;
}

// The caller owns the returned file and must delete it. Opening for reading asks for write access
// too and does not create a missing file; otherwise the file is created, and an existing one is
// emptied.
CFile* OpenDataFile(CString path, bool forRead) {
  if (path.IsEmpty()) return nullptr;
  CFile* file = new CFile;
  const UINT flags = forRead ? (CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)
                             : (CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary);
  CFileException error;
  if (file->Open(path, flags, &error)) return file;
  // A read-only file or folder is still read.
  if (forRead && file->Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) return file;
  // Tried again only when the folder itself is missing, since remaking it cannot help with other
  // errors.
  if (!forRead && error.m_lOsError == ERROR_PATH_NOT_FOUND && RemakeFolderOf(path) && file->Open(path, flags, &error)) return file;
  delete file;
  return nullptr;
}

// A file opened here is left in the caller's pointer, even when the seek then fails, so the caller
// has to close and delete it in both cases.
bool RewindDataFile(CFile** file, CString path) {
  if (file == nullptr) return false;
  if (*file == nullptr) *file = OpenDataFile(path, true);
  if (*file == nullptr) return false;
  try {
    (*file)->SeekToBegin();
  } catch (CFileException* e) {
    // MFC hands out the exception on the heap, and whoever catches it without passing it on must
    // delete it.
    e->Delete();
    return false;
  }
  return true;
}

CString FileNamePart(const CString& path) { return path.Mid((int)platform::FileNameOffset((LPCSTR)path)); }

// The extension is given without its dot: "zip" matches "a.ZIP", while ".zip" matches nothing,
// because the compared part starts behind the last dot.
bool HasFileExtension(CString path, CString ext) {
  const int dot = path.ReverseFind('.');
  if (dot < 0) return false;
  CString tail = path.Mid(dot + 1);
  tail.TrimRight();
  return tail.CompareNoCase(ext) == 0;
}

namespace {

bool StartsWithWord(const CString& path, DWORD magic) {
  // Sharing for writing lets the check work on a file that another handle has open for writing.
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD word = 0;
  DWORD read = 0;
  // A file shorter than four bytes reads successfully but incompletely, and counts as no match.
  const bool ok = ReadFile(file, &word, 4, &read, nullptr) && read == 4;
  CloseHandle(file);
  return ok && word == magic;
}

}  // namespace

// The value is "PK" followed by the bytes 3 and 4, the mark of a zip's first entry, so an archive
// without entries is not recognised.
bool IsZipArchive(CString path) { return StartsWithWord(path, 0x04034B50); }
bool HasPackageMagic(CString path) { return StartsWithWord(path, 0xFFB5D7CA); }

bool UnzipFile(CString archive, CString folder) {
  if (archive.IsEmpty() || folder.IsEmpty()) return false;
  return UnZipArchive(archive, folder) != 0;
}
