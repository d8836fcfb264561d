/*
 * Keeps finance records in one file per stock code and fills those files from a package. Install
 * points the object at a staging folder, passes the package's records one by one to WriteRecords,
 * then puts the staging folder in the real one's place. WriteRecords gets its handles from
 * OpenStockFile, which keeps them in a map owned by the object until CloseAll. Those handles have
 * to be closed before the staging folder is moved or deleted. LoadFinanceStatements is static and
 * uses neither the map nor the staging folder.
 */
#include "localdata/FinanceStatmentFile.h"

#include "foundation/ProgramPaths.h"
#include "foundation/RecordSort.h"
#include "localdata/KLineSource.h"
#include "localdata/StoreFile.h"

#include <cstddef>
#include <cstring>
#include <memory>

#define FINANCE_MODULE "DoDavor"
#define FINANCE_SOURCE ".\\FinanceStatmentFile.cpp"

namespace {

// The update stamp lies in the record's `unused` bytes; memcpy reads it whatever its alignment.
// Stamps are compared as signed ints.
int StampOf(const FinanceRecord& r) {
  int stamp;
  memcpy(&stamp, r.unused, 4);
  return stamp;
}

// Empty means that all 118 floats lie within 0.0005 of zero. A NaN fails both comparisons, so the
// negated test takes it for a value and the record is kept.
bool IsEmptyRecord(const FinanceRecord& r) {
  const BYTE* values = reinterpret_cast<const BYTE*>(&r) + offsetof(FinanceRecord, fields);
  for (size_t i = 0; i < 118; ++i) {
    float v;
    memcpy(&v, values + i * 4, 4);
    if (!(v >= -0.0005f && v <= 0.0005f)) return false;
  }
  return true;
}

// Lets ".new" be added to the folder's own name: "FinancialData\" gives "FinancialData.new\" and
// not a folder inside it.
CString WithoutBackslash(CString folder) {
  folder.TrimRight('\\');
  return folder;
}

}  // namespace

void CFinanceStatmentFile::Report(int line, CFileException* e) {
  ReportFileException(FINANCE_MODULE, FINANCE_SOURCE, line, e);
}

CString CFinanceStatmentFile::GetStockFilePath(LPCSTR code) {
  const CString folder = GetSpecialPath(SF_FINANCIAL);
  return (code && *code) ? folder + code + ".dat" : folder;
}

// Follows m_strFolder, so the same writing code fills the staging folder during Install;
// GetStockFilePath names the real folder at any time.
CString CFinanceStatmentFile::GetFilePath(LPCSTR code) const {
  if (m_strFolder.IsEmpty()) return GetStockFilePath(code);
  return (code && *code) ? m_strFolder + code + ".dat" : m_strFolder;
}

// A repeated call finds a null map and returns at once, so Install and the destructor can both
// call it.
int CFinanceStatmentFile::CloseAll() {
  if (m_pOpenFiles == nullptr) return 1;
  CString key;
  void* value;
  for (POSITION pos = m_pOpenFiles->GetStartPosition(); pos;) {
    m_pOpenFiles->GetNextAssoc(pos, key, value);
    CFile* file = static_cast<CFile*>(value);
    try {
      file->Close();
    } catch (CFileException* e) {
      Report(164, e);
      // Abort releases the handle without throwing, so one file that fails to close does not keep
      // the rest from being closed.
      file->Abort();
    }
    delete file;
  }
  m_pOpenFiles->RemoveAll();
  delete m_pOpenFiles;
  m_pOpenFiles = nullptr;
  return 1;
}

namespace {
constexpr INT_PTR kOpenFilesKept = 512;
}  // namespace

// The handle given out belongs to the map: callers must not close or delete it. It holds only
// until the next CloseAll, which a later call for a new code can trigger once 512 files are open.
int CFinanceStatmentFile::OpenStockFile(LPCSTR code, CFile** out) {
  if (out) *out = nullptr;
  if (code == nullptr || *code == 0 || out == nullptr) return 0;
  if (m_pOpenFiles == nullptr) m_pOpenFiles = new CMapStringToPtr(1300);
  void* value = nullptr;
  if (m_pOpenFiles->Lookup(code, value)) {
    *out = static_cast<CFile*>(value);
    return 1;
  }
  // A market of many thousand codes would hold a file open for each and run out of handles
  // part way: the files kept open are closed in a batch before that.
  if (m_pOpenFiles->GetCount() >= kOpenFilesKept) {
    CloseAll();
    m_pOpenFiles = new CMapStringToPtr(1300);
  }
  auto file = std::make_unique<CFile>();
  // modeNoTruncate keeps the contents of an existing file; modeCreate alone would empty it.
  if (!file->Open(GetFilePath(code), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                          CFile::shareDenyNone | CFile::typeBinary))
    return 0;
  *out = file.get();
  m_pOpenFiles->SetAt(code, file.release());
  return 1;
}

// A record that is skipped (blank, not newer, or its file is not made of whole records) still lets
// the call return 1; 0 means bad arguments or a file exception.
int CFinanceStatmentFile::WriteRecords(const FinanceRecord* records, int count, BOOL keepLast) {
  if (records == nullptr || count < 1) return 0;
  // While staging, the stamp is counted in m_nMaxStamp, so the profile keeps describing the
  // installed files until the folders are exchanged.
  const int before = m_bStaging ? m_nMaxStamp : ReadStoreProfileInt(FINANCE_STAMP_SECTION, FINANCE_STAMP_KEY, 0);
  int maxStamp = before;
  CDiskLock lock;
  try {
    for (int i = 0; i < count; ++i) {
      const FinanceRecord& record = records[i];
      // A code may fill all 6 bytes without a terminating null, hence the bounded copy, which is
      // then cut at the first null.
      const CString code = CString(record.szCode, 6).SpanExcluding(CString('\0', 1));
      CFile* file = nullptr;
      if (code.IsEmpty() || !OpenStockFile(code, &file) || IsEmptyRecord(record)) continue;
      const ULONGLONG length = file->GetLength();
      if (length % sizeof(FinanceRecord) != 0) {
        // Not a file of whole records: leave it for the user rather than write into it.
        CString text;
        text.Format("File:%s, length %d is not whole records", (LPCSTR)file->GetFilePath(), (int)length);
        ReportStoreError(FINANCE_MODULE, FINANCE_SOURCE, 494, text);
        continue;
      }
      // Appending is the default. With keepLast and equal dates, a last stamp of 5 makes a new 5
      // skipped and a new 6 overwrite the last record. Any other date is appended, an earlier one
      // too, so the file need not be in date order.
      ULONGLONG position = length;
      if (keepLast && length >= sizeof(FinanceRecord)) {
        FinanceRecord last;
        file->Seek((LONGLONG)(length - sizeof last), CFile::begin);
        file->Read(&last, sizeof last);
        if (last.nDate == record.nDate) {
          if (StampOf(record) <= StampOf(last)) continue;
          position = length - sizeof last;
        }
      }
      if (StampOf(record) > maxStamp) maxStamp = StampOf(record);
      file->Seek((LONGLONG)position, CFile::begin);
      file->Write(&record, sizeof record);
    }
  } catch (CFileException* e) {
    Report(494, e);
    return 0;
  }
  // Reached only when no write threw, so a failed call leaves the stored stamp as it was.
  if (m_bStaging)
    m_nMaxStamp = maxStamp;
  else if (maxStamp != before)
    WriteStoreProfileInt(FINANCE_STAMP_SECTION, FINANCE_STAMP_KEY, maxStamp);
  return 1;
}

int CFinanceStatmentFile::LoadFinanceStatements(LPCSTR code, CDataBuffer* buffer) {
  if (code == nullptr || *code == 0 || buffer == nullptr) return 0;
  CString name(code);
  // Codes beginning with 003 read the file of the matching 600 code: 003001 becomes 600001.
  if (name.Left(3) == "003") {
    name.SetAt(0, '6');
    name.SetAt(2, '0');
  }
  buffer->Free();
  CFile file;
  if (!file.Open(GetStockFilePath(name), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  try {
    const ULONGLONG length = file.GetLength();
    if (length == 0 || length % sizeof(FinanceRecord) != 0 || !buffer->Allocate((int)length)) return 0;
    if (file.Read(buffer->Data, (UINT)length) != (UINT)length) {
      buffer->Free();
      return 0;
    }
  } catch (CFileException* e) {
    ReportFileException(FINANCE_MODULE, FINANCE_SOURCE, 562, e);
    buffer->Free();
    return 0;
  }
  // Files keep the order of writing, so the sort is done here. The last field is the index of the
  // last record: 4 records give 3.
  RecordSortDesc sort{buffer->Data, (SHORT)sizeof(FinanceRecord), 6, KEY_UINT32, 0,
                      buffer->Length / (int)sizeof(FinanceRecord) - 1};
  SortFixedRecordsRec(&sort);
  return 1;
}

CString CFinanceStatmentFile::Install(LPCSTR packagePath, HWND progressWindow, int* continueFlag) {
  CFile package;
  if (packagePath == nullptr ||
      !package.Open(packagePath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
    return "无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！";
  const CString finalFolder = GetStockFilePath(nullptr);
  const CString staging = WithoutBackslash(finalFolder) + ".new\\";
  CString text;
  try {
    FinancePackageHead head{};
    if (package.Read(&head, sizeof head) != sizeof head ||
        (head.nFileType != FINANCE_PACKAGE_TYPE && head.nFileVersion != FINANCE_PACKAGE_VERSION)) {
      text.Format("试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:%d 版本:%d", head.nFileType,
                  head.nFileVersion);
      return text;
    }
    // The subtraction is unsigned and would wrap for a file shorter than its head, so the next
    // line tests the length itself as well.
    const ULONGLONG data = package.GetLength() - sizeof head;
    if (package.GetLength() < sizeof head || data < sizeof(FinanceRecord)) return "试图安装没有数据的文件,失败!";
    const int n = (int)(data / sizeof(FinanceRecord));
    // Files left from an interrupted installation would otherwise be taken by WriteRecords as
    // existing history.
    DeleteFolderTree(WithoutBackslash(staging));
    CreatePathFolders(staging, TRUE);
    // These three have to be set before the first WriteRecords, or records and stamp would go to
    // the installed data.
    m_strFolder = staging;
    m_bStaging = TRUE;
    m_nMaxStamp = 0;
    InstallProgress progress{INSTALL_PROGRESS_PACKAGE, n * (int)sizeof(FinanceRecord), 0, packagePath};
    int k = 0;
    bool stopped = false;
    for (; k < n; ++k) {
      progress.Done = k * (int)sizeof(FinanceRecord);
      SendInstallProgress(progressWindow, &progress);
      // Tested before each record, so k is the number of records already passed to WriteRecords. A
      // null flag means the job cannot be stopped.
      if (continueFlag && *continueFlag == 0) {
        stopped = true;
        break;
      }
      FinanceRecord record;
      if (package.Read(&record, sizeof record) != sizeof record) throw new CFileException(CFileException::endOfFile, -1, packagePath);
      if (!WriteRecords(&record, 1, TRUE)) throw new CFileException(CFileException::generic, -1, packagePath);
    }
    // Windows does not move or delete a folder while files in it are open like this.
    CloseAll();
    if (stopped && k == 0) {
      DeleteFolderTree(WithoutBackslash(staging));
      text = "被用户强制终止, 没有安装任何数据!";
    } else {
      // The package was read through (or stopped by the user, who keeps what was installed):
      // now the new statements take the old ones' place.
      CDiskLock lock;
      // MoveFile does not replace an existing folder, so the old one has to go first.
      DeleteFolderTree(WithoutBackslash(finalFolder));
      if (!MoveFile(WithoutBackslash(staging), WithoutBackslash(finalFolder))) {
        ReportStoreError(FINANCE_MODULE, FINANCE_SOURCE, 337, "MoveFile " + staging);
        text = "安装失败！";
      } else {
        // Stored only after the move and without comparing, so the stamp describes the new files
        // even when it is lower than the old one.
        WriteStoreProfileInt(FINANCE_STAMP_SECTION, FINANCE_STAMP_KEY, m_nMaxStamp);
        if (stopped)
          text.Format("被用户强制终止,但已成功安装了%d个数据,请到%s查看安装结果\r\n\r\n", k, (LPCSTR)finalFolder);
        else
          text.Format("成功安装了%d个数据,请到%s查看安装结果", n, (LPCSTR)finalFolder);
      }
    }
    // The loop reports before each record and so ends at n - 1; this brings the progress to the
    // full size.
    if (!stopped) {
      progress.Done = n * (int)sizeof(FinanceRecord);
      SendInstallProgress(progressWindow, &progress);
    }
  } catch (CFileException* e) {
    Report(337, e);
    CloseAll();
    DeleteFolderTree(WithoutBackslash(staging));
    text = "安装失败！";
  }
  // The normal end and the caught failure both come through here, so later calls work on the real
  // folder again.
  m_strFolder.Empty();
  m_bStaging = FALSE;
  package.Abort();
  return text;
}
