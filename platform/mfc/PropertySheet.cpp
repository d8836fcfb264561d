/*
 * Builds a tabbed sheet from a dialog template made in memory and shows its pages as child
 * dialogs, each created when first shown. DoModal and Create both lead to CreateSheetWindow, whose
 * WM_INITDIALOG runs LayoutSheet and then OnInitDialog for the starting page. SetActivePage lets
 * the old page validate in LeaveActivePage before ShowPage brings up the new one; a click on a tab
 * takes the same two steps as two notifications. m_nCurPage indexes both the page array and the
 * tabs, so their orders must agree. The sheet does not delete page objects, it only clears their
 * pointer back to it.
 */
#include "mfc/PropertySheet.h"

#include <algorithm>

#include "mfc/ThreadState.h"
#include "mfc/WinApp.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet's own layout in dialog units: the tabs and pages at the top, the buttons in a row below.
const short kMargin = 7, kButtonW = 50, kButtonH = 14, kSheetGap = 4, kTabsH = 16;

// Id 0 and an id missing from the table both give an empty string.
CString LoadText(UINT nID) {
  const char* s = nID ? platform::FindString(nID) : nullptr;
  return s ? CString(s) : CString();
}

// The sheet grows to its pages after it was placed: a grown sheet is moved back whole onto the
// work area, so its buttons stay within reach.
void KeepSheetOnWorkArea(HWND hWnd) {
  CRect rc, work;
  ::GetWindowRect(hWnd, &rc);
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // On a work area 1920 wide, a sheet 400 wide at 1700 moves to 1520. If the sheet is larger than
  // the area, the outer max wins and its top left corner, with the title, stays on the screen.
  int x = std::max((int)work.left, std::min((int)rc.left, (int)work.right - rc.Width()));
  int y = std::max((int)work.top, std::min((int)rc.top, (int)work.bottom - rc.Height()));
  if (x != rc.left || y != rc.top)
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// ---- pages

CPropertyPage::CPropertyPage() : m_bFirstSetActive(TRUE), m_bModified(FALSE), m_pSheet(nullptr) {}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  // With no caption id the text stays empty, and TabText falls back to the template's caption.
  if (nIDCaption != 0) m_strCaption = LoadText(nIDCaption);
}

BOOL CPropertyPage::OnSetActive() {
  // The first showing has its data from OnInitDialog already.
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' values into the members; a value that fails its check returns FALSE, which
// holds the sheet on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  // Apply goes through OnOK, so a page that overrides only OnOK is also run by the Apply button.
  OnOK();
  return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // Inside a sheet the dialog keys are left to CPropertySheet::PreTranslateMessage; CDialog's
  // handling would take them for the page before the sheet sees them.
  if (m_pSheet == nullptr || m_pSheet->m_hWnd == nullptr) return CDialog::PreTranslateMessage(pMsg);
  return CWnd::PreTranslateMessage(pMsg);  // tool tips only
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_pSheet != nullptr && m_pSheet->m_hWnd != nullptr) {
    BOOL any = FALSE;
    // The Apply button serves the whole sheet, so it stays enabled while at least one page is
    // still modified, even if this one was just reset.
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) any |= m_pSheet->GetPage(i)->m_bModified;
    if (HWND apply = ::GetDlgItem(m_pSheet->m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, any);
  }
}

void CPropertyPage::CancelToClose() {
  if (m_pSheet == nullptr || m_pSheet->m_hWnd == nullptr) return;
  // Only the text changes: the button is still IDOK, and pressing it still applies the pages and
  // closes the sheet.
  if (HWND ok = ::GetDlgItem(m_pSheet->m_hWnd, IDOK)) ::SetWindowText(ok, "关闭");
  if (HWND cancel = ::GetDlgItem(m_pSheet->m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
}

// ---- the sheet

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(PSM_GETTABCONTROL, OnGetTabControl)
  ON_MESSAGE(PSM_GETCURRENTPAGEHWND, OnGetCurrentPageHwnd)
  ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(LoadText(nIDCaption), pParentWnd, iSelectPage) {}

// iSelectPage is just remembered here, and may come before any page is added; OnInitDialog fits it
// to the pages there are by then.
CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_psh{}, m_dwFlags(m_psh.dwFlags), m_bStacked(TRUE), m_strCaption(pszCaption), m_pParentWnd(pParentWnd),
      m_bModeless(FALSE), m_nCurPage((int)iSelectPage), m_nModalResult2(0) {
  m_psh.dwSize = sizeof(m_psh);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader)
    : CPropertySheet(LoadText(nIDCaption), pParentWnd, iSelectPage, hbmWatermark, hpalWatermark, hbmHeader) {}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {
  m_psh.hbmWatermark = hbmWatermark;
  m_psh.hplWatermark = hpalWatermark;
  m_psh.hbmHeader = hbmHeader;
  if (hbmWatermark != nullptr) m_dwFlags |= PSH_WATERMARK;
  if (hbmHeader != nullptr) m_dwFlags |= PSH_HEADER;
}

CPropertySheet::~CPropertySheet() {
  // Pages may outlive the sheet, and a stale pointer would be followed by SetModified and
  // CancelToClose.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  pPage->m_pSheet = this;
  m_pages.Add(pPage);
  // Before the window exists pages are only collected; LayoutSheet makes their tabs later.
  if (m_hWnd == nullptr) return;
  if (CTabCtrl* pTab = GetTabControl()) pTab->InsertItem(GetPageCount() - 1, TabText(pPage));
  // The first page of an open, empty sheet is shown at once, as there is no other to stay on.
  if (GetPageCount() == 1) SetActivePage(0);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i) == pPage) return i;
  return -1;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  // Also catches the -1 that GetPageIndex gives for a page that is not in this sheet.
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* pPage = GetPage(nPage);
  if (pPage->m_hWnd != nullptr) pPage->DestroyWindow();
  pPage->m_pSheet = nullptr;
  m_pages.RemoveAt(nPage);
  if (m_hWnd != nullptr)
    if (CTabCtrl* pTab = GetTabControl()) pTab->DeleteItem(nPage);
  // A current page behind the removed one moves down with it: while page 3 shows, removing page 1
  // makes it page 2.
  if (m_nCurPage >= GetPageCount() || m_nCurPage > nPage) --m_nCurPage;
  else if (m_nCurPage == nPage && m_hWnd != nullptr) {
    // The following page has slid into the removed slot. Until ShowPage succeeds, -1 says that no
    // page is active.
    int cur = m_nCurPage;
    m_nCurPage = -1;
    ShowPage(cur);
  }
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return m_nCurPage >= 0 && m_nCurPage < GetPageCount() ? GetPage(m_nCurPage) : nullptr;
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  // Null before LayoutSheet has attached the control, and for a wizard, which has no tabs.
  return m_wndTab.m_hWnd != nullptr ? const_cast<CTabCtrl*>(&m_wndTab) : nullptr;
}

CString CPropertySheet::TabText(CPropertyPage* pPage) const {
  if (!pPage->m_strCaption.IsEmpty()) return pPage->m_strCaption;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(pPage->m_lpszTemplateName);
  return t != nullptr && t->caption != nullptr ? CString(t->caption) : CString();
}

CSize CPropertySheet::LargestPage() const {
  // Dialog units; the least size also serves a sheet with no pages or with templates that are not
  // found.
  short w = 100, h = 60;
  for (int i = 0; i < GetPageCount(); ++i) {
    if (const platform::DialogTemplate* t = platform::FindDialogTemplate(GetPage(i)->m_lpszTemplateName)) {
      w = std::max(w, t->cx);
      h = std::max(h, t->cy);
    }
  }
  return CSize(w, h);
}

// Pages fill the tab control's display area; a sheet without tabs puts them at the top left.
void CPropertySheet::PlacePage(CPropertyPage* pPage) {
  CRect rc(kMargin, kMargin, 0, 0);
  ::MapDialogRect(m_hWnd, &rc);
  // Without tabs the page keeps the size of its own template and is only moved.
  UINT flags = SWP_NOSIZE | SWP_NOACTIVATE;
  if (CTabCtrl* pTab = GetTabControl()) {
    pTab->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // FALSE turns the control's outer rectangle into the area inside it, below the tabs.
    pTab->AdjustRect(FALSE, &rc);
    flags = SWP_NOACTIVATE;
  }
  ::SetWindowPos(pPage->m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(), flags);
}

// The tab control sized round the largest page, the buttons in a row below it.
void CPropertySheet::LayoutSheet() {
  if (m_wndTab.m_hWnd == nullptr && ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL) != nullptr)
    m_wndTab.SubclassDlgItem(AFX_IDC_TAB_CONTROL, this);
  CTabCtrl* pTab = GetTabControl();
  if (pTab == nullptr) return;
  // Pages are siblings lying over the tab control; without this style the control would paint
  // across them.
  pTab->ModifyStyle(0, WS_CLIPSIBLINGS);
  // Emptied first, so that running the layout again does not double the tabs.
  pTab->DeleteAllItems();
  for (int i = 0; i < GetPageCount(); ++i) pTab->InsertItem(i, TabText(GetPage(i)));
  CSize page = LargestPage();
  // One rectangle carries four measures through the conversion: margin, gap, right edge of the
  // page and button height. With base units of 8 by 16 pixels, 7 units across become 14 pixels and
  // 14 units down become 28.
  CRect dlu(kMargin, kSheetGap, kMargin + page.cx, kButtonH);
  ::MapDialogRect(m_hWnd, &dlu);
  int margin = dlu.left, gap = dlu.top, buttonH = dlu.bottom;
  CRect pageH(0, 0, 0, page.cy);
  ::MapDialogRect(m_hWnd, &pageH);
  // The row of buttons fits under the tabs.
  static const int buttons[] = {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK};
  // Starts one gap short, as a row has one gap fewer than buttons: three of 100 with a gap of 8
  // give -8 + 3 * 108 = 316.
  int buttonsW = -gap;
  for (int id : buttons) {
    CRect rc;
    HWND hButton = ::GetDlgItem(m_hWnd, id);
    if (hButton == nullptr) continue;
    ::GetWindowRect(hButton, &rc);
    buttonsW += rc.Width() + gap;
  }
  CRect frame(0, 0, 0, 0);
  pTab->AdjustRect(TRUE, &frame);  // what the tab control adds round a page
  // Pages narrower than the button row are widened to it: for a row of 316 and a tab frame of 8,
  // the page area is at least 308 wide.
  dlu.right = std::max((int)dlu.right, (int)dlu.left + buttonsW - frame.Width());
  CRect tab;
  // Twice: the width decides how many rows of tabs there are, and the rows the height.
  for (int pass = 0; pass < 2; ++pass) {
    tab.SetRect(0, 0, dlu.right - dlu.left, pageH.bottom);
    pTab->AdjustRect(TRUE, &tab);
    // AdjustRect grows the rectangle up and to the left of zero; this moves its corner back to the
    // margin.
    tab.OffsetRect(margin - tab.left, margin - tab.top);
    pTab->MoveWindow(&tab);
  }
  // Buttons are set from the tab control's right edge leftwards in array order, so they read OK,
  // Cancel, Apply, Help from the left.
  int y = tab.bottom + gap, x = tab.right;
  for (int id : buttons) {
    HWND hButton = ::GetDlgItem(m_hWnd, id);
    if (hButton == nullptr) continue;
    CRect rc;
    ::GetWindowRect(hButton, &rc);
    x -= rc.Width();
    ::SetWindowPos(hButton, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x -= gap;
  }
  // This is the client area; the call below adds the caption and borders the style asks for.
  CRect window(0, 0, tab.right + margin, y + buttonH + margin);
  ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A child sheet is placed by its parent in client coordinates, so only a top-level one is moved.
  if (!(GetStyle() & WS_CHILD)) KeepSheetOnWorkArea(m_hWnd);
}

BOOL CPropertySheet::LeaveActivePage() {
  CPropertyPage* pOld = GetActivePage();
  // A page that was never built has no controls to check and nothing to hide.
  if (pOld == nullptr || pOld->m_hWnd == nullptr) return TRUE;
  if (!pOld->OnKillActive()) return FALSE;  // the page keeps the focus on its bad field
  // Hidden, not destroyed, so its fields keep their contents for ApplyAll.
  pOld->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  // Without a window this merely picks the page that OnInitDialog will start with.
  if (m_hWnd == nullptr) {
    m_nCurPage = nPage;
    return TRUE;
  }
  if (nPage != m_nCurPage && !LeaveActivePage()) return FALSE;
  return ShowPage(nPage);
}

BOOL CPropertySheet::ShowPage(int nPage) {
  // The index must be valid and the old page already hidden: this method checks neither.
  CPropertyPage* pNew = GetPage(nPage);
  CTabCtrl* pTab = GetTabControl();
  if (pNew->m_hWnd == nullptr) {
    // A page is built the first time it is shown, as a child of the sheet. Page templates say
    // WS_DISABLED and WS_CAPTION for the resource editor; the sheet drops both.
    const platform::DialogTemplate* templ = platform::FindDialogTemplate(pNew->m_lpszTemplateName);
    if (templ == nullptr) return FALSE;
    // Works on a copy, so the shared template keeps its own style.
    platform::DialogTemplate child = *templ;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME)) |
                  WS_CHILD | DS_CONTROL;
    pNew->m_pParentWnd = this;
    if (!pNew->CreateIndirect(&child, this)) return FALSE;
  }
  PlacePage(pNew);
  // Changed only once the page exists, so after a failed creation OnNotify can still return to the
  // old page.
  m_nCurPage = nPage;
  // Setting the selection from code sends no TCN_ notification, so this does not come back through
  // OnNotify.
  if (pTab != nullptr && pTab->GetCurSel() != nPage) pTab->SetCurSel(nPage);
  // The fields are filled before the page becomes visible.
  pNew->OnSetActive();
  pNew->ShowWindow(SW_SHOW);
  // A click on a tab leaves the focus on the tabs; otherwise the page's first control takes it.
  HWND hFocus = ::GetFocus();
  if (pTab == nullptr || hFocus != pTab->m_hWnd)
    if (HWND first = ::GetNextDlgTabItem(pNew->m_hWnd, nullptr, FALSE)) ::SetFocus(first);
  return TRUE;
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pHdr = (NMHDR*)lParam;
  if (pHdr == nullptr || pHdr->idFrom != AFX_IDC_TAB_CONTROL) return CWnd::OnNotify(wParam, lParam, pResult);
  CTabCtrl* pTab = GetTabControl();
  switch (pHdr->code) {
    // Here a nonzero result forbids the change, so a refusal by the page is turned round into
    // TRUE.
    case TCN_SELCHANGING:
      *pResult = !LeaveActivePage();
      return TRUE;
    case TCN_SELCHANGE: {
      // The control has already moved its selection, and the old page was checked and hidden
      // during TCN_SELCHANGING.
      int nPage = pTab->GetCurSel();
      if (nPage < 0 || nPage >= GetPageCount() || !ShowPage(nPage)) {
        // The new page could not be built: the old one comes back.
        pTab->SetCurSel(m_nCurPage);
        if (CPropertyPage* pOld = GetActivePage()) pOld->ShowWindow(SW_SHOW);
      }
      *pResult = 0;
      return TRUE;
    }
    default:
      return CWnd::OnNotify(wParam, lParam, pResult);
  }
}

LRESULT CPropertySheet::OnGetTabControl(WPARAM, LPARAM) { return (LRESULT)::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL); }

LRESULT CPropertySheet::OnGetCurrentPageHwnd(WPARAM, LPARAM) {
  CPropertyPage* pPage = GetActivePage();
  return (LRESULT)(pPage != nullptr ? pPage->m_hWnd : nullptr);
}

LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM lParam) {
  // A page window in lParam takes precedence over the index in wParam. A handle that is no page of
  // this sheet becomes -1, which SetActivePage refuses.
  int nPage = lParam != 0 ? GetPageIndex(static_cast<CPropertyPage*>(CWnd::FromHandlePermanent((HWND)lParam)))
                          : (int)wParam;
  return SetActivePage(nPage);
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
  // The order follows the PSBTN_ constants, from PSBTN_BACK as 0 to PSBTN_HELP as 6, because
  // nButton is used as the index.
  static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (nButton < 0 || nButton >= (int)std::size(ids) || m_hWnd == nullptr) return FALSE;
  // Posted, not sent, so a page may press a button from its own handler and finish before the
  // sheet acts.
  PostMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, ids[nButton]));
  return TRUE;
}

void CPropertySheet::EndDialog(int nEndID) {
  // A modal sheet just ends its loop, and DoModal destroys the windows afterwards; a modeless one
  // has no loop and is destroyed here.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nEndID);
  else DestroyWindow();
}

BOOL CPropertySheet::ApplyAll() {
  CPropertyPage* pActive = GetActivePage();
  // Only the active page needs checking, as the others passed OnKillActive when they were left.
  if (pActive != nullptr && pActive->m_hWnd != nullptr && !pActive->OnKillActive()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = GetPage(i);
    // Pages that were never shown have no window and are not asked. The first refusal brings that
    // page up and stops; pages applied before it stay applied.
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
      // Only the page on view may veto the cancel; after that, all pages that were built are told
      // to reset.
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
  // Only keyboard messages are looked at here.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || m_hWnd == nullptr) return FALSE;
  if (pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 1 &&
      (pMsg->wParam == VK_TAB || pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT) &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // Ctrl+Tab and Ctrl+PgDn turn to the next page, with Shift or PgUp to the one before.
    bool back = pMsg->wParam == VK_PRIOR || (pMsg->wParam == VK_TAB && ::GetKeyState(VK_SHIFT) < 0);
    int n = GetPageCount();
    // Going back adds n - 1, which keeps the value from turning negative: with 4 pages, back from
    // page 0 is (0 + 3) % 4 = 3.
    SetActivePage((m_nCurPage + (back ? n - 1 : 1)) % n);
    return TRUE;
  }
  // Keys in the page move within the page; Enter and Escape still reach the sheet's buttons.
  CPropertyPage* pPage = GetActivePage();
  if (pPage != nullptr && pPage->m_hWnd != nullptr && ::IsChild(pPage->m_hWnd, pMsg->hwnd) &&
      !(pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)))
    return ::IsDialogMessage(pPage->m_hWnd, pMsg);
  if (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

BOOL CPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Commands and update requests the sheet does not handle are offered to the application object
  // next.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) {
  // The layout comes first because PlacePage needs the tab control attached and at its final size.
  LayoutSheet();
  return OnInitDialog();
}

BOOL CPropertySheet::OnInitDialog() {
  int n = GetPageCount();
  if (n == 0) return TRUE;
  // Fits the requested page to those there are: of 3 pages, 5 becomes 2 and -1 becomes 0.
  int start = std::max(0, std::min(m_nCurPage, n - 1));
  m_nCurPage = -1;
  SetActivePage(start);
  return FALSE;  // the page set the focus
}

BOOL CPropertySheet::CreateSheetWindow(CWnd* pParentWnd, DWORD dwStyle, BOOL bModal) {
  // The sheet is as large as its largest page; the layout in pixels follows at initialisation.
  CSize page = LargestPage();
  short w = (short)page.cx, h = (short)(page.cy + kTabsH);
  // Room for the most there can be: four buttons and the tab control.
  static thread_local platform::DialogItem buttons[5];
  int nButtons = 0;
  // For a largest page 100 units high, h is 116, the buttons start at 7 + 116 + 4 = 127 and the
  // sheet is 127 + 14 + 7 = 148 high.
  short y = (short)(kMargin + h + kSheetGap);
  short right = (short)(kMargin + w);
  auto add = [&](int id, const char* text, DWORD style) {
    buttons[nButtons++] = {WC_BUTTON, id, 0, y, kButtonW, kButtonH, (DWORD)(style | WS_TABSTOP), text};
  };
  add(IDOK, "确定", BS_DEFPUSHBUTTON);
  add(IDCANCEL, "取消", BS_PUSHBUTTON);
  if (!(m_dwFlags & PSH_NOAPPLYNOW)) add(ID_APPLY_NOW, "应用(&A)", BS_PUSHBUTTON | WS_DISABLED);
  if (m_dwFlags & PSH_HASHELP) add(IDHELP, "帮助", BS_PUSHBUTTON);
  // Placed from the right: with w = 200 the right edge is 207, so the last button starts at 157
  // and the ones before it at 103 and 49.
  for (int i = nButtons - 1, x = right - kButtonW; i >= 0; --i, x -= kButtonW + kSheetGap) buttons[i].x = (short)x;
  if (!(m_dwFlags & (PSH_WIZARD | PSH_WIZARD97)))
    buttons[nButtons++] = {WC_TABCONTROL, AFX_IDC_TAB_CONTROL, kMargin, kMargin, w, h,
                           (DWORD)(WS_TABSTOP | WS_CLIPSIBLINGS | (m_bStacked ? TCS_MULTILINE : 0)), ""};
  platform::DialogTemplate sheet{};
  sheet.style = dwStyle;
  sheet.cx = (short)(w + 2 * kMargin);
  sheet.cy = (short)(y + kButtonH + kMargin);
  sheet.caption = m_strCaption;
  sheet.items = buttons;
  sheet.itemCount = nButtons;
  // Set before creation, so that a page ending the sheet while it initialises takes the modal way
  // in EndDialog.
  if (bModal) m_nFlags |= WF_CONTINUEMODAL;
  // The hook attaches this object to the window as it is created, so that WM_INITDIALOG already
  // reaches the sheet's message map.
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
  // A parent that is already disabled, perhaps by another modal window, is left so and not enabled
  // at the end.
  BOOL bEnableParent = hWndParent != nullptr && ::IsWindowEnabled(hWndParent);
  if (bEnableParent) ::EnableWindow(hWndParent, FALSE);
  // Remains the result if the window cannot be created.
  m_nModalResult = -1;
  if (CreateSheetWindow(CWnd::FromHandle(hWndParent), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, TRUE)) {
    // The flag is gone if the sheet was ended during initialisation, and the loop is then skipped.
    // The style has no WS_VISIBLE, so MLF_SHOWONIDLE shows the sheet after its layout is done.
    if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // Enabled before the sheet is destroyed; otherwise Windows could hand activation to a window of
  // another program.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  // Only the windows go. The page objects keep their data for the caller to read.
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->m_hWnd != nullptr) GetPage(i)->DestroyWindow();
  if (m_hWnd != nullptr) DestroyWindow();
  if (hWndParent != nullptr && ::IsWindow(hWndParent)) ::SetActiveWindow(hWndParent);
  return m_nModalResult;
}
