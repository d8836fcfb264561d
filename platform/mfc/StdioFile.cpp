/*
 * Puts a C run-time stream over the handle that CFile opens, so buffering and text translation
 * come from the stream while the handle stays with CFile. Open must succeed, or a stream be handed
 * in, before reading, writing or seeking, since those calls use m_pStream without testing it.
 * Their stream errors are thrown as file exceptions. Close and Abort end the stream first, so that
 * buffered bytes can still reach the handle, and only then the handle.
 */
#include "mfc/File.h"
#include "mfc/FileThrow.h"

#include <cerrno>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream) {}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e))
    afx_detail::ThrowFile(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  // Abort is used because Close can throw, which a destructor must not do. After Close the stream
  // is null and nothing happens here.
  if (m_pStream && m_bCloseOnDelete)
    CStdioFile::Abort();
}

void CStdioFile::ThrowStreamError() const {
  // errno is consulted only when the system reports no error, and the generic throw is reached
  // only if ThrowErrno returns.
  DWORD error = GetLastError();
  if (error != 0)
    CFileException::ThrowOsError((LONG)error, m_strFileName);
  CFileException::ThrowErrno(errno, m_strFileName);
  afx_detail::ThrowFile(CFileException::genericException, -1, m_strFileName);
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_pStream = nullptr;
  // The type flags are held back from CFile: the mode is applied by the stream, and is text unless
  // typeBinary is given.
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError))
    return FALSE;
  // The run-time's reading of the flags: a create with no truncation, or a plain write open,
  // appends every write at the end.
  bool append = (nOpenFlags & modeCreate) ? (nOpenFlags & modeNoTruncate) != 0 : (nOpenFlags & modeWrite) != 0;
  bool text = !(nOpenFlags & typeBinary);
  m_pStream = platform::StreamOverHandle(m_hFile, text, append);
  if (!m_pStream) {
    // The error is recorded before Abort closes the handle, since closing could change errno.
    if (pError) {
      pError->m_cause = CFileException::ErrnoToException(errno);
      pError->m_lOsError = -1;
      pError->m_strFileName = lpszFileName;
    }
    CFile::Abort();
    return FALSE;
  }
  return TRUE;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0)
    return 0;
  size_t n = fread(lpBuf, 1, nCount, m_pStream);
  // A short count is returned as it is; only a read that gives nothing can throw, so zero without
  // an exception means the end.
  if (n == 0 && ferror(m_pStream)) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
  return (UINT)n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz)
    AfxThrowInvalidArgException();
  if (fputs(lpsz, m_pStream) == EOF) {
    clearerr(m_pStream);
    afx_detail::ThrowFile(CFileException::diskFull, (LONG)GetLastError(), m_strFileName);
  }
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0)
    AfxThrowInvalidArgException();
  // At most nMax - 1 characters are stored, the newline stays in the buffer, and null means the
  // end of the file.
  LPSTR result = fgets(lpsz, (int)nMax, m_pStream);
  if (!result && !feof(m_pStream)) {
    clearerr(m_pStream);
    ThrowStreamError();
  }
  return result;
}

BOOL CStdioFile::ReadString(CString& rString) {
  std::string line;
  // Each pass takes up to 255 characters, so a line of 300 and its newline arrives as 255 and then
  // 46.
  char chunk[256];
  for (;;) {
    if (!fgets(chunk, sizeof chunk, m_pStream)) {
      if (!feof(m_pStream)) {
        clearerr(m_pStream);
        ThrowStreamError();
      }
      break;
    }
    size_t n = strlen(chunk);
    line.append(chunk, n);
    if (n == 0 || chunk[n - 1] == '\n')
      break;
  }
  // Tested before the newline is dropped, so a blank line gives TRUE with an empty string.
  bool any = !line.empty();
  if (any && line.back() == '\n')
    line.pop_back();
  rString = line.c_str();
  return any;
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
  if (whence < 0 || fseeko(m_pStream, (off_t)lOff, whence) != 0)
    afx_detail::ThrowFile(CFileException::badSeek, (LONG)GetLastError(), m_strFileName);
  return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const {
  off_t pos = ftello(m_pStream);
  if (pos < 0)
    afx_detail::ThrowFile(CFileException::invalidFile, (LONG)GetLastError(), m_strFileName);
  return (ULONGLONG)pos;
}

ULONGLONG CStdioFile::GetLength() const {
  // Seeking to the end writes out buffered data, so it counts in the length; the position is then
  // put back.
  off_t here = ftello(m_pStream);
  if (here < 0 || fseeko(m_pStream, 0, SEEK_END) != 0)
    afx_detail::ThrowFile(CFileException::invalidFile, (LONG)GetLastError(), m_strFileName);
  off_t length = ftello(m_pStream);
  fseeko(m_pStream, here, SEEK_SET);
  return (ULONGLONG)length;
}

void CStdioFile::Flush() {
  if (m_pStream && fflush(m_pStream) != 0)
    afx_detail::ThrowFile(CFileException::diskFull, (LONG)GetLastError(), m_strFileName);
}

void CStdioFile::Close() {
  // A failed fclose is reported only after the handle is closed and the members are reset.
  int result = 0;
  if (m_pStream)
    result = fclose(m_pStream);  // the stream leaves the handle to CFile
  m_pStream = nullptr;
  if (m_hFile != hFileNull) {
    CFile::Close();
  } else {
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
  }
  if (result != 0)
    afx_detail::ThrowFile(CFileException::diskFull, -1, CString());
}

void CStdioFile::Abort() {
  if (m_pStream)
    fclose(m_pStream);
  m_pStream = nullptr;
  CFile::Abort();
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
void CStdioFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
void CStdioFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
