/*
 * Gives the local store its disk lock, its error lines in the run log and its profile values. The
 * report functions all end in ReportStoreError, which hands the line to the run log. The profile
 * functions ask the application object when there is one and otherwise use the ini file in the
 * settings folder, so a value written without an application is read back the same way.
 */
#include "localdata/StoreFile.h"

#include "foundation/DamagedFiles.h"

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "localdata/LocalDataPaths.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// Made on the first call and owned by nobody at first. It has no name, so it does not reach other
// processes.
CMutex& DiskMutex() {
  static CMutex mutex(FALSE, nullptr);
  return mutex;
}

CString ProfileFile() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

}  // namespace

BOOL LockDisk() { return DiskMutex().Lock(INFINITE); }
void UnlockDisk() { DiskMutex().Unlock(); }

bool RemakeFolderOf(LPCSTR path) {
  // The store names files from the folders it resolved once; this one was removed since.
  ForgetLocalDataFolders();
  CString folder(path);
  const int slash = folder.ReverseFind('\\');
  // -1 means no backslash and 0 only a leading one; either way there is no folder to make.
  if (slash <= 0) return false;
  return CreatePathFolders(folder.Left(slash + 1), TRUE) != FALSE;
}

// 0 also stands for an empty file, so it does not tell a missing file from an empty one.
int GetDataFileSize(LPCSTR path) {
  CFileStatus status;
  if (path == nullptr || *path == 0 || !CFile::GetStatus(path, status)) return 0;
  return (int)status.m_size;
}

void ReportStoreError(LPCSTR module, LPCSTR source, int line, LPCSTR description) {
  WriteErrorReport(module, source, line, description);
}

void ReportFileException(LPCSTR module, LPCSTR source, int line, CFileException* e) {
  CString text;
  text.Format("File:%s, cause:%d, Oserror:%d", e ? (LPCSTR)e->m_strFileName : "", e ? e->m_cause : 0,
              e ? (int)e->m_lOsError : 0);
  ReportStoreError(module, source, line, text);
  // Comes last because the text above is read from the exception; the caller must not touch it
  // afterwards.
  if (e) e->Delete();
}

void ReportMemoryException(LPCSTR module, LPCSTR source, int line) {
  ReportStoreError(module, source, line, "MemoryException");
}

void ReportRefusedFile(LPCSTR source, int line, LPCSTR path, LPCSTR why) {
  static std::mutex lock;
  static std::set<std::string> reported;
  {
    // Guards the set alone, so the notice and the log line are written without holding it.
    std::lock_guard<std::mutex> guard(lock);
    // Once per file and fault: a file read again and again logs its fault once.
    if (!reported.insert(std::string(path ? path : "") + '\n' + (why ? why : "")).second) return;
  }
  // The page that shows the file's stock says so.
  NoteRefusedDataFile(path);
  CString text;
  text.Format("File:%s, %s", path ? path : "", why);
  ReportStoreError(STORE_MODULE, source, line, text);
}

CString ReadStoreProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback) {
  if (CWinApp* app = AfxGetApp()) return app->GetProfileString(section, key, fallback);
  return ReadProfileStringCopy(section, key, fallback, ProfileFile());
}

int ReadStoreProfileInt(LPCSTR section, LPCSTR key, int fallback) {
  if (CWinApp* app = AfxGetApp()) return (int)app->GetProfileInt(section, key, fallback);
  return ReadProfileIntDefault(section, key, fallback, ProfileFile());
}

void WriteStoreProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileString(section, key, value);
    return;
  }
  WriteProfileStringValue(section, key, value, ProfileFile());
}

void WriteStoreProfileInt(LPCSTR section, LPCSTR key, int value) {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(section, key, value);
    return;
  }
  WriteProfileInt(section, key, value, ProfileFile());
}
