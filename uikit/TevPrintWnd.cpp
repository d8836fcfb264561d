/*
 * Shows a print preview whose bar edits the page layout, and supplies the frame for such a
 * preview. Edits in the bar arrive at OnCmdMsg, pass to OnLayoutEdit, change the shared layout
 * record and cause a redraw. Closing is done by posted WM_CLOSE messages. When the frame is
 * destroyed it sends the print-done message to the view that started it, and its destructor then
 * clears that view's pointer to the frame.
 */
#include "uikit/TevPrintWnd.h"

#include <cstdlib>

#include "resources/Resource.h"
#include "globals/Messages.h"

PrintPageLayout* GetPrintPageLayout() {
  // Built on the first call and kept until the process ends, so margins carry over from one
  // preview to the next. Callers share this one record and must not delete it.
  static PrintPageLayout layout;
  return &layout;
}

// ---- CTevNewsPreView

IMPLEMENT_DYNCREATE(CTevNewsPreView, CPreviewView)

BEGIN_MESSAGE_MAP(CTevNewsPreView, CPreviewView)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
END_MESSAGE_MAP()

CTevNewsPreView::CTevNewsPreView() : m_bLayoutEditable(TRUE) {}

int CTevNewsPreView::OnCreate(LPCREATESTRUCT lpcs) {
  PrintPageLayout* layout = GetPrintPageLayout();
  // Unlike the margins, the title starts empty in each preview.
  layout->title.Empty();
  if (CPreviewView::OnCreate(lpcs) == -1) return -1;
  CFrameWnd* frame = GetParentFrame();
  CDialogBar* bar = new CDialogBar;
  if (!frame || !bar->Create(frame, IDD_PREVIEW_BAR, CBRS_TOP | CBRS_TOOLTIPS, AFX_IDW_PREVIEW_BAR)) {
    // Deleted by hand because m_bAutoDelete is not set yet; once it is set below, the bar object
    // goes with its window.
    delete bar;  // the preview goes on without its bar
    return 0;
  }
  bar->m_bAutoDelete = TRUE;
  m_pToolBar = bar;
  CString text;
  text.Format("%i", layout->left);
  bar->SetDlgItemText(IDC_PRINT_LEFT, text);
  text.Format("%i", layout->top);
  bar->SetDlgItemText(IDC_PRINT_TOP, text);
  // Here g_nMsgPrintOnPrint is a local control id that hides the outer name PrintDoneMessage
  // returns; OnLayoutEdit does the same with its parameter.
  for (int g_nMsgPrintOnPrint : {IDC_PRINT_LEFT, IDC_PRINT_TOP, IDC_PRINT_TITLE})
    if (CWnd* edit = bar->GetDlgItem(g_nMsgPrintOnPrint)) edit->EnableWindow(m_bLayoutEditable);
  return 0;
}

BOOL CTevNewsPreView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The bar's edits: a change is stored and the pages drawn again; other notices are swallowed.
  if (nID >= (UINT)IDC_PRINT_TITLE && nID <= (UINT)IDC_PRINT_BOTTOM && nCode != (int)CN_UPDATE_COMMAND_UI && nCode != CN_COMMAND) {
    // A non-null pHandlerInfo means the framework is just asking whether a handler exists, so
    // nothing is stored then.
    if (nCode == EN_CHANGE && !pHandlerInfo) OnLayoutEdit(nID);
    return TRUE;
  }
  return CPreviewView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CTevNewsPreView::OnLayoutEdit(UINT g_nMsgPrintOnPrint) {
  if (!m_pToolBar) return;
  CString text;
  m_pToolBar->GetDlgItemText((int)g_nMsgPrintOnPrint, text);
  PrintPageLayout* layout = GetPrintPageLayout();
  switch (g_nMsgPrintOnPrint) {
    case IDC_PRINT_TITLE: layout->title = text; break;
    // atoi yields 0 for an empty or non-numeric field, so clearing the box sets the margin to 0,
    // while "12" sets 12.
    case IDC_PRINT_LEFT: layout->left = atoi(text); break;
    case IDC_PRINT_TOP: layout->top = atoi(text); break;
    case IDC_PRINT_RIGHT: layout->right = atoi(text); break;
    case IDC_PRINT_BOTTOM: layout->bottom = atoi(text); break;
  }
  Invalidate(TRUE);
}

void CTevNewsPreView::ClosePreview() {
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  if (top) ::SetFocus(top);
  // Posted, not sent, so the handler that called this can return before the windows are destroyed.
  PostMessage(WM_CLOSE);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}

void CTevNewsPreView::OnPreviewClose() { ClosePreview(); }

void CTevNewsPreView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE) {
    ClosePreview();
    return;
  }
  CPreviewView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CTevNewsPreView::OnPreviewPrint() {
  // SendMessage returns after the print command has been handled, so the preview is still open
  // while that runs.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  ClosePreview();
}

void CTevNewsPreView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // Without preview info the document counts as 0 pages, and the button then depends on m_nPages.
  // Zoomed out, with m_nMaxPages 2 and a document of 5 pages, it is enabled; with 1 page shown of
  // a document of 1 it is not.
  UINT docPages = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 0;
  pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (docPages > 1 || m_nPages > 1));
}

// ---- CTevPrintWnd

IMPLEMENT_DYNCREATE(CTevPrintWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CTevPrintWnd, CFrameWnd)
  ON_WM_KEYDOWN()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

UINT CTevPrintWnd::PrintDoneMessage() {
  return g_nMsgPrintOnPrint;
}

// The window handles are kept beside the pointers so that OnDestroy can test them with IsWindow
// without touching objects that may be gone.
CTevPrintWnd::CTevPrintWnd(CWnd* owner, CTevPrintWnd** slot, CWnd* view)
    : m_pOwnerWnd(owner), m_ppSlot(slot), m_pView(view), m_hView(AfxHwndOf(view)), m_hOwner(AfxHwndOf(owner)) {}

CTevPrintWnd::~CTevPrintWnd() {
  // The view's next preview command must build a new frame.
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
}

CWnd* CTevPrintWnd::GetOwnerWnd() const { return m_pOwnerWnd ? m_pOwnerWnd : GetParent(); }

void CTevPrintWnd::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_ESCAPE)
    PostMessage(WM_CLOSE);
  else
    Default();
}

void CTevPrintWnd::OnDestroy() {
  CFrameWnd::OnDestroy();
  // Sent before the destructor clears the slot, so the view's pointer still names this frame while
  // it handles the message.
  if (m_hView && ::IsWindow(m_hView)) ::SendMessage(m_hView, PrintDoneMessage(), 0, 0);
  if (m_hOwner && ::IsWindow(m_hOwner)) ::SetFocus(m_hOwner);
}

// Answers a parent's layout pass without claiming any room in it.
LRESULT CTevPrintWnd::OnSizeParent(WPARAM, LPARAM) { return 0; }
