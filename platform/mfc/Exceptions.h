#pragma once
// The class library's exceptions. They are thrown as pointers (throw new CFileException(...)) and
// the catcher calls Delete(); the memory exception is a shared static object that Delete() keeps.
#include "mfc/Object.h"
#include "mfc/String.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

  // Frees a heap exception; a static one stays.
  void Delete();

  // The message for the user; FALSE and an empty text when the exception has none.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
  // Shows the message (or the text of nMessageID, or a fallback) through the error reporter.
  virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0) const;

  BOOL m_bAutoDelete;
};

// Where ReportError sends its text; the window layer installs its message box here. The default
// writes the text to stderr and answers IDOK (1).
typedef int (*AFX_ERROR_REPORTER)(LPCSTR lpszText, UINT nType);
AFX_ERROR_REPORTER AfxSetErrorReporter(AFX_ERROR_REPORTER pfnReporter);

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  explicit CSimpleException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

 protected:
  virtual LPCSTR MessageText() const = 0;
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

 protected:
  LPCSTR MessageText() const override;
};

class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  explicit CNotSupportedException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

 protected:
  LPCSTR MessageText() const override;
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  explicit CInvalidArgException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

 protected:
  LPCSTR MessageText() const override;
};

class CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  explicit CResourceException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

 protected:
  LPCSTR MessageText() const override;
};

// Thrown after the user has been told (a failed dialog data check); it carries no message.
class CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
 public:
  explicit CUserException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

 protected:
  LPCSTR MessageText() const override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
    generic = genericException,
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr);

  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

  // Cause of a Windows error code, and of a C runtime errno value.
  static int OsErrorToException(LONG lOsError);
  static int ErrnoToException(int nErrno);
  // Throw for a Windows error / errno value; an error of 0 throws nothing.
  static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);
  static void ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum {
    none,
    genericException,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema,
    bufferFull,
    generic = genericException,
  };

  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr);

  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

// The class library's exception macros. An exception caught by CATCH is deleted when its handler
// ends, unless the handler throws it on with THROW_LAST or has deleted it already.
struct AFX_EXCEPTION_LINK {
  AFX_EXCEPTION_LINK();
  ~AFX_EXCEPTION_LINK();
  AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
  AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;

  AFX_EXCEPTION_LINK* m_pLinkPrev;
  CException* m_pException = nullptr;
};

#define TRY                             \
  {                                     \
    AFX_EXCEPTION_LINK _afxExceptionLink; \
    try {
#define CATCH(class_name, e)       \
  }                                \
  catch (class_name * e) {         \
    _afxExceptionLink.m_pException = e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
  }               \
  }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
#define END_TRY            \
  }                        \
  catch (CException * e) { \
    e->Delete();           \
  }                        \
  }
#define THROW(e) throw e
#define THROW_LAST()                          \
  do {                                        \
    _afxExceptionLink.m_pException = nullptr; \
    throw;                                    \
  } while (0)
#define DELETE_EXCEPTION(e) \
  do {                      \
    if (e) (e)->Delete();   \
  } while (0)
