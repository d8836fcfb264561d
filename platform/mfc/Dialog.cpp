/*
 * Creates dialogs from templates and runs them modally or modelessly. Create and DoModal both end
 * in CreateDlgIndirect, which ties the new window to its C++ object; DoModal adds disabling the
 * owner, a message loop and the teardown. While the window is made, WM_INITDIALOG fills lists and
 * controls, and OnOK later reads the controls back before EndDialog supplies the result. The modal
 * flags in m_nFlags tell EndDialog whether there is a loop to stop.
 */
#include "mfc/Dialog.h"

#include "mfc/GdiObject.h"
#include "mfc/ThreadState.h"
#include "mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_lpDialogTemplate(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr),
      m_hWndTop(nullptr) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  m_lpszTemplateName = lpszTemplateName;
  m_nIDHelp = platform::ResourceId(lpszTemplateName);
  m_pParentWnd = pParentWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // An id set by a constructor is kept; only an unset one is taken from the template name.
  if (m_nIDHelp == 0) m_nIDHelp = platform::ResourceId(lpszTemplateName);
  const platform::DialogTemplate* templ = platform::FindDialogTemplate(lpszTemplateName);
  if (templ == nullptr) return FALSE;
  return CreateIndirect(templ, pParentWnd);
}

BOOL CDialog::CreateIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd) {
  if (pParentWnd == nullptr) pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  return CreateDlgIndirect(lpDialogTemplate, pParentWnd);
}

// Shared by the modal and modeless paths. The control classes are registered first, since the
// template's controls are created along with the dialog window.
BOOL CDialog::CreateDlgIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd) {
  platform::RegisterControlClasses();
  // The hook must be in place before the window exists, so that messages sent during creation,
  // WM_INITDIALOG among them, already reach this object's message map.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpDialogTemplate, AfxHwndOf(pParentWnd),
                                          AfxDlgProc, 0);
  // A hook still pending means no window was ever attached, so no window destruction will trigger
  // the final cleanup; it is called here instead.
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  if (hWnd != nullptr && !(m_nFlags & WF_CONTINUEMODAL)) {
    // Modeless: Create returns when the dialog is shown.
  }
  return hWnd != nullptr;
}

BOOL CDialog::InitModalIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

// Finds the window to disable. A child window cannot own a dialog, so a parent that is a control
// inside a frame leads up to that frame.
HWND CDialog::PreModal() {
  CWnd* pParent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  HWND hWnd = AfxHwndOf(pParent);
  // The owner is the top-level window that holds the parent.
  while (hWnd != nullptr && (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  m_hWndTop = hWnd;
  return hWnd;
}

void CDialog::PostModal() { m_hWndTop = nullptr; }

// Returns the value given to EndDialog, or -1 when the template is not found, creation fails or a
// CException escapes. A template set by InitModalIndirect takes precedence over the name.
INT_PTR CDialog::DoModal() {
  const platform::DialogTemplate* templ =
      m_lpDialogTemplate != nullptr ? m_lpDialogTemplate : platform::FindDialogTemplate(m_lpszTemplateName);
  if (templ == nullptr) return -1;
  HWND hWndParent = PreModal();
  // Records whether this call disabled the owner. An owner that was already disabled, for example
  // by an outer modal dialog, is left that way at the end.
  BOOL bEnableParent = FALSE;
  if (hWndParent != nullptr && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  // Both are set before creation, because OnInitDialog may already call EndDialog while the window
  // is being made.
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  // A local copy is changed, so the shared template keeps its own visible style for later use.
  platform::DialogTemplate hidden = *templ;
  DWORD dwFlags = MLF_SHOWONIDLE;
  if (hidden.style & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
  hidden.style &= ~WS_VISIBLE;  // shown when the loop first goes idle
  try {
    if (CreateDlgIndirect(&hidden, CWnd::FromHandle(hWndParent))) {
      // The flag is tested again because a dialog ended during initialization must not enter the
      // loop.
      if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(dwFlags);
      // The owner is enabled before the dialog goes, so the activation, and with it the focus the
      // owner had, go back to it rather than to no window at all.
      if (bEnableParent) {
        ::EnableWindow(hWndParent, TRUE);
        bEnableParent = FALSE;
      }
      if (m_hWnd != nullptr)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  } catch (CException* e) {
    e->Delete();
    m_nModalResult = -1;
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // Reached with the flag still set when creation failed or an exception skipped the enabling
  // above.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  DestroyWindow();
  PostModal();
  return m_nModalResult;
}

// Stops the loop only when one is running or about to run, so a modeless dialog goes straight to
// the system call.
void CDialog::EndDialog(int nResult) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  ::EndDialog(m_hWnd, nResult);
}

// PreInitDialog runs before any control is filled, and OnInitDialog's result becomes the message's
// answer.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  PreInitDialog();
  return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle((HFONT)wParam));
  return Default();
}

BOOL CDialog::OnInitDialog() {
  // Lists from the template's initial data first, so DoDataExchange can select in them; TRUE
  // lets the manager set the focus.
  if (m_lpszTemplateName != nullptr && !ExecuteDlgInit(m_lpszTemplateName)) {
    EndDialog(-1);  // damaged initial data: the dialog does not run
    return FALSE;
  }
  UpdateData(FALSE);
  return TRUE;
}

// A failed exchange leaves the dialog open, so the user can correct the field.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;  // tool tips see the message first
  // Only keys meant for this dialog or its descendants are offered to the dialog manager, which
  // handles Tab, arrows, Enter and Esc. Other messages go on to normal dispatch.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd != nullptr &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands a dialog does not take go to the application.
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
