#pragma once
// The application's list of recently used files, as menus show it: entry i's display name is the
// file name shortened against the current folder.
#include "mfc/Collections.h"
#include "mfc/String.h"

class CRecentFileList {
public:
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return m_nSize; }
  CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
  virtual void Add(LPCSTR lpszPathName);
  virtual void Remove(int nIndex);
  // False for an empty entry. A file in lpszCurDir shows without its folder; with bAtLeastName the
  // file name is kept even when it is longer than the display length.
  virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                              BOOL bAtLeastName = TRUE) const;

  UINT m_nStart;
  CString m_strSectionName;
  CString m_strEntryFormat;
  int m_nMaxDisplayLength;

protected:
  int m_nSize;
  CStringArray m_arrNames;
};

// The application's list, null until the application makes one.
CRecentFileList* AfxGetRecentFileList();
void AfxSetRecentFileList(CRecentFileList* pList);
