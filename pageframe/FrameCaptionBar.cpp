/*
 * Creates the strip from a dialog template held in code and turns mouse actions on it into actions
 * of the parent frame. Create must find or register the template before the dialog bar is built
 * from it.
 */
#include "pageframe/FrameCaptionBar.h"

#include "pageframe/ChildFrame.h"
#include "win32/Dialogs.h"

namespace {

const platform::DialogTemplate kCaptionBarTemplate[] = {
    {IDD_FRAME_CAPTION_BAR, WS_CHILD | DS_SETFONT, 0, 0, 330, 11, "", nullptr, 0, "宋体", 9},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFrameCaptionBar, CDialogBarBase)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFrameCaptionBar::Create(CWnd* frame, UINT style, UINT controlId) {
  // Registered on first use only; later strips find the template already there.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_FRAME_CAPTION_BAR)))
    platform::RegisterDialogTemplates(kCaptionBarTemplate);
  return CDialogBar::Create(frame, IDD_FRAME_CAPTION_BAR, style | WS_CHILD, controlId);
}

// Only -1 stops the creation of the window; other base results are evened out to 0.
int CFrameCaptionBar::OnCreate(LPCREATESTRUCT cs) { return CDialogBarBase::OnCreate(cs) == -1 ? -1 : 0; }

void CFrameCaptionBar::OnLButtonDown(UINT flags, CPoint point) {
  // The frame moves as if its own caption were dragged.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  CDialogBarBase::OnLButtonDown(flags, point);
}

void CFrameCaptionBar::OnLButtonUp(UINT flags, CPoint point) { CDialogBarBase::OnLButtonUp(flags, point); }

void CFrameCaptionBar::OnLButtonDblClk(UINT flags, CPoint point) {
  // A parent of another class gives null, and the double click then gets only the base handling.
  if (auto* frame = DYNAMIC_DOWNCAST(CChildFrame, GetParent())) frame->ToggleFrameMaximise();
  CDialogBarBase::OnLButtonDblClk(flags, point);
}

void CFrameCaptionBar::OnPaint() {
  // Nothing to draw: the paint only ends the update.
  CPaintDC dc(this);
}

BOOL CFrameCaptionBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Reported as handled, so command 10070 never reaches the base class.
  if (LOWORD(wParam) == 10070) return TRUE;
  return CDialogBarBase::OnCommand(wParam, lParam);
}
