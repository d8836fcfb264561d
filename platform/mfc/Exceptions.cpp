/*
 * Builds, reports and frees the library's exceptions. Error codes become causes, a cause selects a
 * message from a table, and ReportError hands the text to a replaceable reporter. Each thread
 * keeps a chain of AFX_EXCEPTION_LINK objects, one for each running TRY block, so that Delete can
 * tell the handlers that an exception is gone. The throwing helpers at the end allocate their
 * exceptions, except for the memory exception.
 */
#include "mfc/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Default reporter: it ignores the box type and answers as if the user had pressed OK.
int WriteToStderr(LPCSTR lpszText, UINT) {
  std::fprintf(stderr, "%s\n", lpszText);
  return 1;  // IDOK
}

// Shared by all threads, hence atomic; it starts with the stderr writer and is never null, so
// ReportError can call it unchecked.
std::atomic<AFX_ERROR_REPORTER> g_reporter{&WriteToStderr};

// Copies a message, cut to the buffer, always terminated.
BOOL CopyMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError) {
  // Without a buffer there is nowhere to put the text, which counts as having no message.
  if (!lpszError || nMaxError == 0) return FALSE;
  std::snprintf(lpszError, nMaxError, "%s", text);
  return TRUE;
}

// The message of a cause, its %1 naming the file or archive; unknown causes read as generic.
template <size_t N>
BOOL FormatCause(const char* const (&messages)[N], int cause, const CString& name, LPSTR lpszError,
                 UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  // Keeps the index inside the table: cause 99 reads as entry 1, the generic message.
  if (cause < 0 || cause >= (int)N) cause = 1;
  LPCSTR shown = name.IsEmpty() ? "an unnamed file" : (LPCSTR)name;
  CString text(messages[cause]);
  text.Replace("%1", shown);
  return CopyMessage(text, lpszError, nMaxError);
}

}  // namespace

// Returns the previous reporter so that the caller can put it back; null restores the stderr
// writer.
AFX_ERROR_REPORTER AfxSetErrorReporter(AFX_ERROR_REPORTER pfnReporter) {
  return g_reporter.exchange(pfnReporter ? pfnReporter : &WriteToStderr);
}

// Handlers of this thread that hold an exception, innermost first.
thread_local AFX_EXCEPTION_LINK* t_pLinkTop = nullptr;

// Pushes this link on the thread's chain. TRY declares it as a local, so links leave the chain in
// the reverse order they joined.
AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pLinkPrev(t_pLinkTop) { t_pLinkTop = this; }

// Runs after the handler has ended. The link leaves the chain first, then frees the exception it
// still holds; THROW_LAST clears the pointer beforehand so that a rethrown exception survives.
AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK() {
  t_pLinkTop = m_pLinkPrev;
  if (m_pException) m_pException->Delete();
}

// Two nested handlers can hold the same exception, for instance when an inner TRY throws the outer
// one's again. Every link holding it is cleared before it is freed, so the outer link does not
// delete it a second time. A caller must not use a heap exception after this call.
void CException::Delete() {
  // A handler that deleted its exception itself must not delete it again on the way out.
  for (AFX_EXCEPTION_LINK* link = t_pLinkTop; link; link = link->m_pLinkPrev)
    if (link->m_pException == this) link->m_pException = nullptr;
  if (m_bAutoDelete > 0) delete this;
}

// Base answer for an exception without a message: help context 0, empty text and FALSE, which
// sends ReportError to its fallback.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError > 0) *lpszError = '\0';
  return FALSE;
}

// Asks the exception for its text first, cut to 511 characters and a terminator. Failing that, it
// tries string nMessageID, and an ID of 0 or one that does not load gives the fixed sentence. The
// result is the reporter's answer.
int CException::ReportError(UINT nType, UINT nMessageID) const {
  char szMessage[512];
  if (GetErrorMessage(szMessage, sizeof(szMessage)))
    return g_reporter.load()(szMessage, nType);
  CString text;
  if (nMessageID == 0 || !text.LoadString(nMessageID)) text = "No error message is available.";
  return g_reporter.load()(text, nType);
}

BOOL CSimpleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  LPCSTR text = MessageText();
  // A null text means no message; the base version then empties the buffer and returns FALSE.
  if (!text) return CException::GetErrorMessage(lpszError, nMaxError);
  return CopyMessage(text, lpszError, nMaxError);
}

LPCSTR CMemoryException::MessageText() const { return "Out of memory."; }
LPCSTR CNotSupportedException::MessageText() const { return "Unsupported operation was attempted."; }
LPCSTR CInvalidArgException::MessageText() const { return "Encountered an improper argument."; }
LPCSTR CResourceException::MessageText() const { return "A required resource was unavailable."; }
LPCSTR CUserException::MessageText() const { return nullptr; }

// ---- file exceptions

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName ? lpszArchiveName : "") {}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  // Indexed by m_cause, so the order must match the enum in the class: fileNotFound is 2, and with
  // the name a.txt it gives "a.txt was not found." A new cause needs an entry at the same place.
  static const char* const kMessages[] = {
      "An unknown error occurred while accessing %1.",
      "An unexpected error occurred while accessing %1.",
      "%1 was not found.",
      "%1 contains an invalid path.",
      "%1 could not be opened because there are too many open files.",
      "Access to %1 was denied.",
      "An invalid file handle was associated with %1.",
      "%1 could not be removed because it is the current directory.",
      "%1 could not be created because the directory is full.",
      "Seek failed on %1.",
      "A hardware I/O error was reported while accessing %1.",
      "A sharing violation occurred while accessing %1.",
      "A locking violation occurred while accessing %1.",
      "Disk full while accessing %1.",
      "An attempt was made to access %1 past its end.",
  };
  return FormatCause(kMessages, m_cause, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

// Searches the table from the start: 32 gives sharingViolation and 112 gives diskFull. A code not
// listed becomes genericException, while 0 gives none.
int CFileException::OsErrorToException(LONG lOsError) {
  struct ErrorCause {
    LONG error;
    int cause;
  };
  // Windows error codes, by number, and the cause each reports.
  static const ErrorCause kCauses[] = {
      {0, none},                    {2, fileNotFound},      {3, badPath},
      {4, tooManyOpenFiles},        {5, accessDenied},      {6, invalidFile},
      {11, invalidFile},            {12, accessDenied},     {15, badPath},
      {16, removeCurrentDir},       {17, badPath},          {18, fileNotFound},
      {19, accessDenied},           {20, hardIO},           {21, hardIO},
      {22, hardIO},                 {23, hardIO},           {24, badSeek},
      {25, badSeek},                {26, invalidFile},      {27, badSeek},
      {29, accessDenied},           {30, badSeek},          {32, sharingViolation},
      {33, lockViolation},          {34, badPath},          {36, tooManyOpenFiles},
      {38, endOfFile},              {39, diskFull},         {52, badPath},
      {53, badPath},                {54, accessDenied},     {55, badPath},
      {57, hardIO},                 {58, accessDenied},     {59, hardIO},
      {60, invalidFile},            {61, directoryFull},    {64, accessDenied},
      {65, accessDenied},           {66, invalidFile},      {67, badPath},
      {68, tooManyOpenFiles},       {70, badPath},          {71, accessDenied},
      {80, accessDenied},           {82, accessDenied},     {85, badPath},
      {86, accessDenied},           {88, hardIO},           {107, fileNotFound},
      {108, lockViolation},         {111, badPath},         {112, diskFull},
      {113, tooManyOpenFiles},      {114, invalidFile},     {117, hardIO},
      {123, badPath},               {124, badPath},         {125, badPath},
      {131, badSeek},               {132, badSeek},         {144, badPath},
      {145, removeCurrentDir},      {154, badPath},         {161, badPath},
      {167, lockViolation},         {170, accessDenied},    {182, invalidFile},
      {183, accessDenied},          {191, invalidFile},     {193, invalidFile},
      {206, badPath},               {208, badPath},         {267, badPath},
      {995, hardIO},                {996, hardIO},          {997, hardIO},
      {999, accessDenied},
  };
  for (const ErrorCause& entry : kCauses)
    if (entry.error == lOsError) return entry.cause;
  return genericException;
}

// Groups errno values under the nearest cause. Unlike the Windows version it has no case for 0,
// which would read as genericException; ThrowErrno therefore tests for 0 first.
int CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case EPERM:
    case EACCES:
    case EROFS:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EDEADLK:
      return sharingViolation;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EXDEV:
    case ENODEV:
      return badPath;
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return removeCurrentDir;
    case EIO:
      return hardIO;
    case ENOSPC:
    case EFBIG:
      return diskFull;
    case ESPIPE:
    case EINVAL:
      return badSeek;
    default:
      return genericException;
  }
}

// Returns normally when the error is 0, so a caller that must not continue needs a throw of its
// own after it, as CFile::ThrowLastError has.
void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// The exception's m_lOsError then holds the errno value, not a Windows code.
void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName) {
  if (nErrno != 0) AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

// ---- archive exceptions

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName ? lpszArchiveName : "") {}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  // Indexed by m_cause in enum order, as for files: badIndex is 5 and selects the bad format text.
  static const char* const kMessages[] = {
      "An unknown error occurred while accessing %1.",
      "An unexpected error occurred while accessing %1.",
      "An attempt was made to write to %1 while it was being read.",
      "An attempt was made to access %1 past its end.",
      "An attempt was made to read from %1 while it was being written.",
      "%1 has a bad format.",
      "%1 contained an unexpected object.",
      "%1 contains an incorrect schema.",
      "The archive buffer of %1 is full.",
  };
  return FormatCause(kMessages, m_cause, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

// ---- throwing helpers

void AfxThrowMemoryException() {
  // No allocation when memory has run out: one shared object that Delete() keeps.
  static CMemoryException s_memoryException(FALSE);
  // Thrown as a pointer like the others, so the same CATCH handlers work. Every thread shares this
  // object, so handlers should not change it.
  throw &s_memoryException;
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowUserException() { throw new CUserException; }

// A null file name is allowed; it is stored as empty and shown as "an unnamed file".
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
