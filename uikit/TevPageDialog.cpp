/*
 * Holds a list of page dialogs and shows one at a time in the rectangle of a placeholder control.
 * Page switches go through SetActivePage, which creates the page on first use, lets the old page
 * refuse to go, and then places and shows the new one. Back and Next ask the active page for a
 * key, turn it into a page and hand that on. No separate pointer to the current page is kept: it
 * is the one whose m_bActive is set. Page windows are closed in OnDestroy, while the page objects
 * live on until the destructor.
 */
#include "uikit/TevPageDialog.h"

IMPLEMENT_DYNAMIC(CTevPageDialogPage, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CTevPageDialog, CTevBaseDialog)
  ON_COMMAND(IDC_PAGE_FINISH, OnFinish)
  ON_COMMAND(IDC_PAGE_BACK, OnBack)
  ON_COMMAND(IDC_PAGE_NEXT, OnNext)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTevPageDialog::CTevPageDialog() : m_pages(10), m_nPlaceholderId(0) {}
CTevPageDialog::CTevPageDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CTevBaseDialog(nIDTemplate, pParentWnd), m_pages(10), m_nPlaceholderId(0) {}
CTevPageDialog::CTevPageDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : CTevBaseDialog(lpszTemplateName, pParentWnd), m_pages(10), m_nPlaceholderId(0) {}

CTevPageDialog::~CTevPageDialog() {
  // The list holds plain pointers, so RemoveAll would free no page by itself. GetNext moves pos on
  // before the delete runs.
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) delete static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos));
  m_pages.RemoveAll();
}

void CTevPageDialog::EnableButton(int id, BOOL bEnable) {
  if (CWnd* button = GetDlgItem(id)) button->EnableWindow(bEnable);
}

void CTevPageDialog::AddPage(CTevPageDialogPage* pPage, UINT nTemplateId) {
  if (pPage == nullptr) return;
  // The template id doubles as the lookup key. GetPageByKey returns the first match, so a second
  // page with the same template can be reached by index or pointer but not by key.
  pPage->m_nTemplateId = nTemplateId;
  pPage->m_nIDHelp = nTemplateId;
  m_pages.AddTail(pPage);
}

CTevPageDialogPage* CTevPageDialog::GetPage(int index) const {
  // Callers lean on the null result for an index outside the list: GetLastPage on an empty list
  // asks for -1, and Back on the first page does the same.
  if (index < 0) return nullptr;
  POSITION pos = m_pages.FindIndex(index);
  return pos ? static_cast<CTevPageDialogPage*>(m_pages.GetAt(pos)) : nullptr;
}

int CTevPageDialog::GetPageIndex(CTevPageDialogPage* pPage) const {
  int i = 0;
  // A null page gives -1 like an unknown one, so with no active page GetActiveIndex() + 1 is 0 and
  // ActivateNextPage opens the first page.
  for (POSITION pos = m_pages.GetHeadPosition(); pos; ++i)
    if (m_pages.GetNext(pos) == pPage && pPage != nullptr) return i;
  return -1;
}

CTevPageDialogPage* CTevPageDialog::GetPageByKey(UINT key) const {
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) {
    CTevPageDialogPage* page = static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos));
    if (page->m_nTemplateId == key) return page;
  }
  return nullptr;
}

CTevPageDialogPage* CTevPageDialog::GetActivePage() const {
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) {
    CTevPageDialogPage* page = static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos));
    if (page->m_bActive) return page;
  }
  return nullptr;
}

BOOL CTevPageDialog::LeaveActivePage(int direction) {
  CTevPageDialogPage* active = GetActivePage();
  if (active == nullptr) return TRUE;
  // The page is asked before anything changes, so a refusal leaves it visible and active.
  if (!active->OnKillPage(direction)) return FALSE;
  if (active->m_hWnd) active->CWnd::ShowWindow(SW_HIDE);
  active->m_bActive = FALSE;
  return TRUE;
}

BOOL CTevPageDialog::SetActivePage(CTevPageDialogPage* pPage, int direction) {
  if (pPage == nullptr) return FALSE;
  // Creation comes before the old page is left: if Create fails, the current page stays as it was.
  // m_pOwner is set before OnInitPage so that the page can reach this dialog there.
  if (!pPage->m_bCreated) {
    if (!pPage->Create(pPage->m_nTemplateId, this)) return FALSE;
    pPage->m_bCreated = TRUE;
    pPage->m_pOwner = this;
    if (!pPage->OnInitPage()) return FALSE;
  }
  CTevPageDialogPage* previous = GetActivePage();
  // Choosing the page already active succeeds without running its OnKillPage, OnShowPage or
  // OnSetPage.
  if (previous == pPage) return TRUE;
  if (!LeaveActivePage(direction)) return FALSE;
  CRect place;
  if (CWnd* holder = GetDlgItem(m_nPlaceholderId)) {
    // The holder's rectangle comes in screen coordinates, but a child window is moved in its
    // parent's client coordinates. Without a placeholder the page keeps its position.
    holder->GetWindowRect(&place);
    ScreenToClient(&place);
    pPage->MoveWindow(&place, FALSE);
  }
  pPage->EnableWindow(TRUE);
  pPage->CWnd::ShowWindow(SW_SHOW);
  pPage->Invalidate();
  pPage->OnShowPage();
  pPage->OnSetPage(previous, direction);
  // Set last, so GetActivePage still returns null while OnShowPage and OnSetPage run; the old page
  // reaches OnSetPage as an argument instead.
  pPage->m_bActive = TRUE;
  return TRUE;
}

BOOL CTevPageDialog::SetActivePageByKey(UINT key, int direction) { return SetActivePage(GetPageByKey(key), direction); }
BOOL CTevPageDialog::SetActivePageByIndex(int index, int direction) { return SetActivePage(GetPage(index), direction); }

BOOL CTevPageDialog::ActivateNextPage() {
  BOOL ok = SetActivePage(GetPage(GetActiveIndex() + 1), 1);
  EnableBack(TRUE);
  return ok;
}

BOOL CTevPageDialog::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Lets the Tab key travel into the controls of the child page. Pages have to be added before
  // this point for ShowFirstPage to find one.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  ShowFirstPage();
  return TRUE;
}

void CTevPageDialog::ShowFirstPage() {
  // Leaving first means SetActivePage finds no active page, so the hooks run even if the first
  // page was already showing, and OnSetPage gets a null previous page. With one page Finish is
  // enabled and Next is not; with three it is the reverse.
  if (!LeaveActivePage(-1)) return;
  EnableBack(FALSE);
  EnableFinish(GetPageCount() < 2);
  EnableNext(GetPageCount() >= 2);
  SetActivePage(GetFirstPage(), -1);
}

void CTevPageDialog::ShowLastPage() {
  if (!LeaveActivePage(-1)) return;
  EnableFinish(TRUE);
  EnableNext(FALSE);
  EnableBack(GetPageCount() > 1);
  SetActivePage(GetLastPage(), -1);
}

void CTevPageDialog::ShowFirstPageOnly() {
  SetActivePage(GetFirstPage(), -1);
  EnableBack(FALSE);
  EnableFinish(FALSE);
  CWnd::ShowWindow(SW_SHOWNORMAL);
}

void CTevPageDialog::OnBack() {
  CTevPageDialogPage* active = GetActivePage();
  if (active == nullptr) return;
  int key = active->GetPrevPageKey();
  if (key == -1) return;
  // Key 0 means the neighbour: from index 2 it gives page 1, and from index 0 it gives null, which
  // ends the step on the next line.
  CTevPageDialogPage* target = key ? GetPageByKey((UINT)key) : GetPage(GetPageIndex(active) - 1);
  if (target == nullptr || !SetActivePage(target, 0)) return;
  if (target == GetFirstPage()) {
    EnableBack(FALSE);
    EnableFinish(FALSE);
  }
  EnableNext(TRUE);
}

void CTevPageDialog::OnNext() {
  CTevPageDialogPage* active = GetActivePage();
  if (active == nullptr) return;
  int key = active->GetNextPageKey();
  if (key == -1) return;
  // A page can skip ahead by returning another page's key; a key that matches no page leaves the
  // current one in place.
  CTevPageDialogPage* target = key ? GetPageByKey((UINT)key) : GetPage(GetPageIndex(active) + 1);
  if (target == nullptr || !SetActivePage(target, 1)) return;
  if (target == GetLastPage()) {
    EnableNext(FALSE);
    EnableFinish(TRUE);
  }
  EnableBack(TRUE);
}

void CTevPageDialog::OnFinish() {
  CTevPageDialogPage* active = GetActivePage();
  if (active && !active->OnKillPage(-1)) return;
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) {
    CTevPageDialogPage* page = static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos));
    // Pages that were never created are not asked. The first refusal stops the finish, by which
    // time the pages before it in the list have already run OnFinishPage.
    if (page->m_bCreated && !page->OnFinishPage()) return;
  }
  if (!UpdateData(TRUE)) return;
  EndDialog(IDC_PAGE_FINISH);
}

void CTevPageDialog::OnCancel() {
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) {
    CTevPageDialogPage* page = static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos));
    // One created page answering FALSE keeps the whole dialog open.
    if (page->m_bCreated && !page->OnQueryCancelPage()) return;
  }
  CTevBaseDialog::OnCancel();
}

BOOL CTevPageDialog::ClosePage(CTevPageDialogPage* pPage) {
  if (pPage == nullptr || !pPage->m_bCreated) return TRUE;
  if (!pPage->OnKillPage(-1)) return FALSE;
  // Called while the page's window still exists, so the page can still read its controls. Clearing
  // m_bCreated afterwards lets SetActivePage create the page anew.
  pPage->OnPageDestroy();
  if (pPage->m_hWnd) pPage->DestroyWindow();
  pPage->m_bCreated = FALSE;
  pPage->m_bActive = FALSE;
  return TRUE;
}

void CTevPageDialog::OnDestroy() {
  // The result of ClosePage is not used, since the dialog is already going away. After OnFinish
  // the active page gets OnKillPage(-1) a second time here.
  for (POSITION pos = m_pages.GetHeadPosition(); pos;) ClosePage(static_cast<CTevPageDialogPage*>(m_pages.GetNext(pos)));
  CTevBaseDialog::OnDestroy();
}

void CTevPageDialog::SetTitle(UINT nID) {
  CString text;
  if (text.LoadString(nID)) SetWindowText(text);
}

void CTevPageDialog::SetFinishText(LPCSTR text) {
  if (CWnd* finish = GetDlgItem(IDC_PAGE_FINISH)) finish->SetWindowText(text);
}

void CTevPageDialog::SetFinishText(UINT nID) {
  CString text;
  if (text.LoadString(nID)) SetFinishText(text);
}
