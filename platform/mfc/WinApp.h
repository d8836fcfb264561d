#pragma once
// CWinApp: for now its profile part. Settings go to the ini file m_pszProfileName, or, once
// SetRegistryKey has been called, to HKEY_CURRENT_USER\Software\<key>\<profile name>\<section>.
// As the process's main thread it runs InitInstance, the message loop and ExitInstance.
#include "win32/Windows.h"
#include "mfc/String.h"
#include "mfc/WinThread.h"
#include "mfc/Collections.h"

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
public:
  explicit CWinApp(LPCSTR lpszAppName = NULL);
  ~CWinApp() override;
  BOOL InitInstance() override { return TRUE; }
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  // Documents: the manager is made with the first template.
  void AddDocTemplate(class CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  class CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual class CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();
  void OnFileNew();
  void OnAppExit();
  class CDocManager* m_pDocManager = nullptr;
  HINSTANCE m_hInstance;
  LPSTR m_lpCmdLine;
  int m_nCmdShow;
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
