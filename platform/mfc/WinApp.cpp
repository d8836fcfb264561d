/*
 * Holds the application object's state: one process-wide pointer to it, the document manager it
 * forwards to, and the program's stored settings. The profile methods choose their store on each
 * call by m_pszRegistryKey: null means an ini file through ProfileFile, otherwise a registry key
 * opened by GetAppRegistryKey and GetSectionKey for that one call. QueryRegistry and SetRegistry
 * take over the section key and close it, so their callers keep no handle. SetRegistryKey has to
 * run before the first setting is read, or that value comes from the other store.
 */
#include "mfc/WinApp.h"
#include "mfc/ThreadState.h"
#include "mfc/DocTemplate.h"
#include "mfc/Wnd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Set by the constructor and cleared by the destructor, unless a later application object has
// replaced it meanwhile.
CWinApp* g_app = nullptr;

LPCSTR HeapCopy(LPCSTR s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, s, n);
  return p;
}

// Frees before copying, so value must not point into the buffer that field holds. A null value
// just frees and leaves null, which the destructor relies on.
void Replace(LPCSTR& field, LPCSTR value) {
  std::free(const_cast<char*>(field));
  field = HeapCopy(value);
}

// The bytes of a value from a section key; false when the key or the value is absent.
bool QueryRegistry(HKEY key, LPCSTR entry, DWORD& type, std::vector<BYTE>& data) {
  if (!key) return false;
  DWORD size = 0;
  // The first query, without a buffer, reports the type and size; the second fetches the bytes.
  // The size is applied again afterwards, since the second call reports how many bytes it really
  // delivered.
  LONG err = RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size);
  if (err == ERROR_SUCCESS) {
    data.resize(size);
    err = RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size);
    data.resize(size);
  }
  RegCloseKey(key);
  return err == ERROR_SUCCESS;
}

LONG SetRegistry(HKEY key, LPCSTR entry, DWORD type, const void* data, DWORD size) {
  if (!key) return ERROR_FILE_NOT_FOUND;
  LONG err = RegSetValueEx(key, entry, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return err;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_hInstance(::GetModuleHandle(nullptr)),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(HeapCopy(lpszAppName)),
      m_pszExeName(nullptr),
      m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr) {
  g_app = this;
  // CWinThread::Delete must not free this object, since a program usually defines it as a global.
  // The recorded thread id is what AfxGetThread compares to recognise the application's thread.
  m_bAutoDelete = FALSE;
  m_nThreadID = ::GetCurrentThreadId();
}

int CWinApp::Run() {
  // Without a main window nothing could ever end the loop.
  if (m_pMainWnd == nullptr) AfxPostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (m_pDocManager == nullptr) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

// Call it only with a non-null position from GetFirstDocTemplatePosition; m_pDocManager is used
// without a test.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const { return m_pDocManager->GetNextDocTemplate(pos); }

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp::~CWinApp() {
  delete m_pDocManager;
  for (LPCSTR* field : {&m_pszAppName, &m_pszExeName, &m_pszProfileName, &m_pszRegistryKey}) Replace(*field, nullptr);
  if (g_app == this) g_app = nullptr;
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  Replace(m_pszRegistryKey, lpszRegistryKey);
  // The profile name turns from an ini file name into the key below the registry key, so a name
  // set earlier is replaced by the application name.
  Replace(m_pszProfileName, m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  if (key.LoadString(nIDRegistryKey)) SetRegistryKey(key);
}

// Without a profile file set, the application's own ini in the Windows folder.
LPCSTR CWinApp::ProfileFile() {
  // The name is built once and kept: with m_pszExeName EDIT it becomes EDIT.INI, and a later
  // change to m_pszExeName has no effect.
  if (!m_pszProfileName) {
    CString name = m_pszExeName ? m_pszExeName : (m_pszAppName ? m_pszAppName : "");
    name += ".INI";
    m_pszProfileName = HeapCopy(name);
  }
  return m_pszProfileName;
}

HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey) return nullptr;
  HKEY software = nullptr, company = nullptr, app = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_WRITE | KEY_READ, &software) == ERROR_SUCCESS) {
    DWORD disposition;
    if (RegCreateKeyEx(software, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                       nullptr, &company, &disposition) == ERROR_SUCCESS) {
      // RegCreateKeyEx opens a key that exists and creates one that does not, so even reading a
      // setting creates the path. If a step fails, app stays null and the keys opened before it
      // are still closed.
      RegCreateKeyEx(company, m_pszProfileName ? m_pszProfileName : "", 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_WRITE | KEY_READ, nullptr, &app, &disposition);
      RegCloseKey(company);
    }
    RegCloseKey(software);
  }
  return app;
}

HKEY CWinApp::GetSectionKey(LPCSTR lpszSection) {
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  HKEY section = nullptr;
  DWORD disposition;
  RegCreateKeyEx(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &section,
                 &disposition);
  RegCloseKey(app);
  return section;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (!m_pszRegistryKey) return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, ProfileFile());
  DWORD type = 0;
  std::vector<BYTE> data;
  // A value of another type or length counts as absent and yields the default.
  if (!QueryRegistry(GetSectionKey(lpszSection), lpszEntry, type, data) || type != REG_DWORD ||
      data.size() != sizeof(DWORD))
    return static_cast<UINT>(nDefault);
  DWORD value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  if (!m_pszRegistryKey) {
    CString text;
    text.Format("%d", nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, text, ProfileFile());
  }
  DWORD value = static_cast<DWORD>(nValue);
  return SetRegistry(GetSectionKey(lpszSection), lpszEntry, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (!m_pszRegistryKey) {
    // Grown until the value fits: binary settings run to hundreds of letters.
    CString value;
    for (DWORD size = 4096;; size *= 2) {
      LPSTR buf = value.GetBuffer(static_cast<int>(size));
      DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", buf, size,
                                          ProfileFile());
      value.ReleaseBuffer(static_cast<int>(n));
      // A result of size - 1 means the text may have been cut, so the buffer doubles: a value of
      // 5000 letters fills 4095 of the first 4096 bytes, then fits in 8192. Without an entry name
      // the call yields a list of names, which is returned after one round.
      if (n != size - 1 || !lpszEntry) return value;
    }
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!QueryRegistry(GetSectionKey(lpszSection), lpszEntry, type, data) || type != REG_SZ)
    return CString(lpszDefault);
  // Registry strings may be stored with or without their terminating null, so the text ends at the
  // first null or at the end of the data.
  size_t len = 0;
  while (len < data.size() && data[len]) ++len;
  return CString(reinterpret_cast<LPCSTR>(data.data()), static_cast<int>(len));
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!m_pszRegistryKey) return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, ProfileFile());
  if (!lpszEntry) {
    HKEY app = GetAppRegistryKey();
    if (!app) return FALSE;
    // RegDeleteKey removes the section with its values but fails if it has subkeys.
    LONG err = RegDeleteKey(app, lpszSection);
    RegCloseKey(app);
    return err == ERROR_SUCCESS;
  }
  HKEY section = GetSectionKey(lpszSection);
  if (!lpszValue) {
    if (!section) return FALSE;
    LONG err = RegDeleteValue(section, lpszEntry);
    RegCloseKey(section);
    return err == ERROR_SUCCESS;
  }
  return SetRegistry(section, lpszEntry, REG_SZ, lpszValue, static_cast<DWORD>(std::strlen(lpszValue) + 1)) ==
         ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = nullptr;
  *pBytes = 0;
  if (!m_pszRegistryKey) {
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    UINT n = static_cast<UINT>(text.GetLength()) / 2;  // an odd last letter carries no byte
    // In an ini file an empty value cannot be told from a missing one, so both give FALSE. In the
    // registry an empty value succeeds with *pBytes 0 and a one-byte buffer that the caller still
    // deletes.
    if (n == 0) return FALSE;
    LPCSTR p = text;
    *ppData = new BYTE[n];
    // Reverses the encoding in WriteProfileBinary: for the letters KD, 'D' gives 3 << 4 and 'K'
    // gives 10, together 0x3A.
    for (UINT i = 0; i < n; ++i)
      (*ppData)[i] = static_cast<BYTE>(((p[2 * i + 1] - 'A') << 4) + (p[2 * i] - 'A'));
    *pBytes = n;
    return TRUE;
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!QueryRegistry(GetSectionKey(lpszSection), lpszEntry, type, data) || type != REG_BINARY) return FALSE;
  *ppData = new BYTE[data.size() ? data.size() : 1];
  if (!data.empty()) std::memcpy(*ppData, data.data(), data.size());
  *pBytes = static_cast<UINT>(data.size());
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (!m_pszRegistryKey) {
    std::string text(static_cast<size_t>(nBytes) * 2, '\0');
    for (UINT i = 0; i < nBytes; ++i) {
      text[2 * i] = static_cast<char>((pData[i] & 0x0F) + 'A');
      text[2 * i + 1] = static_cast<char>(((pData[i] >> 4) & 0x0F) + 'A');
    }
    return WriteProfileString(lpszSection, lpszEntry, text.c_str());
  }
  return SetRegistry(GetSectionKey(lpszSection), lpszEntry, REG_BINARY, pData, nBytes) == ERROR_SUCCESS;
}

CWinApp* AfxGetApp() { return g_app; }

LPCSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }
