/*
 * Shows the printed pages of a view inside the frame. DoPrintPreview has the frame hide its view,
 * bars and menu, then puts a command bar and a CPreviewView in their place; OnEndPrintPreview
 * takes the same steps back. SetPrintView prepares the print info and a page bitmap whose DC takes
 * its attributes from the printer. Page, zoom and page-count changes meet in SetCurrentPage, which
 * lays out m_rectPages and repaints, and OnDraw renders the pages one after another through that
 * single bitmap. Closing destroys the preview object, so its members must not be touched after
 * OnPreviewClose.
 */
#include "mfc/PreviewView.h"

#include <algorithm>

#include "mfc/DC.h"
#include "mfc/Dialog.h"
#include "mfc/Document.h"
#include "mfc/FrameWnd.h"
#include "mfc/ThreadState.h"
#include "mfc/WinApp.h"

IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

namespace {

const int kGap = 8;  // grey round and between the pages

// The bar of preview commands; its buttons' commands go to the frame, and so to the preview.
const platform::DialogItem kBarItems[] = {
    {WC_BUTTON, AFX_ID_PREVIEW_PRINT, 4, 3, 40, 14, BS_PUSHBUTTON, "打印(&P)..."},
    {WC_BUTTON, AFX_ID_PREVIEW_NEXT, 48, 3, 40, 14, BS_PUSHBUTTON, "下一页(&N)"},
    {WC_BUTTON, AFX_ID_PREVIEW_PREV, 92, 3, 40, 14, BS_PUSHBUTTON, "上一页(&V)"},
    {WC_BUTTON, AFX_ID_PREVIEW_NUMPAGE, 136, 3, 40, 14, BS_PUSHBUTTON, "双页(&T)"},
    {WC_BUTTON, AFX_ID_PREVIEW_ZOOMIN, 180, 3, 40, 14, BS_PUSHBUTTON, "放大(&I)"},
    {WC_BUTTON, AFX_ID_PREVIEW_ZOOMOUT, 224, 3, 40, 14, BS_PUSHBUTTON, "缩小(&O)"},
    {WC_BUTTON, AFX_ID_PREVIEW_CLOSE, 268, 3, 40, 14, BS_PUSHBUTTON, "关闭(&C)"},
};
// Buttons are 40 units wide and start 44 apart, so the seventh ends at 268 + 40 = 308, inside the
// bar's 320.
const platform::DialogTemplate kBarTemplate = {AFX_IDD_PREVIEW_TOOLBAR, WS_CHILD | DS_CONTROL, 0, 0, 320, 20, "",
                                               kBarItems, (int)std::size(kBarItems)};

// A modeless child dialog that owns itself: PostNcDestroy deletes the object, so whoever holds a
// pointer ends the bar with DestroyWindow and then drops the pointer.
class CPreviewBar : public CDialog {
public:
  // Returning TRUE marks the command as handled, so the dialog's own command handling does not see
  // it as well.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  // The default handlers would end the dialog, but the bar has to stay until the preview closes.
  void OnOK() override {}
  void OnCancel() override {}
  void PostNcDestroy() override { delete this; }
  // The bar takes its height from the top of what the frame has left.
  LRESULT OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
    // A hidden bar claims no room, which is why DoPrintPreview forces WS_VISIBLE into the bar's
    // style.
    if (!IsWindowVisible()) return 0;
    CRect rc;
    GetWindowRect(&rc);
    int h = rc.Height();
    CRect place(layout->rect.left, layout->rect.top, layout->rect.right, layout->rect.top + h);
    // With no deferred-position handle the frame is only measuring: the remaining rectangle still
    // shrinks, but no window moves.
    if (layout->hDWP != nullptr)
      layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, place.left, place.top, place.Width(), h,
                                      SWP_NOZORDER | SWP_NOACTIVATE);
    // What is left for the later windows starts below the bar: with top 0 and a height of 30, the
    // pane begins at 30.
    layout->rect.top += h;
    layout->sizeTotal.cy += h;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPreviewBar, CDialog)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

void PreviewCloseProc(CFrameWnd* pFrameWnd) {
  // Does nothing unless the frame's active view is a preview, since the cast below relies on that.
  CView* pView = pFrameWnd->GetActiveView();
  if (pView != nullptr && pView->IsKindOf(RUNTIME_CLASS(CPreviewView))) static_cast<CPreviewView*>(pView)->OnPreviewClose();
}

}  // namespace

// inPreview starts false, so a call to leave the preview with a state that never entered it
// restores nothing.
CPrintPreviewState::CPrintPreviewState()
    : nIDMainPane(AFX_IDW_PANE_FIRST), hMenu(nullptr), dwStates(0), hWndFocus(nullptr), hAccelTable(nullptr),
      wParentID(0), lpfnCloseProc(PreviewCloseProc), pViewActiveOld(nullptr), inPreview(false) {}

// ---- the frame's side: it hides its view, bars and menu while the preview has its place

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  // Without a state there is nowhere to keep what gets hidden, so neither direction runs.
  if (pState == nullptr) return;
  if (bPreview) {
    pState->inPreview = true;
    pState->hMenu = ::GetMenu(m_hWnd);
    // Taking the menu off the window does not destroy it; the saved handle is put back when the
    // preview ends.
    if (pState->hMenu != nullptr) ::SetMenu(m_hWnd, nullptr);
    pState->hAccelTable = m_hAccelTable;
    // With no table the frame's shortcut keys are not translated during the preview.
    m_hAccelTable = nullptr;
    pState->hWndFocus = ::GetFocus();
    pState->hiddenBars.clear();
    // Only bars that are visible now are recorded, so one the user had already hidden stays hidden
    // after the preview. The preview's own bar lies in the same id range and is left out by name.
    for (HWND h = ::GetTopWindow(m_hWnd); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
      UINT id = (UINT)::GetDlgCtrlID(h);
      if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && id != AFX_IDW_PREVIEW_BAR &&
          ::IsWindowVisible(h)) {
        pState->hiddenBars.push_back(h);
        ::ShowWindow(h, SW_HIDE);
      }
    }
    // The hidden view gives up its pane id as well, because the preview window is created with
    // AFX_IDW_PANE_FIRST and the layout finds the pane to fill by that id.
    if (HWND hPane = ::GetDlgItem(m_hWnd, pState->nIDMainPane)) {
      ::ShowWindow(hPane, SW_HIDE);
      ::SetWindowLong(hPane, GWL_ID, AFX_IDW_PANE_SAVE);
    }
  } else if (pState->inPreview) {
    // Clearing the flag first makes the restore run once per preview; a second call falls through
    // to the layout.
    pState->inPreview = false;
    if (HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_SAVE)) {
      ::SetWindowLong(hPane, GWL_ID, (LONG)pState->nIDMainPane);
      ::ShowWindow(hPane, SW_SHOW);
    }
    // A bar may have been destroyed during the preview, so each handle is checked before it is
    // shown.
    for (HWND h : pState->hiddenBars)
      if (::IsWindow(h)) ::ShowWindow(h, SW_SHOW);
    pState->hiddenBars.clear();
    if (pState->hMenu != nullptr) ::SetMenu(m_hWnd, pState->hMenu);
    m_hAccelTable = pState->hAccelTable;
    if (pState->hWndFocus != nullptr && ::IsWindow(pState->hWndFocus)) ::SetFocus(pState->hWndFocus);
  }
  // Both directions change which bars and which pane take part, so the frame's area is shared out
  // again.
  RecalcLayout();
}

// ---- the view's side

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState) {
  // When the main window is a frame it hosts the preview, even if this view sits in another frame
  // such as an MDI child. Otherwise the view's own frame does.
  CWnd* pMain = AfxGetMainWnd();
  CFrameWnd* pParent = pMain != nullptr && pMain->IsFrameWnd() ? static_cast<CFrameWnd*>(pMain) : GetParentFrame();
  if (pParent == nullptr || pPreviewViewClass == nullptr) return FALSE;
  CObject* pObject = pPreviewViewClass->CreateObject();
  // The caller chooses the class, so the object is checked before the cast to CPreviewView.
  if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CPreviewView))) {
    delete pObject;
    return FALSE;
  }
  CPreviewView* pView = static_cast<CPreviewView*>(pObject);
  pView->m_pPreviewState = pState;
  pParent->OnSetPreviewMode(TRUE, pState);

  // The bar comes from the program's template when it has one, else from the layer's own.
  CPreviewBar* pBar = new CPreviewBar;
  const platform::DialogTemplate* templ = platform::FindDialogTemplate(MAKEINTRESOURCE(nIDResource));
  // The structure is copied so that the style change below does not alter the shared template. A
  // template written as a captioned popup thus becomes a plain visible child of the frame.
  platform::DialogTemplate bar = templ != nullptr ? *templ : kBarTemplate;
  bar.style = (bar.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE | DS_CONTROL;
  if (!pBar->CreateIndirect(&bar, pParent)) {
    pParent->OnSetPreviewMode(FALSE, pState);
    delete pBar;
    delete pView;
    return FALSE;
  }
  ::SetWindowLong(pBar->m_hWnd, GWL_ID, AFX_IDW_PREVIEW_BAR);
  pView->m_pToolBar = pBar;

  // The context ties the preview to this view's document and frame while its window is being
  // created.
  CCreateContext context;
  context.m_pCurrentFrame = pParent;
  context.m_pCurrentDoc = GetDocument();
  context.m_pLastView = this;
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), pParent, AFX_IDW_PANE_FIRST, &context)) {
    pParent->OnSetPreviewMode(FALSE, pState);
    pBar->DestroyWindow();
    return FALSE;  // the view deleted itself with its window
  }
  // Saved before SetActiveView replaces it, so that OnEndPrintPreview can make it active again.
  pState->pViewActiveOld = pParent->GetActiveView();
  if (CView* pActive = pParent->GetActiveView()) pActive->OnActivateView(FALSE, pActive, pActive);
  // The printed view may decline to prepare, or there may be no printer DC. OnPreviewClose has
  // then put the frame back, and TRUE keeps OnFilePrintPreview from reporting a failed command.
  if (!pView->SetPrintView(pPrintView)) {
    pView->OnPreviewClose();
    return TRUE;  // the preview has already ended
  }
  pParent->SetActiveView(pView);
  // Update commands reach the preview through the frame's active view, so the buttons are
  // refreshed again after SetActiveView; the refresh made inside SetPrintView came too early for
  // that.
  pView->UpdateBar();
  pParent->RecalcLayout();
  pParent->UpdateWindow();
  return TRUE;
}

void CView::OnFilePrintPreview() {
  // DoPrintPreview returns while the preview is still open, so the state has to outlive this call
  // and cannot be a local object.
  CPrintPreviewState* pState = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), pState)) {
    AfxMessageBox(AfxPrintString(AFX_IDP_COMMAND_FAILURE));
    delete pState;
  }
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
  // The view releases its printing resources first, while the DC and the print info still exist.
  if (pView->m_pPrintView != nullptr) pView->m_pPrintView->OnEndPrinting(pDC, pInfo);
  CFrameWnd* pParent = pView->GetParentFrame();
  CPrintPreviewState* pState = pView->m_pPreviewState;
  if (pParent != nullptr) {
    pParent->OnSetPreviewMode(FALSE, pState);
    // The old view becomes active before the preview is destroyed, so the frame is not left
    // pointing at a deleted view.
    pParent->SetActiveView(pState != nullptr ? pState->pViewActiveOld : nullptr);
  }
  // If this view lives in another frame than the host, the host's SetActiveView does not cover it,
  // and it is told directly.
  if (pParent != GetParentFrame()) OnActivateView(TRUE, this, this);
  // The preview deletes itself with its window, and pDC and pInfo go with it; from here on only
  // pParent may be used.
  pView->DestroyWindow();
  if (pParent != nullptr) {
    // The restored view and the preview held the same default pane id until the window went, so
    // the layout is run once more with the view alone.
    pParent->RecalcLayout();
    pParent->SendMessage(WM_SETMESSAGESTRING, (WPARAM)AFX_IDS_IDLEMESSAGE, 0);
    pParent->UpdateWindow();
  }
}

// ---- the preview

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

CPreviewView::CPreviewView()
    : m_pPreviewState(nullptr), m_pToolBar(nullptr), m_pOrigView(nullptr), m_pPrintView(nullptr),
      m_pPreviewDC(nullptr), m_pPreviewInfo(nullptr), m_nZoomState(ZOOM_OUT), m_nZoomOutPages(1), m_nPages(1),
      m_nMaxPages(2), m_nCurrentPage(1) {}

CPreviewView::~CPreviewView() {
  if (m_pPreviewDC != nullptr) {
    // The page bitmap and its DC are ours; the printer DC belongs to the print info.
    HDC hMem = m_pPreviewDC->m_hDC;
    // The handles are cleared so that deleting the CDC does not delete them too; the bitmap DC is
    // released by hand below.
    m_pPreviewDC->m_hDC = m_pPreviewDC->m_hAttribDC = nullptr;
    // The bitmap is fetched before its DC goes and deleted after it, since a bitmap cannot be
    // deleted while it is selected into a DC.
    if (hMem != nullptr) {
      HGDIOBJ hBitmap = ::GetCurrentObject(hMem, OBJ_BITMAP);
      ::DeleteDC(hMem);
      ::DeleteObject(hBitmap);
    }
    delete m_pPreviewDC;
  }
  // CPrintInfo's destructor deletes the printer DC, so it runs after the CDC that borrowed that DC
  // for its attributes.
  delete m_pPreviewInfo;
  delete m_pPreviewState;
}

BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  m_pPrintView = pPrintView;
  m_pOrigView = pPrintView;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  // The view sets the page range here and has to leave a printer DC in m_pPD; without one there is
  // nothing to measure pages with.
  if (!m_pPrintView->OnPreparePrinting(m_pPreviewInfo)) return FALSE;
  HDC hPrinter = m_pPreviewInfo->m_pPD->m_pd.hDC;
  if (hPrinter == nullptr) return FALSE;
  HDC hMem = ::CreateCompatibleDC(hPrinter);
  // The bitmap holds one whole page at printer resolution: 8 by 10 printable inches at 300 dots
  // each way make 2400 by 3000 pixels.
  CSize page(::GetDeviceCaps(hPrinter, HORZRES), ::GetDeviceCaps(hPrinter, VERTRES));
  HBITMAP hPage = ::CreateCompatibleBitmap(hPrinter, page.cx, page.cy);
  if (hMem == nullptr || hPage == nullptr) {
    if (hPage != nullptr) ::DeleteObject(hPage);
    if (hMem != nullptr) ::DeleteDC(hMem);
    return FALSE;
  }
  ::SelectObject(hMem, hPage);
  m_pPreviewDC = new CDC;
  m_pPreviewDC->m_hDC = hMem;
  // Output goes to the bitmap while metrics come from the printer, so text breaks where it would
  // on paper.
  m_pPreviewDC->m_hAttribDC = hPrinter;
  m_pPreviewDC->m_bPrinting = TRUE;
  // Runs before the page count and page range are read, because a view may set either of them
  // while it begins printing.
  m_pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
  // The view's wish is held to 1 or 2: 0, meaning no wish, gives 1, and 5 gives 2.
  m_nPages = std::clamp<UINT>(m_pPreviewInfo->m_nNumPreviewPages, 1, m_nMaxPages);
  m_nZoomOutPages = m_nPages;
  SetCurrentPage(m_pPreviewInfo->m_nCurPage, TRUE);
  return TRUE;
}

CSize CPreviewView::PrinterPageSize() const {
  HDC h = m_pPreviewDC != nullptr ? m_pPreviewDC->m_hAttribDC : nullptr;
  // Before there is a printer DC a fixed nonzero size is returned, so the divisions by page size
  // still have a divisor.
  return h != nullptr ? CSize(::GetDeviceCaps(h, HORZRES), ::GetDeviceCaps(h, VERTRES)) : CSize(827, 1169);
}

// CPrintInfo starts with a maximum of 0xffff, so a view that sets no length has 65535 as its last
// page.
UINT CPreviewView::LastPage() const { return m_pPreviewInfo != nullptr ? m_pPreviewInfo->GetMaxPage() : 1; }

// Zoomed out, the pages fit the window side by side; zoomed in, one page is as wide as the window
// or at its printed size on the screen, and scrolls.
void CPreviewView::LayoutPages() {
  CRect client;
  GetClientRect(&client);
  CSize paper = PrinterPageSize();
  UINT n = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
  double scale;
  if (m_nZoomState == ZOOM_OUT) {
    // Two pages of 2000 by 3000 in a client area of 1100 by 766: the height gives 750 / 3000 =
    // 0.25, the width (1100 - 24) / 2 = 538, so 0.269. The smaller scale wins, and each page
    // becomes 500 by 750.
    double byHeight = double(std::max(1, (int)client.Height() - 2 * kGap)) / paper.cy;
    // n is unsigned, so the difference is cast to int before dividing: a width of 10 with two
    // pages gives -14, then -7, and max raises it to 1, which keeps the scale positive.
    double byWidth = double(std::max(1, (int)(client.Width() - (n + 1) * kGap) / (int)n)) / paper.cx;
    scale = std::min(byHeight, byWidth);
  } else if (m_nZoomState == ZOOM_MIDDLE) {
    scale = double(std::max(1, (int)client.Width() - 2 * kGap)) / paper.cx;
  } else {
    HDC hScreen = ::GetDC(nullptr);
    // Screen dots over printer dots per inch: 96 / 600 = 0.16 turns a page 4800 dots wide into 768
    // pixels.
    scale = double(::GetDeviceCaps(hScreen, LOGPIXELSX)) / ::GetDeviceCaps(m_pPreviewDC->m_hAttribDC, LOGPIXELSX);
    ::ReleaseDC(nullptr, hScreen);
  }
  CSize size((int)(paper.cx * scale), (int)(paper.cy * scale));
  int total = (int)n * size.cx + ((int)n - 1) * kGap;
  // Centres the row but keeps at least one gap at the left. In the example above the total is
  // 1008, so the pages start at (1100 - 1008) / 2 = 46 and at 46 + 500 + 8 = 554.
  int x = std::max(kGap, (int)(client.Width() - total) / 2);
  // An empty rectangle tells OnDraw and FindPageRect that no page is there, so a leftover second
  // page has to be cleared.
  for (UINT i = 0; i < 2; ++i) m_rectPages[i].SetRectEmpty();
  for (UINT i = 0; i < n; ++i) {
    m_rectPages[i] = CRect(x, kGap, x + size.cx, kGap + size.cy);
    x += size.cx + kGap;
  }
  if (m_nZoomState == ZOOM_OUT) {
    // A zero size leaves nothing to scroll, as fitted pages lie wholly inside the window.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
  } else {
    SetScrollSizes(MM_TEXT, CSize(size.cx + 2 * kGap, size.cy + 2 * kGap), CSize(client.Width(), client.Height()),
                   CSize(16, 16));
  }
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  UINT last = LastPage();
  UINT first = m_pPreviewInfo != nullptr ? m_pPreviewInfo->GetMinPage() : 1;
  // Of pages 1 to 5, asking for 9 gives 5 and asking for 0 gives 1. Callers may therefore step
  // past either end without checking.
  m_nCurrentPage = std::max(first, std::min(nPage, last));
  if (m_hWnd != nullptr) {
    LayoutPages();
    Invalidate(TRUE);
    UpdateBar();
  }
  // With two pages side by side and the last one current, 5 - 5 + 1 = 1 page is announced instead
  // of two.
  UINT shown = m_nZoomState == ZOOM_OUT ? std::min<UINT>(m_nPages, last - m_nCurrentPage + 1) : 1;
  OnDisplayPageNumber(m_nCurrentPage, shown);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint) {
  if (nNewState > ZOOM_IN) return;
  // The page count chosen for the fitted view is kept while one page is enlarged, and comes back
  // on zooming out.
  if (nNewState != ZOOM_OUT && m_nZoomState == ZOOM_OUT) m_nZoomOutPages = m_nPages;
  m_nZoomState = nNewState;
  if (nNewState == ZOOM_OUT) m_nPages = m_nZoomOutPages;
  SetCurrentPage(nPage, TRUE);
}

BOOL CPreviewView::FindPageRect(CPoint& point, UINT& nPage) {
  // m_rectPages is in scrolled coordinates, so the scroll position is added to the client point
  // before the test.
  CPoint pt = point + GetDeviceScrollPosition();
  CSize paper = PrinterPageSize();
  for (UINT i = 0; i < 2; ++i) {
    const CRect& rc = m_rectPages[i];
    if (rc.IsRectEmpty() || !rc.PtInRect(pt)) continue;
    // The second rectangle is laid out even when the current page is the last, so this number can
    // be one too high; SetCurrentPage brings it back into range.
    nPage = m_nCurrentPage + i;
    // Scales from screen to page: in a sheet 500 wide that starts at 46, x = 146 lies 100 in, and
    // on a 2000 dot page that is 400. The product is formed in 64 bits so it cannot overflow. On a
    // miss neither argument is changed.
    point = CPoint((int)((long long)(pt.x - rc.left) * paper.cx / rc.Width()),
                   (int)((long long)(pt.y - rc.top) * paper.cy / rc.Height()));
    return TRUE;
  }
  return FALSE;
}

void CPreviewView::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
  if (m_pPreviewInfo == nullptr) return;
  // "page n" for one page, "pages n-m" for two: the two lines of the description.
  CString desc = m_pPreviewInfo->m_strPageDesc;
  // "Page %u\nPages %u-%u\n" splits at the first newline into one text with a single number and
  // one with two. A description with no newline serves both cases.
  int nl = desc.Find('\n');
  CString one = nl >= 0 ? desc.Left(nl) : desc;
  CString two = nl >= 0 ? desc.Mid(nl + 1) : desc;
  two.Remove('\n');
  CString text;
  if (nPagesDisplayed <= 1) text.Format(one, nPage);
  else text.Format(two, nPage, nPage + nPagesDisplayed - 1);
  if (CFrameWnd* pFrame = GetParentFrame()) pFrame->SetMessageText(text);
}

void CPreviewView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // Fitted pages do not scroll. When zoomed in, the scroll view's origin is needed, because OnDraw
  // uses rectangles in scrolled coordinates.
  if (m_nZoomState == ZOOM_OUT) CView::OnPrepareDC(pDC, pInfo);
  else CScrollView::OnPrepareDC(pDC, pInfo);
}

// One page: the printed view draws it at the printer's resolution, and it is shrunk onto the screen.
BOOL CPreviewView::RenderPage(UINT nPage, CDC* pDC, const CRect& rcPage) {
  HDC hMem = m_pPreviewDC->m_hDC, hPrinter = m_pPreviewDC->m_hAttribDC;
  // The bitmap is shared by all pages, so it is wiped white to this size before drawing, or the
  // page before would show through.
  CSize paper = PrinterPageSize();
  ::PatBlt(hMem, 0, 0, paper.cx, paper.cy, WHITENESS);
  // The printed view may change mapping, fonts and origins on both DCs; saving and restoring them
  // lets the next page start from the same state.
  int savedMem = ::SaveDC(hMem), savedPrinter = ::SaveDC(hPrinter);
  m_pPreviewInfo->m_nCurPage = nPage;
  // Set again for each page, because OnPrepareDC clears it when the view finds that the page lies
  // past the end.
  m_pPreviewInfo->m_bContinuePrinting = TRUE;
  m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
  BOOL printed = m_pPreviewInfo->m_bContinuePrinting;
  if (printed) {
    m_pPreviewInfo->m_rectDraw.SetRect(0, 0, paper.cx, paper.cy);
    // Converted after OnPrepareDC, since the logical units depend on the mapping mode chosen
    // there.
    m_pPreviewDC->DPtoLP(&m_pPreviewInfo->m_rectDraw);
    m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
  }
  ::RestoreDC(hMem, savedMem);
  ::RestoreDC(hPrinter, savedPrinter);
  // HALFTONE averages the dots that are dropped, so thin lines and small text survive the
  // shrinking.
  int oldMode = ::SetStretchBltMode(pDC->m_hDC, HALFTONE);
  ::StretchBlt(pDC->m_hDC, rcPage.left, rcPage.top, rcPage.Width(), rcPage.Height(), hMem, 0, 0, paper.cx, paper.cy,
               SRCCOPY);
  ::SetStretchBltMode(pDC->m_hDC, oldMode);
  return printed;
}

void CPreviewView::OnDraw(CDC* pDC) {
  // The window exists before SetPrintView has run, so a paint can arrive with nothing to draw yet.
  if (m_pPreviewDC == nullptr || m_pPrintView == nullptr) return;
  for (UINT i = 0; i < 2; ++i) {
    const CRect& rc = m_rectPages[i];
    if (rc.IsRectEmpty() || m_nCurrentPage + i > LastPage()) continue;
    // A frame and a shadow round the sheet.
    CRect shadow = rc;
    shadow.OffsetRect(3, 3);
    pDC->FillSolidRect(&shadow, ::GetSysColor(COLOR_3DDKSHADOW));
    // FALSE means the view ended printing at this page, so no further page is tried.
    if (!RenderPage(m_nCurrentPage + i, pDC, rc)) break;
    CRect frame = rc;
    frame.InflateRect(1, 1);
    pDC->FrameRect(&frame, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
  }
  // RenderPage moved the page number on; it goes back to the current page for later users of the
  // print info.
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
}

BOOL CPreviewView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_APPWORKSPACE));
  return TRUE;
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
  // The base CView handler is called, as LayoutPages sets the scroll sizes itself.
  CView::OnSize(nType, cx, cy);
  // At the closest zoom the layout reads the printer DC, so it waits until SetPrintView has made
  // one.
  if (m_pPreviewDC != nullptr) LayoutPages();
  Invalidate(TRUE);
}

void CPreviewView::UpdateBar() {
  if (m_pToolBar == nullptr || !::IsWindow(m_pToolBar->m_hWnd)) return;
  CFrameWnd* pFrame = GetParentFrame();
  CCmdTarget* pTarget = pFrame != nullptr ? static_cast<CCmdTarget*>(pFrame) : this;
  for (HWND h = ::GetTopWindow(m_pToolBar->m_hWnd); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CCmdUI state;
    state.m_nID = (UINT)::GetDlgCtrlID(h);
    state.m_pOther = CWnd::FromHandle(h);
    // FALSE leaves a button without an update handler, such as Print or Close, as it is.
    state.DoUpdate(pTarget, FALSE);
  }
}

void CPreviewView::OnPreviewClose() {
  if (m_pToolBar != nullptr) {
    // The bar deletes itself here, so the pointer is cleared at once and a later UpdateBar finds
    // no bar.
    if (::IsWindow(m_pToolBar->m_hWnd)) m_pToolBar->DestroyWindow();
    m_pToolBar = nullptr;
  }
  CView* pPrintView = m_pPrintView != nullptr ? m_pPrintView : m_pOrigView;
  if (pPrintView != nullptr) {
    pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
  } else if (CFrameWnd* pFrame = GetParentFrame()) {
    // Reached when no printed view was set: with nobody to call OnEndPrintPreview on, the frame is
    // restored directly.
    pFrame->OnSetPreviewMode(FALSE, m_pPreviewState);
    DestroyWindow();
  }
}

void CPreviewView::OnPreviewPrint() {
  // Fetched into a local before the close, and the ordinary print command then reaches the view
  // that has become active again.
  CWnd* pMain = AfxGetMainWnd();
  OnPreviewClose();  // this object is gone from here on
  if (pMain != nullptr && ::IsWindow(pMain->m_hWnd)) pMain->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

// Steps by a single page even with two shown, so pages 1-2 are followed by 2-3.
void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }
// The number is unsigned: 0 - 1 would wrap to a huge value and be clamped to the last page.
void CPreviewView::OnPrevPage() { SetCurrentPage(m_nCurrentPage > 1 ? m_nCurrentPage - 1 : 1, TRUE); }

void CPreviewView::OnNumPageChange() {
  m_nPages = m_nPages == 1 ? std::min<UINT>(2, m_nMaxPages) : 1;
  m_nZoomOutPages = m_nPages;
  SetCurrentPage(m_nCurrentPage, TRUE);
}

void CPreviewView::OnZoomIn() {
  if (m_nZoomState < ZOOM_IN) SetZoomState(m_nZoomState + 1, m_nCurrentPage, CPoint(0, 0));
}

void CPreviewView::OnZoomOut() {
  if (m_nZoomState > ZOOM_OUT) SetZoomState(m_nZoomState - 1, m_nCurrentPage, CPoint(0, 0));
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // The label names what a press will do: "two pages" while one is shown.
  pCmdUI->SetText(AfxPrintString(m_nPages == 1 ? AFX_IDS_TWOPAGE : AFX_IDS_ONEPAGE));
  // Disabled for a document of one page, unless two places are shown and the user needs the way
  // back.
  pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 &&
                 (m_pPreviewInfo == nullptr || m_pPreviewInfo->GetMaxPage() > 1 || m_nPages > 1));
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  UINT shown = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
  // The last page on view decides: showing 3 and 4 of 4, 3 + 2 - 1 = 4 is not below 4, and the
  // button is disabled.
  pCmdUI->Enable(m_nCurrentPage + shown - 1 < LastPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPreviewInfo != nullptr && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_OUT); }

// A click on a page zooms in on it; at the closest zoom it zooms all the way out.
void CPreviewView::OnLButtonDown(UINT, CPoint point) {
  UINT nPage = 0;
  if (!FindPageRect(point, nPage)) return;
  // The clicked page becomes the current one, so with two pages up a click on the right-hand sheet
  // enlarges that sheet.
  SetZoomState(m_nZoomState == ZOOM_IN ? ZOOM_OUT : m_nZoomState + 1, nPage, point);
}

void CPreviewView::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    // This destroys the object, so nothing after the switch may use a member.
    case VK_ESCAPE: OnPreviewClose(); break;
    case VK_NEXT: OnNextPage(); break;
    case VK_PRIOR: OnPrevPage(); break;
    default: break;
  }
}
