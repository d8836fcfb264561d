#pragma once
// CFileFind: a folder search in the class library's form. FindNextFile returns FALSE when the
// entry it just moved to is the last one, so the usual loop is
//   BOOL more = f.FindFile("dir\\*.*"); while (more) { more = f.FindNextFile(); ... }
#include "win32/Windows.h"
#include "mfc/Object.h"
#include "mfc/String.h"
#include "mfc/Time.h"

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)

public:
  CFileFind();
  ~CFileFind() override;

  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetRoot() const;

  virtual BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetLastWriteTime(CTime& refTime) const;
  virtual BOOL GetLastAccessTime(CTime& refTime) const;
  virtual BOOL GetCreationTime(CTime& refTime) const;

  virtual BOOL MatchesMask(DWORD dwMask) const;
  virtual BOOL IsDots() const;
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsCompressed() const { return FALSE; }

protected:
  virtual void CloseContext();

  WIN32_FIND_DATA* m_pFoundInfo;
  WIN32_FIND_DATA* m_pNextInfo;
  HANDLE m_hContext;
  CString m_strRoot;
  char m_chDirSeparator;
};
