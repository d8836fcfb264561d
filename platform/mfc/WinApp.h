#pragma once
// CWinApp: for now its profile part. Settings go to the ini file m_pszProfileName, or, once
// SetRegistryKey has been called, to HKEY_CURRENT_USER\Software\<key>\<profile name>\<section>.
// The window and message-loop part joins later, when CWinThread becomes the base.
#include "win32/Windows.h"
#include "mfc/String.h"

class CWinApp {
public:
  explicit CWinApp(LPCSTR lpszAppName = NULL);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Heap copies made with malloc: the program may free one and put its own _strdup copy in
  // its place (the profile file is set that way); the destructor frees what is there.
  LPCSTR m_pszAppName;
  LPCSTR m_pszExeName;
  LPCSTR m_pszProfileName;
  LPCSTR m_pszRegistryKey;

  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);

  virtual UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  virtual BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  virtual CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = NULL);
  // A null entry deletes the section, a null value the entry.
  virtual BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  // *ppData is allocated with new[]; the caller deletes it. In an ini file each byte is two
  // letters, 'A' + low nibble then 'A' + high nibble.
  virtual BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  virtual BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);

  // Registry mode: the open application key and a section key below it (created when missing),
  // or NULL. The caller closes them.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCSTR lpszSection);

private:
  LPCSTR ProfileFile();
};

CWinApp* AfxGetApp();
LPCSTR AfxGetAppName();
