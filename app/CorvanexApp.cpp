#include "app/CorvanexApp.h"

#include <ctime>

#include "app/CorvanexDoc.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/LinkedUnits.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/DamagedFiles.h"
#include "foundation/RunLog.h"
#include "mfc/DocTemplate.h"
#include "mfc/File.h"
#include "uikit/VerInfoDlg.h"

int g_nNewsExpressInfoOpen = 0;

namespace {

constexpr int kAgreementLimit = 10000;
constexpr char kUntitledMarker[] = "<title/>";
constexpr char kAgreedMarker[] = "<Agreed at:";

int ShowAgreementByMessageBox(LPCSTR title, LPCSTR body, BOOL viewOnly) {
  CString text = CString(title) + "\r\n\r\n" + body;
  if (viewOnly) {
    ::MessageBox(nullptr, text, "和约", MB_OK);
    return 1;
  }
  return ::MessageBox(nullptr, text, "和约", MB_OKCANCEL) == IDOK ? 1 : 0;
}

const PageTemplateEntry kPageTemplates[] = {
    {26043, "CChildFrame", "CQvSplitViewBase"},   {28497, "CChildFrameSplit", "CViewNewSplit"},
    {-1, "CChildFrame", "CViewQuote"},            {29856, "CChildFrame", "CViewMulti"},
    {26201, "CChildFrame", "CViewReport"},        {30121, "CChildFrame", "CQvHtmlView"},
    {28491, "CChildFrame", "CViewInfo"},          {28691, "CChildFrame", "CViewInfo"},
    {26040, "CChildFrame", "CViewSpecial"},       {26023, "CChildFrame", "CViewDetail"},
    {26024, "CChildFrame", "CViewReportAnalysis"}, {26025, "CChildFrame", "CViewFinanceAnalysis"},
    {26041, "CChildFrame", "CViewSearch"},        {28791, "CChildFrame", "CFLHomeView"},
    {28496, "CChildFrame", "CInfoTreeDisp"},      {30649, "CChildFrame", "CQvGraphicFinanceView"},
    {29899, "CChildFrame", "CViewCompare"},
};

}  // namespace

int (*g_pfnShowAgreementDialog)(LPCSTR, LPCSTR, BOOL) = ShowAgreementByMessageBox;

namespace {

void RunVersionDialog(UINT templateId, CWnd* owner) {
  CVerInfoDlg dialog(templateId, owner);
  dialog.DoModal();
}

}  // namespace

void (*g_pfnRunAboutDialog)(UINT, CWnd*) = RunVersionDialog;

UINT GetAboutDialogTemplate() {
  return ::GetFileAttributes(GetSpecialPath(4) + "about.bmp") != INVALID_FILE_ATTRIBUTES ? IDD_VERINFO_SPLASH
                                                                                      : IDD_VERINFO_ABOUT;
}
namespace {

// The data folder's lock, held while a start runs on the folder: a second start on the same folder
// finds it taken and ends before it writes anything (ending the running one would cut off the
// pages, settings and files it is writing). The system drops the lock when the process ends,
// however it ends. (The process table names executables by their real path, which the module name
// set for the data tree is not, so a look at the running processes never matches.)
constexpr char kInstanceLockName[] = "Merowlind.lock";
HANDLE g_instanceLock = INVALID_HANDLE_VALUE;
CString g_instanceLockPath;
BOOL g_otherInstanceFound = FALSE;
BOOL g_folderUnwritable = FALSE;  // the lock file could not be made: nothing can be written
BOOL g_exitSaveFailed = FALSE;    // a settings file of the close was not written

void ReleaseInstanceLock() {
  if (g_instanceLock == INVALID_HANDLE_VALUE) return;
  ::CloseHandle(g_instanceLock);
  g_instanceLock = INVALID_HANDLE_VALUE;
  g_instanceLockPath.Empty();
}

BOOL OtherInstanceRuns(DWORD) {
  const CString path = GetProgramDir() + kInstanceLockName;
  if (g_instanceLock != INVALID_HANDLE_VALUE) {
    // Taken by an earlier start of this process on the same folder: ours.
    if (path.CompareNoCase(g_instanceLockPath) == 0) return FALSE;
    ReleaseInstanceLock();
  }
  HANDLE file = ::CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A folder that cannot hold the lock file (read only) cannot be written by any start either.
  if (file == INVALID_HANDLE_VALUE) {
    g_folderUnwritable = TRUE;
    return FALSE;
  }
  if (!::LockFile(file, 0, 0, 1, 0)) {
    const BOOL held = ::GetLastError() == ERROR_LOCK_VIOLATION;
    ::CloseHandle(file);
    return held;
  }
  g_instanceLock = file;
  g_instanceLockPath = path;
  return FALSE;
}

}  // namespace

BOOL (*g_pfnOtherInstanceRuns)(DWORD) = OtherInstanceRuns;
const char g_szAlreadyRunning[] = "系统已经在运行，请先关闭正在运行的程序。";
void (*g_pfnTellAlreadyRunning)() = [] { ::MessageBox(nullptr, g_szAlreadyRunning, "提示", MB_OK | MB_ICONINFORMATION); };

const char g_szFolderUnwritable[] = "数据文件夹不能写入（只读或磁盘已满），本次运行中的更改不会保存。";
void (*g_pfnTellFolderUnwritable)() = [] { ::MessageBox(nullptr, g_szFolderUnwritable, "提示", MB_OK | MB_ICONWARNING); };

const char g_szExitSaveFailed[] = "退出时部分设置未能保存（磁盘已满或只读），原有设置文件保持不变。";
void (*g_pfnTellExitSaveFailed)() = [] { ::MessageBox(nullptr, g_szExitSaveFailed, "提示", MB_OK | MB_ICONWARNING); };

void TellExitSaveFailed() {
  if (g_exitSaveFailed) return;
  g_exitSaveFailed = TRUE;
  WriteRunLog("退出时设置文件写入失败");
  // A folder said to be unwritable at the start is not said again at the close.
  if (!g_folderUnwritable) g_pfnTellExitSaveFailed();
}

namespace {
BOOL g_startChecked = FALSE;  // set by the start-up routine, taken by the next InitInstance
}

void NoteStartChecked() { g_startChecked = TRUE; }

BOOL StartEndsForOtherInstance() {
  // Damaged files found before the main window shows are said once it does (InitInstance).
  HoldDamagedFileWords(TRUE);
  g_otherInstanceFound = g_pfnOtherInstanceRuns(0);
  // Said once a run: the start goes on with what the folder holds.
  static BOOL told = FALSE;
  if (g_folderUnwritable && !told) {
    told = TRUE;
    g_pfnTellFolderUnwritable();
  }
  // The running one keeps its data: this start ends instead of ending it.
  if (g_otherInstanceFound) {
    g_pfnTellAlreadyRunning();
    return TRUE;
  }
  // The folder is ours now: what an earlier process killed in mid-write left beside its files goes.
  const int stale = RemoveStaleWholeFileTemps(GetProgramDir(), 3);
  if (stale > 0) {
    CString text;
    text.Format("removed %d unfinished file(s) of an interrupted write", stale);
    WriteRunLog(text);
  }
  SetAsideDamagedSettings();
  return FALSE;
}

BEGIN_MESSAGE_MAP(CCorvanexApp, CQvControlApp)
  ON_COMMAND(ID_APP_AGREEMENT, OnAppAgreement)
  ON_UPDATE_COMMAND_UI(ID_APP_AGREEMENT, OnUpdateAppAgreement)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW_FRAME, OnFileNewFrame)
  ON_UPDATE_COMMAND_UI(ID_FILE_NEW_FRAME, OnUpdateFileNewFrame)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
END_MESSAGE_MAP()

// Without page templates there is nothing to open: the entries say so by being grayed.
void CCorvanexApp::OnUpdateFileNewFrame(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pQuoteTemplate != nullptr); }
// The agreement shows only the text the user agreed to; without one there is nothing to show.
void CCorvanexApp::OnUpdateAppAgreement(CCmdUI* pCmdUI) { pCmdUI->Enable(HasAgreedAgreement()); }
void CCorvanexApp::OnUpdateFileOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(GetFirstDocTemplatePosition() != nullptr); }

CCorvanexApp::CCorvanexApp() = default;

CCommSiteSettings* GetAppCommSettings() { return dynamic_cast<CCorvanexApp*>(AfxGetApp()); }

CString CCorvanexApp::FileName() {
  static const CString path = GetSpecialPath(4) + "Communication.ini";
  return path;
}

BOOL CCorvanexApp::OnIdle(LONG lCount) { return CQvControlApp::OnIdle(lCount) ? 1 : 0; }

const PageTemplateEntry* GetPageTemplateTable(int* count) {
  *count = (int)(sizeof kPageTemplates / sizeof kPageTemplates[0]);
  return kPageTemplates;
}

int RegisterPageTemplates(CQvControlApp* app, CDocTemplate** quoteTemplate) {
  if (GetPageTemplateLink().registerPageTemplates) return GetPageTemplateLink().registerPageTemplates(app, quoteTemplate);
  int made = 0;
  for (const PageTemplateEntry& entry : kPageTemplates) {
    // Page frames and views are found by class name; a page kind whose classes are not in the
    // program gets no template.
    auto find = GetPageTemplateLink().findClass ? GetPageTemplateLink().findClass : &CRuntimeClass::FromName;
    CRuntimeClass* frame = find(entry.frameClass);
    CRuntimeClass* view = find(entry.viewClass);
    if (!frame || !view) continue;
    auto* tmpl = new CMultiDocTemplate(129, RUNTIME_CLASS(CCorvanexDoc), frame, view);
    if (entry.id == -1 && quoteTemplate) *quoteTemplate = tmpl;
    app->AddDocTemplate(tmpl);
    if (GetPageTemplateLink().registerPageTemplate) GetPageTemplateLink().registerPageTemplate(entry.id, tmpl);
    ++made;
  }
  return made;
}

BOOL CCorvanexApp::InitInstance() {
  m_bAgreementPassed = 0;
  OnAppAgreement();
  if (!m_bAgreementPassed) exit(0);
  const BOOL checked = g_startChecked;
  g_startChecked = FALSE;
  if (!checked && StartEndsForOtherInstance()) return FALSE;
  GetProgramDir();
  if (!CQvControlApp::InitInstance()) return FALSE;
  RegisterQuoteControl();
  g_nNewsExpressInfoOpen = (int)GetProfileInt("UserData", "NewsExpressInfoOpen", 0);
  CQvCommandLineInfo first;
  try {
    first.ParseCommandLine(m_lpCmdLine);
  } catch (...) {
  }
  PageTabLink& link = GetPageTabLink();
  if (link.suspendTabRefresh) link.suspendTabRefresh();
  struct Resume {
    ~Resume() {
      if (GetPageTabLink().resumeTabRefresh) GetPageTabLink().resumeTabRefresh();
    }
  } resume;

  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    return FALSE;
  }
  m_pMainWnd = frame;
  RegisterPageTemplates(this, &m_pQuoteTemplate);
  // Maximised before the first page opens, so the page is laid out once, at its final size; the
  // window is painted only once the page is there.
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  CQvCommandLineInfo second;
  second.ParseCommandLine(m_lpCmdLine);
  if (!ProcessShellCommand(second)) return FALSE;
  if (GetOpenPageLink().restoreOpenPages) GetOpenPageLink().restoreOpenPages();
  frame->UpdateWindow();
  HoldDamagedFileWords(FALSE);
  CString caption;
  frame->GetWindowText(caption);
  RegisterClientWindow(caption);
  ShowTipAtStartup();
  return TRUE;
}

int CCorvanexApp::ExitInstance() {
  // A start that found another one running ends with 1 and saves nothing over the running one's
  // settings.
  if (g_otherInstanceFound) return 1;
  int code = CQvControlApp::ExitInstance();
  ReleaseInstanceLock();
  if (g_exitSaveFailed) code = EXIT_SAVE_FAILED;
  g_exitSaveFailed = FALSE;  // a later start in this process begins anew
  return code;
}

// ---- the user agreement

BOOL RunAgreementStep(BOOL alreadyPassed) {
  const CString path = GetSpecialPath(4) + "Agreement.txt";
  CFile file;
  if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone)) return TRUE;
  char buffer[kAgreementLimit + 1] = {};
  UINT read = 0;
  try {
    read = file.Read(buffer, kAgreementLimit);
  } catch (CException* e) {
    e->Delete();
    return TRUE;
  }
  // Only the first part of a larger file is the agreement; its rest must stay as it is.
  const BOOL whole = file.GetLength() <= (ULONGLONG)read;
  CString text(buffer);
  if (!alreadyPassed) {
    const int at = text.Find(kUntitledMarker);
    if (at <= 0) return TRUE;
    const CString title = text.Left(at);
    const CString body = text.Mid(at + (int)strlen(kUntitledMarker) + 2);
    if (g_pfnShowAgreementDialog(title, body, FALSE) != 1) return FALSE;
    text.Replace(kUntitledMarker, CTime::GetCurrentTime().Format("<Agreed at:%Y-%m-%d %H:%M:%S>"));
    try {
      if (whole) {
        file.SeekToBegin();
        file.Write((LPCSTR)text, text.GetLength());
      } else {
        WriteRunLog("Agreement.txt: 文件超过10000字节,同意标记未写入");
      }
    } catch (CException* e) {
      e->Delete();
    }
    return TRUE;
  }
  CString title, body;
  if (SplitAgreedText(text, &title, &body)) g_pfnShowAgreementDialog(title, body, TRUE);
  return TRUE;
}

BOOL SplitAgreedText(const CString& text, CString* title, CString* body) {
  const int n = text.Find(kAgreedMarker);
  const int m = text.Find('>');
  if (n <= 0 || n >= m) return FALSE;
  if (title) *title = text.Left(n);
  if (body) *body = text.Mid(m + 3);
  return TRUE;
}

BOOL HasAgreedAgreement() {
  CFile file;
  if (!file.Open(GetSpecialPath(4) + "Agreement.txt", CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  char buffer[kAgreementLimit + 1] = {};
  try {
    file.Read(buffer, kAgreementLimit);
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return SplitAgreedText(CString(buffer), nullptr, nullptr);
}

void CCorvanexApp::OnAppAgreement() {
  if (RunAgreementStep(m_bAgreementPassed)) m_bAgreementPassed = 1;
}

void CCorvanexApp::OnAppAbout() { g_pfnRunAboutDialog(GetAboutDialogTemplate(), m_pMainWnd); }

void CCorvanexApp::OnFileNewFrame() {
  if (!m_pQuoteTemplate) return;
  CDocument* doc = m_pQuoteTemplate->CreateNewDocument();
  if (doc) {
    CFrameWnd* frame = m_pQuoteTemplate->CreateNewFrame(doc, nullptr);
    if (!frame) {
      delete doc;
    } else {
      m_pQuoteTemplate->SetDefaultTitle(doc);
      if (doc->OnNewDocument()) {
        m_pQuoteTemplate->InitialUpdateFrame(frame, doc, TRUE);
        // Without a stock the new quote window would stay empty.
        if (GetOpenPageLink().showCurrentStock) GetOpenPageLink().showCurrentStock(frame);
        return;
      }
      frame->DestroyWindow();
    }
  }
  AfxMessageBox("建立空文档失败。");
}

// ---- registry

HKEY OpenMachineProductKey(LPCSTR company, LPCSTR product) {
  HKEY software = nullptr, companyKey = nullptr, productKey = nullptr;
  const REGSAM rights = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software", 0, rights, &software) != ERROR_SUCCESS) return nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(software, company, 0, nullptr, 0, rights, nullptr, &companyKey, &disposition) ==
      ERROR_SUCCESS) {
    RegCreateKeyEx(companyKey, product, 0, nullptr, 0, rights, nullptr, &productKey, &disposition);
    RegCloseKey(companyKey);
  }
  RegCloseKey(software);
  return productKey;
}

HKEY CreateMachineProductSubKey(LPCSTR company, LPCSTR product, LPCSTR subKey) {
  HKEY productKey = OpenMachineProductKey(company, product);
  if (!productKey) return nullptr;
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyEx(productKey, subKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                 &disposition);
  RegCloseKey(productKey);
  return key;
}

BOOL WriteMachineProductValue(LPCSTR company, LPCSTR product, LPCSTR subKey, LPCSTR valueName, LPCSTR text) {
  if (!valueName) {
    HKEY productKey = OpenMachineProductKey(company, product);
    if (!productKey) return FALSE;
    const LONG result = RegDeleteKey(productKey, subKey);
    RegCloseKey(productKey);
    return result == ERROR_SUCCESS;
  }
  HKEY key = CreateMachineProductSubKey(company, product, subKey);
  if (!key) return FALSE;
  const LONG result = text ? RegSetValueEx(key, valueName, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1)
                           : RegDeleteValue(key, valueName);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void RegisterQuoteControl() {
  char path[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, path, MAX_PATH);
  WriteMachineProductValue("Dravolt", "QvCorvanex", "FilePath", "FileFullPath", path);
  const CString control = GetProgramDir() + "REVarezov.ocx";
  if (::GetFileAttributes(control) == INVALID_FILE_ATTRIBUTES) return;
  if (HMODULE module = ::LoadLibrary(control)) {
    if (auto registerServer = (LONG (*)())::GetProcAddress(module, "DllRegisterServer")) registerServer();
    ::FreeLibrary(module);
  }
}

int SendToLinkedDataWindow(CWnd* target, int command, CStockInfo* stock, int, int, LPCSTR) {
  CLinkedUnitsView* view = dynamic_cast<CLinkedUnitsView*>(target);
  if (!view || !stock) return 0;
  return view->LinkUnitsToStock(command, stock, 1);
}

BOOL RegisterClientWindow(LPCSTR caption) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin\\", 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    // Companion programs look under this older name when the product key is not there.
    HKEY zarnet = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zarnet\\", 0, KEY_WRITE | KEY_CREATE_SUB_KEY, &zarnet) !=
        ERROR_SUCCESS)
      return FALSE;
    DWORD disposition = 0;
    const LONG made = RegCreateKeyEx(zarnet, "Brenvick", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition);
    RegCloseKey(zarnet);
    if (made != ERROR_SUCCESS) return FALSE;
  }
  auto write = [key](LPCSTR name, LPCSTR text) {
    CString value(text);
    if (value.GetLength() > 259) value = value.Left(259);
    RegSetValueEx(key, name, 0, REG_SZ, (const BYTE*)(LPCSTR)value, value.GetLength() + 1);
  };
  CString handle;
  CWnd* main = AfxGetMainWnd();
  handle.Format("%d", (int)(INT_PTR)(main ? AfxHwndOf(main) : nullptr));
  char path[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, path, MAX_PATH);
  write("Handle", handle);
  write("Name", path);
  BOOL result = FALSE;
  if (caption && *caption) {
    write("Title", caption);
    result = TRUE;
  }
  RegCloseKey(key);
  return result;
}
