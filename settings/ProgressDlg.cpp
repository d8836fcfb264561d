/*
 * Runs the waiting window of a long job. The dialog's template is built in code, workers push
 * status text and fractions in, and the stop button ends in OnCancel, which acts by the mode.
 * However the window goes, OnPostNcDestroy clears the creator's pointer. CProgressWindow relies on
 * that: it lends the dialog the address of its own m_dialog and tests that pointer before it
 * forwards a call.
 */
#include "settings/ProgressDlg.h"

#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

const platform::DialogItem kProgressItems[] = {
    {WC_STATIC, IDC_PROGRESS_STATUS, 7, 7, 206, 10, SS_LEFT, ""},
    {PROGRESS_CLASS, IDC_PROGRESS_BAR, 7, 20, 206, 12, WS_BORDER, ""},
    {WC_BUTTON, IDC_PROGRESS_DETAILS, 7, 38, 60, 14, WS_TABSTOP, "详细信息(&M)"},
    {WC_BUTTON, IDCANCEL, 163, 38, 50, 14, WS_TABSTOP, "停止(&S)"},
    {WC_EDIT, IDC_PROGRESS_LOG, 7, 58, 206, 70, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, ""},
};

void RegisterProgressTemplate() {
  // The lookup keeps a second window from registering the template again; the array is static so
  // that it outlives this call.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_PROGRESS))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_PROGRESS, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 220, 134, "请等待...",
       kProgressItems, (int)std::size(kProgressItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

}  // namespace

CProgressDlg::CProgressDlg(int value, CProgressDlg** ownerSlot, CWnd* parent, BOOL details)
    : m_nValue(value), m_bDetails(details), m_ppSlot(ownerSlot), m_pParent(parent) {
  // The base's self-deleting end runs through its own slot; the creator's is cleared with it.
  m_pSelf = this;
  m_ppOwnerSlot = &m_pSelf;
}

// The template has to be registered before Create looks it up by id. A null parent falls back to
// the one given to the constructor.
BOOL CProgressDlg::CreateModeless(CWnd* parent) {
  RegisterProgressTemplate();
  return Create(IDD_PROGRESS, parent ? parent : m_pParent);
}

BOOL CProgressDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_bar.SubclassDlgItem(IDC_PROGRESS_BAR, this);
  if (CWnd* details = GetDlgItem(IDC_PROGRESS_DETAILS)) details->ShowWindow(m_bDetails ? SW_SHOW : SW_HIDE);
  // The template's caption is replaced, and a SetStopAllowed made before the window existed takes
  // effect here.
  if (CWnd* stop = GetDlgItem(IDCANCEL)) {
    stop->SetWindowText("关闭");
    stop->ShowWindow(m_bStopAllowed ? SW_SHOW : SW_HIDE);
  }
  // The log stays folded away until asked for: the window ends 10 pixels below the buttons.
  CRect window, button;
  GetWindowRect(&window);
  if (CWnd* details = GetDlgItem(IDC_PROGRESS_DETAILS)) {
    details->GetWindowRect(&button);
    // Both rectangles are in screen coordinates, so the height is a difference: a window top of
    // 100 and a button bottom of 190 give 190 + 10 - 100 = 100.
    SetWindowPos(nullptr, 0, 0, window.Width(), button.bottom + 10 - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

void CProgressDlg::SetPos(float fraction) {
  if (::IsWindow(m_bar.m_hWnd)) m_bar.SetPos(fraction);
}

// The text is kept in m_strStatus even without a window. With one, it replaces the status line and
// is also appended to the log, folded away or not.
void CProgressDlg::SetStatusText(LPCSTR text) {
  m_strStatus = text ? text : "";
  if (!::IsWindow(m_hWnd)) return;
  SetDlgItemText(IDC_PROGRESS_STATUS, m_strStatus);
  CWnd* log = GetDlgItem(IDC_PROGRESS_LOG);
  if (!log) return;
  CString all;
  log->GetWindowText(all);
  all += m_strStatus + "\r\n";
  log->SetWindowText(all);
  // Setting the whole text anew puts the log back at its top. Scrolling by the full line count is
  // at least far enough, and the edit control stops at its last line.
  const int lines = (int)log->SendMessage(EM_GETLINECOUNT);
  log->SendMessage(EM_LINESCROLL, 0, lines);
}

void CProgressDlg::SetStopAllowed(BOOL allowed) {
  m_bStopAllowed = allowed;
  if (CWnd* stop = ::IsWindow(m_hWnd) ? GetDlgItem(IDCANCEL) : nullptr) stop->ShowWindow(allowed ? SW_SHOW : SW_HIDE);
}

// A restart wins over done and total, and a total of 0 leaves the bar where it is. 30 of 120 sets
// 0.25; the casts keep the division from being cut to 0.
int CProgressDlg::ReportProgress(int done, int total, BOOL restart, LPCSTR text) {
  if (m_bClosed || !::IsWindow(m_hWnd)) return 0;
  if (text && *text) SetStatusText(text);
  if (restart)
    SetPos(0.0f);
  else if (total > 0)
    SetPos((float)done / (float)total);
  return 1;
}

// No flag records the folding; the window's bottom edge tells it. With the log from 200 to 330, a
// bottom at 190 moves to 335 (open), and the next call moves it to 195 (folded).
void CProgressDlg::ToggleDetails() {
  CWnd* log = GetDlgItem(IDC_PROGRESS_LOG);
  if (!log) return;
  CRect window, area;
  GetWindowRect(&window);
  log->GetWindowRect(&area);
  const int bottom = window.bottom < area.bottom ? area.bottom + 5 : area.top - 5;
  SetWindowPos(nullptr, 0, 0, window.Width(), bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PROGRESS_DETAILS && HIWORD(wParam) == BN_CLICKED) {
    ToggleDetails();
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CProgressDlg::Close() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CProgressDlg::OnCancel() {
  // Hiding the button is not enough, because Esc and the title bar's close box arrive as IDCANCEL
  // too.
  if (!m_bStopAllowed) return;
  switch (m_nMode) {
    case PROGRESS_PROCESSING: {
      int* processing = GetInstallRunningFlag();
      // The question comes only while the flag is set. "No" is the default button and leaves both
      // the flag and the window alone; "Yes" clears the flag before closing.
      if (*processing) {
        if (Host<CDialogHost>().Ask("当前正在处理，是否终止？", "提示：", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
          return;
        *processing = 0;
      }
      Close();
      return;
    }
    case PROGRESS_FORMULA_JOB:
      Host<CJobHost>().StopFormulaCalc();
      Close();
      return;
    case PROGRESS_CONFIRMED_FORMULA:
      // This is the one mode that looks at m_nNoConfirm; when it is set, the question is skipped
      // by the short circuit.
      if (!m_nNoConfirm &&
          Host<CDialogHost>().Ask("这将导致计算结果不完整甚至错误!\n确实要停止吗?", "提示", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
      Host<CJobHost>().StopFormulaCalc();
      Close();
      return;
    case PROGRESS_HIDE:
      // The window stays alive, so the creator's pointer remains valid and CProgressWindow::Show
      // can bring it back.
      ShowWindow(SW_HIDE);
      return;
    default:
      Close();
      return;
  }
}

// Reached on every destruction of the window, not just through the stop button, so the processing
// flag is also cleared when the owner takes the window down.
void CProgressDlg::OnPostNcDestroy() {
  m_bClosed = 1;
  if (m_ppSlot) *m_ppSlot = nullptr;
  if (m_nMode == PROGRESS_PROCESSING) *GetInstallRunningFlag() = 0;
}

// ---- the page frame's view of the window

CProgressWindow::CProgressWindow(CWnd* owner) {
  // The dialog keeps the address of m_dialog, so this object must stay at its place in memory as
  // long as the dialog lives.
  m_dialog = new CProgressDlg(0, &m_dialog, owner, FALSE);
  if (!m_dialog->CreateModeless(owner)) {
    // A window that failed to come never reaches the self-deleting end.
    delete m_dialog;
    m_dialog = nullptr;
    return;
  }
  CWnd* main = AfxGetMainWnd();
  m_dialog->CenterWindow(main && ::IsWindow(main->m_hWnd) ? main : owner);
}

CProgressWindow::~CProgressWindow() {
  // The dialog writes null into m_dialog while it is being destroyed, which works here because
  // members still exist during the destructor's body.
  if (IsAlive()) m_dialog->DestroyWindow();
}

void CProgressWindow::SetText(const CString& text) {
  if (IsAlive()) m_dialog->SetStatusText(text);
}

void CProgressWindow::SetPos(float fraction) {
  if (IsAlive()) m_dialog->SetPos(fraction);
}

void CProgressWindow::SetMode(int mode) {
  if (m_dialog) m_dialog->m_nMode = mode;
}

void CProgressWindow::Show() {
  if (IsAlive()) m_dialog->CWnd::ShowWindow(SW_SHOW);
}

BOOL CProgressWindow::IsAlive() { return m_dialog && ::IsWindow(m_dialog->m_hWnd); }

void CProgressWindow::Cancel() {
  if (!IsAlive()) return;
  // The caller stops the job itself: no question, and the stop is not refused.
  m_dialog->m_nNoConfirm = 1;
  m_dialog->m_bStopAllowed = 1;
  // Sent, not posted, so the stop has been handled on return and m_dialog may be null by then. The
  // mode still decides what happens: PROGRESS_HIDE merely hides the window.
  m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

// Only for an object made with new; the destructor takes a living dialog down with it.
void CProgressWindow::Destroy() { delete this; }
