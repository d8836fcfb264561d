/*
 * Wraps a Win32 file handle in an object that reports failures as CFileException. Open turns the
 * flags into CreateFile arguments and returns FALSE on failure, while the operations on an open
 * file throw. m_hFile, m_bCloseOnDelete and m_strFileName change together: Open sets them, Close
 * and Abort clear them. The static functions work on a path and need no object.
 */
#include "mfc/File.h"
#include "mfc/FileThrow.h"

#include "win32/Paths.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The low two bits hold the access mode; a value other than write or read-write opens for reading.
DWORD AccessOf(UINT flags) {
  switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

// Turns what the flags deny into what Windows should share: denying writes leaves reading shared.
DWORD ShareOf(UINT flags) {
  switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // compatibility and exclusive modes share nothing
  }
}

// modeNoTruncate counts only together with modeCreate: the pair keeps an existing file's contents,
// modeCreate alone empties it. Without modeCreate the file must already exist.
DWORD DispositionOf(UINT flags) {
  if (flags & CFile::modeCreate)
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  return OPEN_EXISTING;
}

DWORD AttributesOf(UINT flags) {
  DWORD a = FILE_ATTRIBUTE_NORMAL;
  if (flags & CFile::osNoBuffer) a |= FILE_FLAG_NO_BUFFERING;
  if (flags & CFile::osWriteThrough) a |= FILE_FLAG_WRITE_THROUGH;
  if (flags & CFile::osRandomAccess) a |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & CFile::osSequentialScan) a |= FILE_FLAG_SEQUENTIAL_SCAN;
  return a;
}

CString FullPathOf(LPCSTR name) {
  char buf[_MAX_PATH];
  DWORD n = GetFullPathName(name, sizeof buf, buf, nullptr);
  // GetFullPathName gives 0 on failure and the size it needs when the buffer is too small; in both
  // cases the name is kept as passed.
  return (n > 0 && n < sizeof buf) ? CString(buf) : CString(name);
}

FILETIME FileTimeOf(const CTime& t) { return platform::FileTimeFromUnix(t.GetTime(), 0); }

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Wraps a handle without owning it: the destructor leaves it open, though an explicit Close or
// Abort still closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Open fills the local exception and its details are thrown on. A failed Open holds no handle, so
// nothing leaks although the destructor does not run for a half-built object.
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e))
    afx_detail::ThrowFile(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Closing from a destructor must not throw.
  if (m_hFile != hFileNull && m_bCloseOnDelete)
    CFile::Abort();
}

// Call this straight after the failing Win32 call, before another one can replace the last error.
void CFile::ThrowLastError() const {
  CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
  afx_detail::ThrowFile(CFileException::genericException, -1, m_strFileName);  // an error of 0 still fails
}

// Reports failure through the result and the optional pError. It overwrites m_hFile without
// closing it, so a file already open must be closed first.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (!lpszFileName) {
    if (pError) {
      pError->m_cause = CFileException::badPath;
      pError->m_lOsError = ERROR_INVALID_PARAMETER;
      pError->m_strFileName.Empty();
    }
    return FALSE;
  }
  m_strFileName = FullPathOf(lpszFileName);
  HANDLE h = CreateFile(lpszFileName, AccessOf(nOpenFlags), ShareOf(nOpenFlags), nullptr, DispositionOf(nOpenFlags),
                        AttributesOf(nOpenFlags), nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      // Read before anything else can change the last error.
      pError->m_lOsError = (LONG)GetLastError();
      pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
      pError->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// Returns the bytes actually read, which may be fewer than asked; 0 for a nonzero count means the
// end of the file, not an error.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0)
    return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
    ThrowLastError();
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0)
    return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
    ThrowLastError();
  // WriteFile can succeed with only part of the data written; that is reported as a full disk,
  // with no system code.
  if (written < nCount)
    afx_detail::ThrowFile(CFileException::diskFull, -1, m_strFileName);
}

// Returns the new position from the start of the file: in a file of 100 bytes, Seek(-10, end)
// gives 90. An origin beyond end is refused before the handle is touched.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  LARGE_INTEGER move, now;
  move.QuadPart = lOff;
  if (nFrom > end || !SetFilePointerEx(m_hFile, move, &now, nFrom)) {
    if (nFrom > end)
      afx_detail::ThrowFile(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    ThrowLastError();
  }
  return (ULONGLONG)now.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size))
    ThrowLastError();
  return (ULONGLONG)size.QuadPart;
}

// Cuts or extends the file at the new length and leaves the position there, so a caller that needs
// its old position must save it.
void CFile::SetLength(ULONGLONG dwNewLen) {
  Seek((LONGLONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile))
    ThrowLastError();
}

// A move by 0 from the current place changes nothing and reports where the file stands.
ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, zero, &now, FILE_CURRENT))
    ThrowLastError();
  return (ULONGLONG)now.QuadPart;
}

void CFile::Flush() {
  if (m_hFile == hFileNull)
    return;
  if (!FlushFileBuffers(m_hFile))
    ThrowLastError();
}

// The members are reset before a failure is thrown, so the object counts as closed either way. The
// name is copied first for the exception's message. Closing again does nothing.
void CFile::Close() {
  BOOL failed = FALSE;
  DWORD error = 0;
  if (m_hFile != hFileNull) {
    failed = !CloseHandle(m_hFile);
    error = GetLastError();
  }
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  CString name = m_strFileName;
  m_strFileName.Empty();
  if (failed)
    afx_detail::ThrowFile(CFileException::OsErrorToException((LONG)error), (LONG)error, name);
}

// Closes like Close but ignores failure, which makes it usable from the destructor.
void CFile::Abort() {
  if (m_hFile != hFileNull)
    CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

// Returns a heap object that the caller must delete, or null when no file is open. Reading through
// one object moves the position of the other.
CFile* CFile::Duplicate() const {
  if (m_hFile == hFileNull)
    return nullptr;
  // A second handle to the same open file, sharing its position, as DuplicateHandle gives.
  auto object = platform::LookupHandle(m_hFile);
  if (!object)
    afx_detail::ThrowFile(CFileException::genericException, ERROR_INVALID_HANDLE, m_strFileName);
  CFile* copy = new CFile(platform::RegisterHandle(object));
  copy->m_bCloseOnDelete = m_bCloseOnDelete;
  copy->m_strFileName = m_strFileName;
  return copy;
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
  // Windows takes each 64-bit value as two halves: position 0x100000010 goes as low 0x10 and high
  // 1. Unlocking needs the same range as the lock.
  if (!LockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
    ThrowLastError();
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
  if (!UnlockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
    ThrowLastError();
}

// A plain file has no memory buffer to lend: bufferCheck answers 0, and other commands hand back
// null pointers.
UINT CFile::GetBufferPtr(UINT nCommand, UINT, void** ppBufStart, void** ppBufMax) {
  if (nCommand == bufferCheck)
    return 0;
  if (ppBufStart)
    *ppBufStart = nullptr;
  if (ppBufMax)
    *ppBufMax = nullptr;
  return 0;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  FILETIME created, accessed, written;
  if (!GetFileTime(m_hFile, &created, &accessed, &written))
    return FALSE;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size))
    return FALSE;
  rStatus.m_size = (ULONGLONG)size.QuadPart;
  if (!m_strFileName.IsEmpty()) {
    DWORD attributes = GetFileAttributes(m_strFileName);
    // An unreadable attribute gives 0 without failing the call. The normal bit is dropped, so a
    // file with no special attributes (0x80) also reads as 0.
    rStatus.m_attribute = attributes == INVALID_FILE_ATTRIBUTES ? 0 : (BYTE)(attributes & ~FILE_ATTRIBUTE_NORMAL);
    strncpy(rStatus.m_szFullName, m_strFileName, _MAX_PATH - 1);
  }
  rStatus.m_ctime = CTime(created);
  rStatus.m_atime = CTime(accessed);
  rStatus.m_mtime = CTime(written);
  return TRUE;
}

// Reads the status by path without opening the file. The status is reset first, so after FALSE it
// holds no old values.
BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  rStatus = CFileStatus();
  if (!lpszFileName)
    return FALSE;
  char full[_MAX_PATH];
  DWORD n = GetFullPathName(lpszFileName, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full)
    return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data))
    return FALSE;
  // The length excludes the terminator, so one more byte is copied.
  memcpy(rStatus.m_szFullName, full, n + 1);
  rStatus.m_attribute = (BYTE)(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  rStatus.m_size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  rStatus.m_ctime = CTime(data.ftCreationTime);
  rStatus.m_atime = CTime(data.ftLastAccessTime);
  rStatus.m_mtime = CTime(data.ftLastWriteTime);
  return TRUE;
}

// Works in a fixed order: lift read-only, set the times, then write the attributes, because a
// final read-only attribute would block opening the file for its times.
void PASCAL CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status) {
  DWORD attributes = GetFileAttributes(lpszFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
  // A read-only file takes new times only after the attribute is lifted.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    if (!SetFileAttributes(lpszFileName, attributes & ~FILE_ATTRIBUTE_READONLY))
      CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
  }
  if (status.m_mtime.GetTime() != 0 || status.m_atime.GetTime() != 0 || status.m_ctime.GetTime() != 0) {
    HANDLE h = CreateFile(lpszFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
    // A time of 0 leaves that time as it is.
    FILETIME c = FileTimeOf(status.m_ctime), a = FileTimeOf(status.m_atime), m = FileTimeOf(status.m_mtime);
    BOOL ok = SetFileTime(h, status.m_ctime.GetTime() ? &c : nullptr, status.m_atime.GetTime() ? &a : nullptr,
                          status.m_mtime.GetTime() ? &m : nullptr);
    // Saved before CloseHandle, which may change the last error.
    DWORD error = GetLastError();
    CloseHandle(h);
    if (!ok)
      CFileException::ThrowOsError((LONG)error, lpszFileName);
  }
  // Also written when nothing differs but read-only was lifted above, since the file has lost that
  // bit by now.
  if ((DWORD)status.m_attribute != (attributes & 0xFF) || (attributes & FILE_ATTRIBUTE_READONLY)) {
    if (!SetFileAttributes(lpszFileName, status.m_attribute))
      CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
  }
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!MoveFile(lpszOldName, lpszNewName))
    CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFile(lpszFileName))
    CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}

CString CFile::GetFileName() const {
  return CString((LPCSTR)m_strFileName + platform::FileNameOffset((LPCSTR)m_strFileName));
}

// Cuts at the last dot only: report.tar.gz gives report.tar, a name without a dot stays whole, and
// .profile gives an empty title.
CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFile::GetFilePath() const { return m_strFileName; }

// Changes only the remembered name, not the file on disk; later error messages and the attribute
// lookup in GetStatus use it.
void CFile::SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }
