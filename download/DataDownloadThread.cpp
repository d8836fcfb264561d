/*
 * Runs a dialog on a thread of its own and supplies the form for data paths and storage options.
 * The starter creates the thread suspended, hands it the dialog and an event, then resumes it;
 * InitInstance makes the window and signals the event, and ExitInstance destroys a window that is
 * still open. The path form copies its members into the controls on opening and back on OK. The
 * release hook, the main window handle and the paths are shared by the whole process.
 */
#include "download/DataDownloadThread.h"

#include <chrono>
#include <cstdlib>

#include "app/CaptionSkins.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

void (*g_releaseHook)(void*, int) = nullptr;
HWND g_mainWindow = nullptr;

// The lowest buttons end at 101 + 14 = 115 of the template's 121 units, so another row needs a
// taller dialog. std::size below picks up the new count by itself.
const DialogItem kPathItems[] = {
    {WC_STATIC, -1, 7, 9, 40, 9, SS_LEFT, "当日数据："},
    {WC_EDIT, IDC_PATH_CURRENT_DAY, 50, 7, 160, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_PATH_BROWSE_CURRENT, 214, 6, 36, 14, WS_TABSTOP, "选择"},
    {WC_STATIC, -1, 7, 28, 40, 9, SS_LEFT, "盘后数据："},
    {WC_EDIT, IDC_PATH_AFTER_CLOSE, 50, 26, 160, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_PATH_BROWSE_AFTER, 214, 25, 36, 14, WS_TABSTOP, "选择"},
    {WC_BUTTON, IDC_PATH_FORWARD, 7, 46, 200, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "同时将数据转发到另一台服务器"},
    {WC_BUTTON, IDC_PATH_NO_FILL_IN, 7, 59, 200, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "不补充当日数据"},
    {WC_BUTTON, IDC_PATH_SUN_LINUX, 7, 72, 200, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "转换到 SUN-Linux 数据结构"},
    {WC_BUTTON, IDC_PATH_BIG_TREND, 7, 85, 200, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "历史分时数据使用大结构"},
    {WC_BUTTON, IDOK, 144, 101, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 200, 101, 50, 14, WS_TABSTOP, "取消"},
};

// Returns the id so that the constructor can register the template while forming the base class's
// argument. The lookup keeps a second dialog from registering it again.
UINT RegisterPathTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATA_DOWN_PATH))) {
    static const DialogTemplate templates[] = {
        {IDD_DATA_DOWN_PATH, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 257, 121,
         "数据路径", kPathItems, (int)std::size(kPathItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_DATA_DOWN_PATH;
}

}  // namespace

void CMemBlock::SetReleaseHook(void (*hook)(void*, int)) { g_releaseHook = hook; }

// Clearing pointer and size makes a repeated call, or the destructor after it, do nothing. The
// hook is looked up at release time, so it must suit blocks allocated before it was installed.
void CMemBlock::Free() {
  if (m_pData) {
    if (g_releaseHook)
      g_releaseHook(m_pData, 0);
    else
      free(m_pData);
  }
  m_pData = nullptr;
  m_nSize = 0;
}

DownloadPaths& GetDownloadPaths() {
  static DownloadPaths paths;
  return paths;
}

// The handle is tested on each call, so a main window that has since been destroyed gives null.
CWnd* GetDownloadMainWindow() { return g_mainWindow && ::IsWindow(g_mainWindow) ? CWnd::FromHandle(g_mainWindow) : nullptr; }

IMPLEMENT_DYNCREATE(CDataDownloadThread, CWinThread)

BOOL CDataDownloadThread::InitInstance() {
  // Each thread takes its own dialog, so two quick starts each get theirs.
  CTevBaseDialog* dialog = m_pDialog;
  m_pDialog = nullptr;
  const HANDLE started = m_hStarted;
  m_hStarted = nullptr;
  BOOL made = dialog && dialog->CreateModeless(nullptr);
  if (made) {
    dialog->m_ppOwnerSlot = reinterpret_cast<CTevBaseDialog**>(&m_pMainWnd);
    m_pMainWnd = dialog;
  } else {
    delete dialog;
  }
  // Signalled after failure too, otherwise the starter would sit out its full time limit.
  if (started) ::SetEvent(started);
  return made;
}

int CDataDownloadThread::ExitInstance() {
  // A dialog still open when the thread is told to end goes with it.
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->DestroyWindow();
  return CWinThread::ExitInstance();
}

CWinThread* StartDataDownloadThread(CTevBaseDialog* dialog) {
  if (!dialog) return nullptr;
  // Read before the new thread exists, because AfxGetMainWnd answers for the calling thread. A
  // stored handle is replaced only once its window is gone.
  if (!g_mainWindow || !::IsWindow(g_mainWindow))
    if (CWnd* main = AfxGetMainWnd()) g_mainWindow = main->m_hWnd;
  // Suspended, so that m_pDialog and m_hStarted are filled in before InitInstance reads them.
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CDataDownloadThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
  auto* download = dynamic_cast<CDataDownloadThread*>(thread);
  if (!download) {
    delete dialog;
    return nullptr;
  }
  download->m_pDialog = dialog;
  const HANDLE started = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  download->m_hStarted = started;
  download->ResumeThread();
  // Bounded: a thread that never reports leaves its starter usable all the same.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits in 5 ms slices; PeekMessage between them delivers messages sent from other threads,
  // while PM_NOREMOVE leaves posted ones queued. Without it, a send from the new thread to a
  // window here would block both.
  while (started && ::WaitForSingleObject(started, 5) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < until) {
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  if (started) ::CloseHandle(started);
  // Non-null means the thread was started, not that the dialog's window was made.
  return thread;
}

IMPLEMENT_DYNAMIC(CDataDownPath, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDataDownPath, CTevBaseDialog)
  ON_BN_CLICKED(IDC_PATH_BROWSE_CURRENT, OnBrowseCurrentDay)
  ON_BN_CLICKED(IDC_PATH_BROWSE_AFTER, OnBrowseAfterClose)
END_MESSAGE_MAP()

CDataDownPath::CDataDownPath(CWnd* parent) : CTevBaseDialog(RegisterPathTemplate(), parent) {}

BOOL CDataDownPath::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_PATH_CURRENT_DAY, m_strCurrentDay);
  SetDlgItemText(IDC_PATH_AFTER_CLOSE, m_strAfterClose);
  // Forwarding starts unticked whatever m_nForward holds; the other three options show their
  // members.
  CheckDlgButton(IDC_PATH_FORWARD, BST_UNCHECKED);
  CheckDlgButton(IDC_PATH_NO_FILL_IN, m_nNoFillIn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PATH_SUN_LINUX, m_nSunLinux ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PATH_BIG_TREND, m_nBigTrend ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// The controls are read before the base call closes the dialog. Cancel leaves the members as they
// were, and paths are taken as typed.
void CDataDownPath::OnOK() {
  GetDlgItemText(IDC_PATH_CURRENT_DAY, m_strCurrentDay);
  GetDlgItemText(IDC_PATH_AFTER_CLOSE, m_strAfterClose);
  m_nForward = IsDlgButtonChecked(IDC_PATH_FORWARD) ? 1 : 0;
  m_nNoFillIn = IsDlgButtonChecked(IDC_PATH_NO_FILL_IN) ? 1 : 0;
  m_nSunLinux = IsDlgButtonChecked(IDC_PATH_SUN_LINUX) ? 1 : 0;
  m_nBigTrend = IsDlgButtonChecked(IDC_PATH_BIG_TREND) ? 1 : 0;
  CTevBaseDialog::OnOK();
}

CString CDataDownPath::ChooseFolder() { return BrowseForFolder("请选择目录。", 0); }

void CDataDownPath::OnBrowseCurrentDay() {
  const CString folder = ChooseFolder();
  // An empty result keeps the typed path; a chosen one reaches the member only through OK.
  if (!folder.IsEmpty()) SetDlgItemText(IDC_PATH_CURRENT_DAY, folder);
}

void CDataDownPath::OnBrowseAfterClose() {
  const CString folder = ChooseFolder();
  if (!folder.IsEmpty()) SetDlgItemText(IDC_PATH_AFTER_CLOSE, folder);
}
