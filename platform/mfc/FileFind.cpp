/*
 * Searches a folder while reading one entry ahead. FindFile puts the first match in m_pNextInfo;
 * each FindNextFile moves that to m_pFoundInfo and fetches another, so its result tells whether
 * more follow. The getters read m_pFoundInfo and give empty, zero or FALSE values until
 * FindNextFile has been called.
 */
#include "mfc/FileFind.h"

#include "win32/Paths.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() : m_pFoundInfo(nullptr), m_pNextInfo(nullptr), m_hContext(nullptr), m_chDirSeparator('\\') {}

// Within a destructor the virtual CloseContext resolves to this class's version, so an override in
// a derived class is not reached from here.
CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  delete m_pFoundInfo;
  delete m_pNextInfo;
  m_pFoundInfo = m_pNextInfo = nullptr;
  // A failed FindFirstFile leaves INVALID_HANDLE_VALUE here, which is no search to close.
  if (m_hContext && m_hContext != INVALID_HANDLE_VALUE)
    CloseContext();
  m_hContext = nullptr;
}

void CFileFind::CloseContext() { ::FindClose(m_hContext); }

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD) {
  Close();
  if (!pstrName)
    pstrName = "*.*";
  m_pNextInfo = new WIN32_FIND_DATA;
  m_hContext = ::FindFirstFile(pstrName, m_pNextInfo);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Kept across Close, whose clean-up calls may change the last error the caller wants to read.
    DWORD error = GetLastError();
    Close();
    SetLastError(error);
    return FALSE;
  }
  // The root is the full form of the folder part, so paths come out whole.
  char full[_MAX_PATH];
  DWORD n = GetFullPathName(pstrName, sizeof full, full, nullptr);
  std::string_view path(full, n > 0 && n < sizeof full ? n : 0);
  // "C:\dir\*.*" gives 7, cut to 6 for "C:\dir"; "C:\*.*" gives 3 and keeps "C:\".
  size_t at = platform::FileNameOffset(path);
  if (at > 3)
    --at;  // drop the separator except after the drive
  m_strRoot = CString(path.substr(0, at).data(), (int)at);
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_hContext || !m_pNextInfo)
    return FALSE;
  if (!m_pFoundInfo)
    m_pFoundInfo = new WIN32_FIND_DATA;
  // With matches a and b, the first call makes a current, fetches b and returns TRUE; the second
  // makes b current, finds nothing more and returns FALSE.
  std::swap(m_pFoundInfo, m_pNextInfo);
  return ::FindNextFile(m_hContext, m_pNextInfo);
}

ULONGLONG CFileFind::GetLength() const {
  // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5 give
  // 4294967301.
  return m_pFoundInfo ? ((ULONGLONG)m_pFoundInfo->nFileSizeHigh << 32) | m_pFoundInfo->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  CString path = m_strRoot;
  // A root such as "C:\" already ends in a separator and gets no second one.
  if (path.IsEmpty() || platform::FileNameOffset((LPCSTR)path) != (size_t)path.GetLength())
    path += m_chDirSeparator;
  return path + GetFileName();
}

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A leading dot does not start an extension, so ".profile" stays whole.
  return dot <= 0 ? name : name.Left(dot);
}

CString CFileFind::GetRoot() const { return m_strRoot; }

namespace {

// Picks one of the three time fields, so a single helper serves them all.
typedef FILETIME WIN32_FIND_DATA::*TimeField;

BOOL TimeOf(const WIN32_FIND_DATA* found, TimeField field, FILETIME* out) {
  if (!found || !out)
    return FALSE;
  *out = found->*field;
  return TRUE;
}

BOOL TimeOf(const WIN32_FIND_DATA* found, TimeField field, CTime& out) {
  FILETIME ft;
  if (!TimeOf(found, field, &ft))
    return FALSE;
  out = CTime(ft);
  return TRUE;
}

}  // namespace

BOOL CFileFind::GetLastWriteTime(FILETIME* p) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftLastWriteTime, p); }
BOOL CFileFind::GetLastAccessTime(FILETIME* p) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftLastAccessTime, p); }
BOOL CFileFind::GetCreationTime(FILETIME* p) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftCreationTime, p); }
BOOL CFileFind::GetLastWriteTime(CTime& t) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftLastWriteTime, t); }
BOOL CFileFind::GetLastAccessTime(CTime& t) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftLastAccessTime, t); }
BOOL CFileFind::GetCreationTime(CTime& t) const { return TimeOf(m_pFoundInfo, &WIN32_FIND_DATA::ftCreationTime, t); }

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  // One shared bit is enough; the mask need not match in full.
  return m_pFoundInfo && (m_pFoundInfo->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const {
  if (!m_pFoundInfo || !IsDirectory())
    return FALSE;
  const char* n = m_pFoundInfo->cFileName;
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}
