#include "mfc/PropertySheet.h"

#include <algorithm>

#include "mfc/ThreadState.h"
#include "mfc/WinApp.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet's own layout in dialog units: pages sit at the top left, the buttons in a row below.
const short kMargin = 7, kButtonW = 50, kButtonH = 14, kGap = 4;

CString LoadText(UINT nID) {
  const char* s = nID ? platform::FindString(nID) : nullptr;
  return s ? CString(s) : CString();
}

}  // namespace

// ---- pages

CPropertyPage::CPropertyPage() : m_bFirstSetActive(TRUE), m_bModified(FALSE), m_pSheet(nullptr) {}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  if (nIDCaption != 0) m_strCaption = LoadText(nIDCaption);
}

BOOL CPropertyPage::OnSetActive() {
  // The first showing has its data from OnInitDialog already.
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_pSheet != nullptr && m_pSheet->m_hWnd != nullptr) {
    BOOL any = FALSE;
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) any |= m_pSheet->GetPage(i)->m_bModified;
    if (HWND apply = ::GetDlgItem(m_pSheet->m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, any);
  }
}

void CPropertyPage::CancelToClose() {
  if (m_pSheet == nullptr || m_pSheet->m_hWnd == nullptr) return;
  if (HWND ok = ::GetDlgItem(m_pSheet->m_hWnd, IDOK)) ::SetWindowText(ok, "关闭");
  if (HWND cancel = ::GetDlgItem(m_pSheet->m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
}

// ---- the sheet

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(LoadText(nIDCaption), pParentWnd, iSelectPage) {}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_dwFlags(0), m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_bModeless(FALSE),
      m_nCurPage((int)iSelectPage), m_nModalResult2(0) {}

CPropertySheet::~CPropertySheet() {
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  pPage->m_pSheet = this;
  m_pages.Add(pPage);
  if (m_hWnd != nullptr && GetPageCount() == 1) SetActivePage(0);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i) == pPage) return i;
  return -1;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* pPage = GetPage(nPage);
  if (pPage->m_hWnd != nullptr) pPage->DestroyWindow();
  pPage->m_pSheet = nullptr;
  m_pages.RemoveAt(nPage);
  if (m_nCurPage >= GetPageCount()) m_nCurPage = GetPageCount() - 1;
  if (m_hWnd != nullptr && m_nCurPage >= 0) {
    int cur = m_nCurPage;
    m_nCurPage = -1;
    SetActivePage(cur);
  }
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return m_nCurPage >= 0 && m_nCurPage < GetPageCount() ? GetPage(m_nCurPage) : nullptr;
}

void CPropertySheet::PlacePage(CPropertyPage* pPage) {
  RECT rc = {kMargin, kMargin, 0, 0};
  ::MapDialogRect(m_hWnd, &rc);
  pPage->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (m_hWnd == nullptr) {
    m_nCurPage = nPage;
    return TRUE;
  }
  CPropertyPage* pOld = GetActivePage();
  if (pOld != nullptr && pOld->m_hWnd != nullptr && nPage != m_nCurPage) {
    if (!pOld->OnKillActive()) return FALSE;  // the page keeps the focus on its bad field
    pOld->ShowWindow(SW_HIDE);
  }
  CPropertyPage* pNew = GetPage(nPage);
  if (pNew->m_hWnd == nullptr) {
    // A page is built the first time it is shown, as a child of the sheet.
    const platform::DialogTemplate* templ = platform::FindDialogTemplate(pNew->m_lpszTemplateName);
    if (templ == nullptr) return FALSE;
    platform::DialogTemplate child = *templ;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
    pNew->m_pParentWnd = this;
    if (!pNew->CreateIndirect(&child, this)) return FALSE;
    PlacePage(pNew);
  }
  m_nCurPage = nPage;
  pNew->OnSetActive();
  pNew->ShowWindow(SW_SHOW);
  if (HWND first = ::GetNextDlgTabItem(pNew->m_hWnd, nullptr, FALSE)) ::SetFocus(first);
  return TRUE;
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT) {
  m_strCaption = lpszText;
  if (m_hWnd != nullptr) SetWindowText(lpszText);
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  if (m_hWnd == nullptr) return;
  if (HWND h = ::GetDlgItem(m_hWnd, ID_WIZBACK)) ::EnableWindow(h, (dwFlags & PSWIZB_BACK) != 0);
  if (HWND h = ::GetDlgItem(m_hWnd, ID_WIZNEXT)) ::EnableWindow(h, (dwFlags & PSWIZB_NEXT) != 0);
  if (HWND h = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) ::ShowWindow(h, (dwFlags & PSWIZB_FINISH) ? SW_SHOW : SW_HIDE);
}

void CPropertySheet::SetFinishText(LPCSTR lpszText) {
  if (HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, ID_WIZFINISH) : nullptr) ::SetWindowText(h, lpszText);
}

BOOL CPropertySheet::PressButton(int nButton) {
  static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (nButton < 0 || nButton >= (int)std::size(ids) || m_hWnd == nullptr) return FALSE;
  PostMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, ids[nButton]));
  return TRUE;
}

void CPropertySheet::EndDialog(int nEndID) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nEndID);
  else DestroyWindow();
}

BOOL CPropertySheet::ApplyAll() {
  CPropertyPage* pActive = GetActivePage();
  if (pActive != nullptr && pActive->m_hWnd != nullptr && !pActive->OnKillActive()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = GetPage(i);
    if (p->m_hWnd != nullptr && !p->OnApply()) {
      SetActivePage(i);
      return FALSE;
    }
    p->m_bModified = FALSE;
  }
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, FALSE);
  return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDOK:
      if (ApplyAll()) EndDialog(IDOK);
      return TRUE;
    case ID_APPLY_NOW:
      ApplyAll();
      return TRUE;
    case IDCANCEL: {
      CPropertyPage* pActive = GetActivePage();
      if (pActive != nullptr && !pActive->OnQueryCancel()) return TRUE;
      for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->m_hWnd != nullptr) GetPage(i)->OnReset();
      EndDialog(IDCANCEL);
      return TRUE;
    }
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || m_hWnd == nullptr) return FALSE;
  // Keys in the page move within the page; Enter and Escape still reach the sheet's buttons.
  CPropertyPage* pPage = GetActivePage();
  if (pPage != nullptr && pPage->m_hWnd != nullptr && ::IsChild(pPage->m_hWnd, pMsg->hwnd) &&
      !(pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)))
    return ::IsDialogMessage(pPage->m_hWnd, pMsg);
  if (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

BOOL CPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CPropertySheet::OnInitDialog() {
  int n = GetPageCount();
  if (n == 0) return TRUE;
  int start = std::max(0, std::min(m_nCurPage, n - 1));
  m_nCurPage = -1;
  SetActivePage(start);
  return FALSE;  // the page set the focus
}

BOOL CPropertySheet::CreateSheetWindow(CWnd* pParentWnd, DWORD dwStyle, BOOL bModal) {
  // The sheet is as large as its largest page.
  short w = 100, h = 60;
  for (int i = 0; i < GetPageCount(); ++i) {
    if (const platform::DialogTemplate* t = platform::FindDialogTemplate(GetPage(i)->m_lpszTemplateName)) {
      w = std::max(w, t->cx);
      h = std::max(h, t->cy);
    }
  }
  static thread_local platform::DialogItem buttons[4];
  int nButtons = 0;
  short y = (short)(kMargin + h + kGap);
  short right = (short)(kMargin + w);
  auto add = [&](int id, const char* text, DWORD style) {
    buttons[nButtons++] = {WC_BUTTON, id, 0, y, kButtonW, kButtonH, style | WS_TABSTOP, text};
  };
  add(IDOK, "确定", BS_DEFPUSHBUTTON);
  add(IDCANCEL, "取消", BS_PUSHBUTTON);
  if (!(m_dwFlags & PSH_NOAPPLYNOW)) add(ID_APPLY_NOW, "应用(&A)", BS_PUSHBUTTON | WS_DISABLED);
  if (m_dwFlags & PSH_HASHELP) add(IDHELP, "帮助", BS_PUSHBUTTON);
  for (int i = nButtons - 1, x = right - kButtonW; i >= 0; --i, x -= kButtonW + kGap) buttons[i].x = (short)x;
  platform::DialogTemplate sheet{};
  sheet.style = dwStyle;
  sheet.cx = (short)(w + 2 * kMargin);
  sheet.cy = (short)(y + kButtonH + kMargin);
  sheet.caption = m_strCaption;
  sheet.items = buttons;
  sheet.itemCount = nButtons;
  if (bModal) m_nFlags |= WF_CONTINUEMODAL;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &sheet, AfxHwndOf(pParentWnd), AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  return hWnd != nullptr;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD) {
  if (dwStyle == (DWORD)-1) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  m_bModeless = TRUE;
  m_pParentWnd = pParentWnd;
  return CreateSheetWindow(pParentWnd, dwStyle, FALSE);
}

INT_PTR CPropertySheet::DoModal() {
  CWnd* pParent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  HWND hWndParent = AfxHwndOf(pParent);
  while (hWndParent != nullptr && (::GetWindowLong(hWndParent, GWL_STYLE) & WS_CHILD)) hWndParent = ::GetParent(hWndParent);
  BOOL bEnableParent = hWndParent != nullptr && ::IsWindowEnabled(hWndParent);
  if (bEnableParent) ::EnableWindow(hWndParent, FALSE);
  m_nModalResult = -1;
  if (CreateSheetWindow(CWnd::FromHandle(hWndParent), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, TRUE)) {
    if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->m_hWnd != nullptr) GetPage(i)->DestroyWindow();
  if (m_hWnd != nullptr) DestroyWindow();
  if (hWndParent != nullptr && ::IsWindow(hWndParent)) ::SetActiveWindow(hWndParent);
  return m_nModalResult;
}
