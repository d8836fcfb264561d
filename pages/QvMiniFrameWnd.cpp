/*
 * A small floating tool window whose buttons act on the active page instead of on itself. Commands
 * are passed on to the active page's frame or view, and keystrokes hide the window and go to the
 * view. It also hides when it loses focus or when a one-second timer finds the pointer outside it,
 * and it can be dragged by its body.
 */
#include "pages/QvMiniFrameWnd.h"

#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "resources/Resource.h"

namespace {

constexpr UINT kBarId = 28598;

CView* ActivePageView() {
  CPageFrameLink* link = GetPageFrameLink(GetActivePageFrameWnd());
  return link ? link->GetCutPageView() : nullptr;
}

}  // namespace

// The position is also the picture index, so 29874 appears twice, with pictures 7 and 11. A new id
// must lie within 29849 to 30013, or the message map will not forward it.
const UINT CQvMiniFrameWnd::kButtons[14] = {29878, 30013, 29849, 29862, 29981, 29974, 29864,
                                           29874, 29869, 29870, 30006, 29874, 29872, 29873};

IMPLEMENT_DYNCREATE(CQvMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CQvMiniFrameWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_KILLFOCUS()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_COMMAND_RANGE(ID_FILE_CLOSE, ID_FILE_SAVE_AS, OnFileCommand)
  ON_COMMAND(ID_FILE_PRINT, PrintActivePage)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, PrintPreviewActivePage)
  ON_COMMAND_RANGE(29849, 30013, OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(29849, 30013, OnUpdatePageRange)
END_MESSAGE_MAP()

CQvMiniFrameWnd::~CQvMiniFrameWnd() = default;

int CQvMiniFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  // Without the bar the window is still created, which is why OnSize tests the bar's handle.
  if (!m_bar.Create(0x50800300, client, this, kBarId)) return 0;
  m_bar.SetButtonSize(CSize(24, 24));
  m_bar.SetBitmapSize(CSize(24, 24));
  TBBUTTON buttons[14] = {};
  for (int i = 0; i < 14; i++) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = (int)kButtons[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = TBSTYLE_BUTTON;
  }
  m_bar.AddButtons(14, buttons);
  return 0;
}

void CQvMiniFrameWnd::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  if (m_bar.m_hWnd) m_bar.SendMessage(TB_AUTOSIZE, 0, 0);
}

void CQvMiniFrameWnd::OnKillFocus(CWnd* newWindow) {
  CFrameWnd::OnKillFocus(newWindow);
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

// SW_SHOW starts the one-second check; any other command stops it. OnKillFocus hides the window
// without touching the timer, which then ends at the first tick that finds the pointer outside.
void CQvMiniFrameWnd::ShowWithAutoHide(int showCommand) {
  ShowWindow(showCommand);
  if (showCommand == SW_SHOW) {
    m_nTimer = SetTimer((UINT_PTR)this, 1000, nullptr);
  } else if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
}

void CQvMiniFrameWnd::OnTimer(UINT_PTR id) {
  // The timer's id is this object's address; other timers go to the base class.
  if (id != (UINT_PTR)this) {
    CFrameWnd::OnTimer(id);
    return;
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  if (window.PtInRect(cursor)) return;
  ShowWindow(SW_HIDE);
  KillTimer(id);
  m_nTimer = 0;
}

BOOL CQvMiniFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message >= WM_KEYFIRST && msg->message <= 0x0109) {
    // The pointer is sent towards the top edge in the same column, the window hides, and the view
    // is made active before it receives the key.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ::SetCursorPos(cursor.x, -1);
    ShowWindow(SW_HIDE);
    if (CView* view = ActivePageView())
      if (::IsWindow(view->m_hWnd)) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->SetActiveView(view, TRUE);
        view->SendMessage(msg->message, msg->wParam, msg->lParam);
      }
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CQvMiniFrameWnd::OnPageCommand(UINT id) {
  if (CFrameWnd* frame = GetActivePageFrameWnd()) frame->SendMessage(WM_COMMAND, id, 0);
}

void CQvMiniFrameWnd::OnUpdatePageCommand(CCmdUI* ui) {
  if (ui) ui->Enable(GetActivePageFrameWnd() != nullptr);
}

void CQvMiniFrameWnd::PrintPreviewActivePage() {
  if (CView* view = ActivePageView()) view->SendMessage(WM_COMMAND, 57609, 0);
}

void CQvMiniFrameWnd::PrintActivePage() {
  if (CView* view = ActivePageView()) view->SendMessage(WM_COMMAND, 57607, 0);
}

void CQvMiniFrameWnd::OnFileCommand(UINT id) {
  // Only a CViewCutPage receives file commands; with any other active view nothing happens.
  if (CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, ActivePageView())) view->SendMessage(WM_COMMAND, id, 0);
}

// Dragging by the body: the window follows the mouse while the button is held.
void CQvMiniFrameWnd::OnLButtonDown(UINT flags, CPoint point) {
  Default();
  // The rectangle and the press point are both kept in screen coordinates, because client
  // coordinates shift as the window moves.
  GetWindowRect(&m_rcDrag);
  m_ptPress = point;
  ClientToScreen(&m_ptPress);
  m_bDragging = TRUE;
  SetCapture();
}

void CQvMiniFrameWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bDragging) {
    Default();
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  // Each move starts from the rectangle at the press, so rounding or missed moves never add up.
  // Pressed at (300, 200) with the pointer now at (310, 195), the window sits 10 right of and 5
  // above its starting place.
  CRect moved = m_rcDrag;
  moved.OffsetRect(screen - m_ptPress);
  MoveWindow(&moved);
}

void CQvMiniFrameWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_bDragging) {
    Default();
    return;
  }
  m_bDragging = FALSE;
  ReleaseCapture();
}
