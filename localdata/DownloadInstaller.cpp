/*
 * Acts on files once they have been downloaded and turns a chosen path into work for an install
 * job. InstallDownloadedFile pairs the two sector files and starts their conversion on a thread,
 * InstallFinanceData replaces the finance or ex-rights map from downloaded bytes, and
 * ClassifyDownloadedPath yields either a reader or a list of package paths. The window, folder,
 * folder reader and arrival marks are process-wide, so the window has to be set before a
 * conversion starts or a version notice is to be posted.
 */
#include "localdata/DownloadInstaller.h"

#include "foundation/ProgramPaths.h"
#include "foundation/ZipDll.h"
#include "localdata/BlockConvert.h"
#include "localdata/DadPackageReader.h"
#include "localdata/KvtPackageReader.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"
#include "foundation/IniAccess.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"

#include <set>
#include <string>

#include <atomic>
#include "globals/Messages.h"

namespace {

HWND g_installWindow = nullptr;
CString& FolderPath() {
  static CString folder;
  return folder;
}
CKLineSource* g_folderSource = nullptr;
// Remembers which half of the sector pair has come, across separate calls and in either order.
struct SysBlockFlags {
  BYTE IniArrived = 0;
  BYTE DatArrived = 0;
} g_sysBlock;

const int kNameAt = 224;
const int kInstallerNameSize = 192;

// The name need not be terminated: reading stops at the first zero or after 192 bytes. The answer
// must therefore reach that far past offset 224 unless a zero comes earlier.
CString AnswerName(const BYTE* answer) {
  const char* text = reinterpret_cast<const char*>(answer + kNameAt);
  return CString(text, static_cast<int>(strnlen(text, kInstallerNameSize)));
}

int StartBlockConversion() {
  auto* info = new DownloadedFileInfo;
  const CString setting = GetSpecialPath(4);
  info->strFile = setting + "sysblock.ini";
  info->strFolder = setting + "sysblock.dat";
  info->strName = GetSpecialPath(0);
  info->nDone = 0;
  info->nNotifyWindow = static_cast<int>(reinterpret_cast<UINT_PTR>(g_installWindow));
  info->nMessage = static_cast<int>(g_nMsgDownloadQv);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, BlockConvertThread, info, 0, &id);
  // Without a thread nobody else holds the record, so it is released here and 0 reports the
  // failure.
  if (!thread) {
    delete info;
    return 0;
  }
  // The thread copies what it needs first; only then may the record go.
  while (std::atomic_ref<int>(info->nDone).load() != 1) Sleep(200);
  CloseHandle(thread);
  delete info;
  // The handle is already closed, so the value only tells the caller that a conversion started and
  // must not be waited on.
  return static_cast<int>(reinterpret_cast<UINT_PTR>(thread));
}

bool EndsWithBackslash(const CString& path) {
  return !path.IsEmpty() && path[path.GetLength() - 1] == '\\';
}

#pragma pack(push, 1)
struct DownloadedFinance {
  CodeInfo code;
  BYTE unused[4];
  BYTE data[156];
};
struct DownloadedExRight {
  DWORD dwPackedDate;  // year bits 31..20, month 19..16, day 15..11
  float fBonus;
  float fRights;
  float fPrice;
  float fCash;
};
#pragma pack(pop)
static_assert(sizeof(DownloadedFinance) == 168);
static_assert(sizeof(DownloadedExRight) == 20);

CString InstallerCodeText(const CodeInfo& code) { return CString(code.szCode, static_cast<int>(strnlen(code.szCode, 6))); }

void InstallCurrentFinance(const BYTE* data, int length) {
  ClearFinanceMap(FALSE);
  // A 16-byte head precedes the records and a partial record at the end is dropped: 402 bytes give
  // (402 - 16) / 168 = 2 records.
  const int count = length < 16 ? 0 : (length - 16) / static_cast<int>(sizeof(DownloadedFinance));
  for (int i = 0; i < count; ++i) {
    DownloadedFinance record;
    memcpy(&record, data + 16 + i * sizeof(record), sizeof(record));
    auto* value = new CurrentFinance;
    value->nTag = 1;
    memcpy(value->f, record.data, sizeof(record.data));
    // Ownership passes to the map only when the add succeeds; a refused value is still held here
    // and has to be deleted.
    if (!AddCurrentFinance(InstallerCodeText(record.code), value)) delete value;  // the first record wins
  }
  LoadCurrentFinance(GetSpecialPath(4) + "curfinance.fin");
}

// Walks blocks of a 16-byte head that begins with the code, then 20-byte events, then a -1;
// another -1 in place of a head ends the data. A block with two events takes 16 + 40 + 4 = 60
// bytes.
void ParseExRights(const BYTE* data, int length) {
  std::set<std::string> seen;
  const int kEnd = -1;
  int at = 0;
  while (at + 4 <= length && memcmp(data + at, &kEnd, 4) != 0) {
    if (at + 16 > length) break;
    CodeInfo code;
    memcpy(&code, data + at, sizeof(code));
    at += 16;
    const bool keep = seen.insert(std::string(code.szCode, 6)).second;
    // A repeated code gets no list, yet its events are still stepped over below, because only
    // walking them finds the start of the next block.
    CExRightsList* list = keep ? GetExRightsList(&code) : nullptr;
    while (at + 4 <= length && memcmp(data + at, &kEnd, 4) != 0) {
      // An event cut short ends the whole parse; the events added before it stay.
      if (at + static_cast<int>(sizeof(DownloadedExRight)) > length) return;
      DownloadedExRight event;
      memcpy(&event, data + at, sizeof(event));
      at += sizeof(event);
      if (!list) continue;
      // Unpacks to YYYYMMDD: year 2004, month 6 and day 15 give 20040000 + 600 + 15 = 20040615.
      const int day = static_cast<int>((event.dwPackedDate >> 20) * 10000 + ((event.dwPackedDate >> 16) & 0xF) * 100 +
                                       ((event.dwPackedDate >> 11) & 0x1F));
      list->Add(NewExRightsItem(day, event.fBonus, event.fRights, event.fPrice, event.fCash));
    }
    at += 4;  // the block's own -1
  }
}

void InstallExRights(const BYTE* data, int length) {
  // Loading makes the map when there is none yet; the download then replaces what it holds.
  LoadExRights();
  FreeExRightsMap(FALSE);
  ParseExRights(data, length);
  LoadExRights(GetSpecialPath(4) + "default.PWR");
}

}  // namespace

int InstallFinanceData(const BYTE* data, int length, const CString& name) {
  const bool finance = name.CompareNoCase("curfinance.fin") == 0;
  if (!finance && name.CompareNoCase("exright.dat") != 0) return 0;
  // Null data or a negative length is handled as an empty download: no record is parsed, but the
  // map is still cleared and the answer is still 1.
  if (!data || length < 0) length = 0;
  // The maps' files are written while the installer's worker may be writing too.
  CDiskLock lock;
  if (finance)
    InstallCurrentFinance(data, length);
  else
    InstallExRights(data, length);
  // The update is stamped with the Shanghai market's date, and nothing is written while that date
  // is unknown.
  if (MarketInfo* shanghai = GetMarketInfo(0x1100); shanghai && shanghai->nDate != 0)
    WriteProfileInt("LastUpdated", name, shanghai->nDate, GetSpecialPath(4) + "Merowlind.ini");
  return 1;
}

HWND GetInstallWindow() { return g_installWindow; }
void SetInstallWindow(HWND window) { g_installWindow = window; }
CString GetInstallFolderPath() { return FolderPath(); }
void SetInstallFolderPath(const CString& folder) { FolderPath() = folder; }
void SetFolderKLineSource(CKLineSource* source) { g_folderSource = source; }
void ResetSysBlockMarks() { g_sysBlock = {}; }

// Cuts at the last dot, which stays with the extension: "a.b.c" becomes "a.b" and ".c".
void SplitBaseAndExtension(const CString& name, CString& base, CString& extension) {
  const int dot = name.ReverseFind('.');
  base = dot < 0 ? name : name.Left(dot);
  extension = dot < 0 ? CString() : name.Mid(dot);
}

int InstallDownloadedFile(const BYTE* answer) {
  if (!answer || *reinterpret_cast<const WORD*>(answer) != DATA_NOTICE) return 0;
  const CString name = AnswerName(answer);
  CString base, extension;
  SplitBaseAndExtension(name, base, extension);
  if (base.CompareNoCase("sysblock") == 0) {
    // Any extension other than .ini counts as the data half.
    if (extension.CompareNoCase(".ini") == 0)
      g_sysBlock.IniArrived = 1;
    else
      g_sysBlock.DatArrived = 1;
    if (g_sysBlock.IniArrived && g_sysBlock.DatArrived) {
      // The marks are cleared before the conversion starts, so the next one again needs both files
      // to arrive.
      g_sysBlock = {};
      return StartBlockConversion();
    }
    return 0;
  }
  if (name.CompareNoCase("clientversion.ini") == 0) {
    if (g_installWindow) PostMessage(g_installWindow, g_nMsgDownloadData, 9, 0);
    return 1;
  }
  return 0;
}

// A path with a dot is handled as a file and one without as a folder. The caller's list decides
// the outcome: with it, paths are added and null is returned; without it, a reader is chosen.
CKLineSource* ClassifyDownloadedPath(CString path, int& classification, CStringArray* list) {
  classification = CLASSIFY_DAY;
  const int dot = path.ReverseFind('.');
  if (dot >= 0) {
    const CString extension = path.Mid(dot + 1);
    if (extension.CompareNoCase("zip") == 0 || IsZipArchive(path)) {
      // An archive never gets a reader of its own; without a list the result is simply null.
      if (list) UnzipToTemp(path, *list);
      return nullptr;
    }
    const bool dad = extension.CompareNoCase("dad") == 0;
    if (dad || extension.CompareNoCase("kvt") == 0) {
      if (list) {
        list->Add(path);
        return nullptr;
      }
      if (dad) return new CDadPackageReader;
      return new CKvtPackageReader;
    }
    if (list)
      list->Add(path);
    else
      classification += CLASSIFY_OTHER;
    return nullptr;
  }
  if (!list) {
    classification += CLASSIFY_FOLDER;
    // This reader belongs to whoever registered it and must not be deleted by the caller, unlike
    // the package readers above. It is null until one is registered.
    return g_folderSource;
  }
  // "C:\DATA" is taken as a data root and becomes "C:\DATA\shase\DAY\" and "C:\DATA\sznse\DAY\";
  // other folders are added as they are, with a closing backslash.
  if (path.GetLength() >= 5 && path.Right(4).CompareNoCase("DATA") == 0) {
    if (!EndsWithBackslash(path)) path += "\\";
    list->Add(path + "shase\\" + "DAY\\");
    list->Add(path + "sznse\\" + "DAY\\");
  } else {
    if (!EndsWithBackslash(path)) path += "\\";
    list->Add(path);
  }
  return nullptr;
}

// Each call empties the same folder, so files listed by an earlier call must be used before the
// next one.
int UnzipToTemp(CString archive, CStringArray& list) {
  const CString folder = UNZIP_TEMP_FOLDER;
  DeleteFolderTree(folder);
  CreateDirectory(folder, nullptr);
  if (UnZipArchive(archive, folder)) {
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile(folder + "\\*", &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        list.Add(folder + "\\" + found.cFileName);
      } while (FindNextFile(search, &found));
      FindClose(search);
    }
  }
  // Counts entries the list already held, so a number above zero doesn't prove that this archive
  // unpacked.
  return static_cast<int>(list.GetSize());
}
