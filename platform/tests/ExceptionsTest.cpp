/*
 * Checks how exceptions are built, thrown, described and freed: Windows errors turn into file
 * causes, throw helpers raise their own classes, and messages go to a buffer or to the installed
 * reporter. Exceptions travel as pointers, so a plain catch has to call Delete itself, whereas the
 * TRY and CATCH macros delete at the end of the handler. The macro tests cover that cleanup, a
 * handler deleting early, rethrowing and nesting. The reporter is global, so the test that swaps
 * it puts the old one back.
 */
#include "mfc/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Exceptions, FileExceptionCarriesCauseErrorAndName) {
  try {
    CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, "C:\\qv\\a.dat");
    FAIL() << "nothing thrown";
  } catch (CException* e) {
    // The class is confirmed before the static_cast, which checks nothing itself. ASSERT stops
    // here on a mismatch instead of reading fields the object lacks.
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
    auto* fe = static_cast<CFileException*>(e);
    EXPECT_EQ(fe->m_cause, CFileException::sharingViolation);
    EXPECT_EQ(fe->m_lOsError, 32);
    EXPECT_STREQ((LPCSTR)fe->m_strFileName, "C:\\qv\\a.dat");
    e->Delete();
  }
  // No error, nothing to throw.
  EXPECT_NO_THROW(CFileException::ThrowOsError(0, "x"));
}

// Several errors may share a cause: a file that exists counts as accessDenied, and a malformed
// name as badPath. Errors without a cause of their own, such as 123456, end as genericException.
TEST(Exceptions, OsErrorsMapToCauses) {
  struct Case {
    LONG error;
    int cause;
  } cases[] = {
      {0, CFileException::none},
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_FILE_EXISTS, CFileException::accessDenied},
      {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
      {ERROR_INVALID_NAME, CFileException::badPath},
      {ERROR_NOT_ENOUGH_MEMORY, CFileException::genericException},
      {123456, CFileException::genericException},
  };
  for (const Case& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;
}

// Both throws must hand out the same object, so Delete on it may not free it. The second handler
// still calls IsKindOf on that object after the first has deleted it.
TEST(Exceptions, MemoryExceptionIsSharedAndSurvivesDelete) {
  CException* first = nullptr;
  CException* second = nullptr;
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    first = e;
    e->Delete();
  }
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    second = e;
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    e->Delete();
  }
  EXPECT_EQ(first, second);
}

// The last entry is a lambda without captures, because its helper takes arguments and the table
// holds plain function pointers.
TEST(Exceptions, EachThrowHelperThrowsItsClass) {
  struct Case {
    void (*thrower)();
    CRuntimeClass* cls;
  } cases[] = {
      {&AfxThrowNotSupportedException, RUNTIME_CLASS(CNotSupportedException)},
      {&AfxThrowInvalidArgException, RUNTIME_CLASS(CInvalidArgException)},
      {&AfxThrowResourceException, RUNTIME_CLASS(CResourceException)},
      {&AfxThrowUserException, RUNTIME_CLASS(CUserException)},
      {[] { AfxThrowArchiveException(CArchiveException::badClass, "page.qte"); }, RUNTIME_CLASS(CArchiveException)},
  };
  for (const Case& c : cases) {
    try {
      c.thrower();
      ADD_FAILURE() << c.cls->m_lpszClassName << " not thrown";
    } catch (CException* e) {
      // Compares the exact class; IsKindOf would also accept a class derived from it.
      EXPECT_EQ(e->GetRuntimeClass(), c.cls);
      e->Delete();
    }
  }
}

TEST(Exceptions, MessagesNameTheFileAndFitTheBuffer) {
  char text[128];
  CFileException notFound(CFileException::fileNotFound, 2, "C:\\qv\\x.ini");
  ASSERT_TRUE(notFound.GetErrorMessage(text, sizeof(text)));
  EXPECT_STREQ(text, "C:\\qv\\x.ini was not found.");

  // Six bytes hold five characters and the terminating zero, so the message is cut to "C:\qv" and
  // the call still succeeds.
  char tiny[6];
  ASSERT_TRUE(notFound.GetErrorMessage(tiny, sizeof(tiny)));
  EXPECT_STREQ(tiny, "C:\\qv");

  // 99 is no known cause and there is no file name, so both parts of the message fall back to
  // general wording.
  CFileException oddCause(99);
  ASSERT_TRUE(oddCause.GetErrorMessage(text, sizeof(text)));
  EXPECT_STREQ(text, "An unexpected error occurred while accessing an unnamed file.");

  // The user has been told already: no message.
  CUserException user;
  // The 'x' shows that the call empties the buffer even though it returns FALSE.
  text[0] = 'x';
  EXPECT_FALSE(user.GetErrorMessage(text, sizeof(text)));
  EXPECT_STREQ(text, "");
}

// Written by Capture. The reporter is a plain function pointer, so the text has to leave it
// through a global.
std::string g_reported;
int Capture(LPCSTR text, UINT) {
  g_reported = text;
  return 1;
}

TEST(Exceptions, ReportErrorGoesToTheInstalledReporter) {
  AFX_ERROR_REPORTER old = AfxSetErrorReporter(&Capture);
  CArchiveException bad(CArchiveException::badSchema, "a.dawline");
  bad.ReportError();
  EXPECT_EQ(g_reported, "a.dawline contains an incorrect schema.");
  CUserException user;
  // An exception without a message is still reported, with a fallback text.
  user.ReportError();
  EXPECT_EQ(g_reported, "No error message is available.");
  AfxSetErrorReporter(old);
}

}  // namespace

namespace {

// Counts the handlers that ran, one in each block, hence 2 at the end. The first block also shows
// that a handler for an unrelated class is passed over.
TEST(ExceptionMacros, HandlerEndDeletesTheExceptionOnce) {
  int handled = 0;
  TRY {
    AfxThrowFileException(CFileException::diskFull);
  }
  CATCH(CArchiveException, e) {
    ADD_FAILURE() << "wrong handler";
  }
  AND_CATCH(CFileException, e) {
    EXPECT_EQ(e->m_cause, CFileException::diskFull);
    ++handled;
  }
  END_CATCH

  // A handler that deletes its exception itself is not followed by a second delete.
  TRY {
    AfxThrowUserException();
  }
  CATCH_ALL(e) {
    e->Delete();
    ++handled;
  }
  END_CATCH_ALL
  EXPECT_EQ(handled, 2);
}

// The inner handler catches by the base class, yet the outer one catches CArchiveException: the
// original pointer is thrown on with its type, and the inner cleanup must not delete it.
TEST(ExceptionMacros, ThrowLastPassesTheExceptionOnIntact) {
  CException* outer = nullptr;
  try {
    TRY {
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
    CATCH(CException, e) {
      THROW_LAST();
    }
    END_CATCH
  } catch (CArchiveException* e) {
    outer = e;
    EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
    e->Delete();
  }
  EXPECT_NE(outer, nullptr);

  // Nested handlers each own their own exception.
  TRY {
    TRY {
      AfxThrowNotSupportedException();
    }
    CATCH_ALL(inner) {
      // Leaves the inner handler by a new throw; the outer CATCH must receive this exception and
      // not the inner one.
      AfxThrowResourceException();
    }
    END_CATCH_ALL
  }
  CATCH(CResourceException, e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CResourceException)));
  }
  END_CATCH
}

}  // namespace
