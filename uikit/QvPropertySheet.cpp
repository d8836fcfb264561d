/*
 * Keeps push buttons skinned for as long as their page or sheet window lives, and reshapes the
 * sheet once while it starts up. Skinning starts in the OnInitDialog overrides and is undone in
 * the WM_DESTROY handlers through each window's own skin map. A press on the caption's help area
 * travels from OnNcLButtonDown through ShowHelpTip, which turns the captions into a key, looks up
 * the text and hands both to the shared tip. Many handlers end in Default(), which passes the
 * current message with its original parameters to the window procedure and so goes around the MFC
 * base handlers.
 */
#include "uikit/QvPropertySheet.h"

#include "foundation/HelpText.h"
#include "foundation/ProgramPaths.h"
#include "uikit/QvDataTip.h"

// ---- pages

IMPLEMENT_DYNCREATE(CTevPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CTevPropertyPage, CPropertyPage)
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTevPropertyPage::CTevPropertyPage() {}
CTevPropertyPage::CTevPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}

BOOL CTevPropertyPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's controls exist by the time of WM_INITDIALOG, so the children can be found here
  // and not in the constructor.
  m_skinMap.SkinChildren(m_hWnd);
  return TRUE;
}

HBRUSH CTevPropertyPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTevPropertyPage::OnDestroy() {
  // WM_DESTROY reaches the parent before its children are destroyed, so the buttons still exist
  // and can be unskinned.
  m_skinMap.UnskinChildren(m_hWnd);
  CWnd::OnDestroy();
}

IMPLEMENT_DYNAMIC(CQvPropertyPageBase, CTevPropertyPage)

CQvPropertyPageBase::CQvPropertyPageBase() {}
CQvPropertyPageBase::CQvPropertyPageBase(UINT nIDTemplate, UINT nIDCaption) : CTevPropertyPage(nIDTemplate, nIDCaption) {}
CQvPropertyPageBase::CQvPropertyPageBase(UINT nIDTemplate, CWnd* pParentWnd) : CTevPropertyPage(nIDTemplate) {
  m_pParentWnd = pParentWnd;
}

// ---- sheet base

IMPLEMENT_DYNAMIC(CQvPropertySheetBase, CPropertySheet)

BEGIN_MESSAGE_MAP(CQvPropertySheetBase, CPropertySheet)
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CQvPropertySheetBase::CQvPropertySheetBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CQvPropertySheetBase::CQvPropertySheetBase(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CQvPropertySheetBase::~CQvPropertySheetBase() { m_skinMap.UnskinChildren(m_hWnd); }

BOOL CQvPropertySheetBase::OnInitDialog() {
  m_skinMap.SkinChildren(m_hWnd);
  // This style puts the question mark button on the caption; presses on it arrive in
  // OnNcLButtonDown as HTHELP.
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  CWnd* tab = GetDlgItem(IDC_SHEET_TAB);
  // Without TCS_MULTILINE the tabs stay in one row and scroll when they do not fit.
  if (tab && !m_bStacked) tab->ModifyStyle(TCS_MULTILINE, 0);
  const BOOL wizard = (m_dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
  if (tab && !wizard) {
    CRect limit(0, 0, 0, 32);
    // Turns 32 vertical dialog units into pixels for this sheet's font. With a base height of 13
    // pixels that is 32 * 13 / 8 = 52.
    MapDialogRect(m_hWnd, &limit);
    CRect rc;
    tab->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The height the tab control gives up: 300 pixels cut to 52 saves 248. The buttons move up and
    // the sheet shrinks by this same amount, so the spacing below the tabs is kept. Zero or less
    // means the control is already low enough.
    int saved = rc.Height() - limit.Height();
    if (saved > 0) {
      tab->SetWindowPos(nullptr, 0, 0, rc.Width(), limit.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      for (int id : {IDOK, IDCANCEL, IDC_SHEET_APPLY, IDHELP}) {
        CWnd* button = GetDlgItem(id);
        if (!button) continue;
        CRect b;
        button->GetWindowRect(&b);
        // Child positions are set in client coordinates, while GetWindowRect gives screen
        // coordinates.
        ScreenToClient(&b);
        button->SetWindowPos(nullptr, b.left, b.top - saved, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      CRect sheet;
      GetWindowRect(&sheet);
      SetWindowPos(nullptr, 0, 0, sheet.Width(), sheet.Height() - saved, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  BOOL result = CPropertySheet::OnInitDialog();
  if (m_bModeless && !wizard) {
    // No buttons and no room for them: the sheet ends where its OK button began.
    if (CWnd* ok = GetDlgItem(IDOK)) {
      CRect b, sheet, client;
      ok->GetWindowRect(&b);
      GetWindowRect(&sheet);
      // Both tops are screen coordinates, so their difference is the new height: OK at 420 in a
      // sheet starting at 100 leaves 320.
      SetWindowPos(nullptr, 0, 0, sheet.Width(), b.top - sheet.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int id : {IDOK, IDCANCEL, IDC_SHEET_APPLY, IDHELP}) {
      if (CWnd* button = GetDlgItem(id)) {
        button->ShowWindow(SW_HIDE);
        button->EnableWindow(FALSE);
      }
    }
  }
  // Runs last because centring depends on the final size; a sheet embedded as a child stays where
  // its parent put it.
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  return result;
}

void CQvPropertySheetBase::OnDestroy() {
  m_skinMap.UnskinChildren(m_hWnd);
  CWnd::OnDestroy();
}

// The page's window text comes first, and its stored caption serves when the window is not created
// or has no text. A sheet "Options" on page "Colors" gives "[Options-Colors]"; if the page has
// neither text, the result is "[Options-]". An empty sheet caption gives an empty key, which
// ShowHelpTip takes as nothing to show.
CString CQvPropertySheetBase::GetHelpKey() {
  CString caption;
  GetWindowText(caption);
  if (caption.IsEmpty()) return CString();
  CString key;
  if (CPropertyPage* page = GetActivePage()) {
    CString pageCaption;
    if (page->m_hWnd) page->GetWindowText(pageCaption);
    if (pageCaption.IsEmpty()) pageCaption = page->m_strCaption;
    key.Format("[%s-%s]", (LPCSTR)caption, (LPCSTR)pageCaption);
  } else {
    key.Format("[%s]", (LPCSTR)caption);
  }
  return key;
}

void CQvPropertySheetBase::ShowHelpTip(CPoint point) {
  CString key = GetHelpKey();
  if (key.IsEmpty()) return;
  CString text = LookupHelpId(GetSpecialPath(SF_SETTING) + "HelpID.cfg", key);
  ShowDialogTip(point.x, point.y, key, text, TIP_PINNED, AfxGetMainWnd(), 0);
}

void CQvPropertySheetBase::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  CRect rc;
  GetWindowRect(&rc);
  // Both values are screen coordinates. With the right edge at 800 the band covers x from 726 to
  // 741. A press taken for help is not passed to Default, so the system's own context-help mode
  // does not start.
  if (nHitTest == HTHELP || (point.x >= rc.right - 74 && point.x < rc.right - 58)) ShowHelpTip(point);
  else Default();
}

// ---- settings sheet

IMPLEMENT_DYNAMIC(CQvPropertySheet, CQvPropertySheetBase)

BEGIN_MESSAGE_MAP(CQvPropertySheet, CQvPropertySheetBase)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_CREATE()
  ON_WM_NCRBUTTONDOWN()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CQvPropertySheet::CQvPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CQvPropertySheetBase(nIDCaption, pParentWnd, iSelectPage) {}
CQvPropertySheet::CQvPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CQvPropertySheetBase(pszCaption, pParentWnd, iSelectPage) {}

void CQvPropertySheet::OnClose() { Default(); }
LRESULT CQvPropertySheet::OnNcHitTest(CPoint) { return Default(); }

void CQvPropertySheet::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (nHitTest == HTCLOSE) {
    // Returning without Default keeps the press from becoming a close command, so the window and
    // its pages keep their state.
    ShowWindow(SW_HIDE);  // the settings sheet is kept for the next time
    return;
  }
  CQvPropertySheetBase::OnNcLButtonDown(nHitTest, point);
}

int CQvPropertySheet::OnCreate(LPCREATESTRUCT) {
  // Default has to run first, so that the sheet's own creation work is done before it is asked for
  // its current page; the answer may still be null.
  int result = (int)Default();
  if (CWnd* page = GetActiveTabWnd()) page->ModifyStyle(0, 0x100);
  return result;
}

void CQvPropertySheet::OnNcRButtonDown(UINT nHitTest, CPoint) {
  // A right press on the caption is swallowed, which keeps the system from starting its own
  // caption right-click handling.
  if (nHitTest != HTCAPTION) Default();
}

HBRUSH CQvPropertySheet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

CWnd* CQvPropertySheet::GetActiveTabWnd() const {
  // Null when the sheet reports no current page. FromHandle may return a temporary object, so use
  // the pointer at once and do not store it.
  return CWnd::FromHandle((HWND)SendMessage(PSM_GETCURRENTPAGEHWND));
}
