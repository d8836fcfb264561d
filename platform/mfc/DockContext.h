#pragma once
// CDockContext: a bar's drag tracker. StartDrag follows the mouse with an inverted rectangle on the
// screen, thin where the bar would dock and thick where it would float, and docks or floats the bar
// where the button goes up; Ctrl held floats it anywhere, Shift held tries the other orientation
// first, Esc or the right button cancels. StartResize follows a sizing edge of a floating bar's
// frame: the bar is asked for the size that fits the length the edge gives, and takes the last one
// when the button goes up. ToggleDocking floats a docked bar or docks a floating one at the places
// it last had.
#include "mfc/DockBar.h"

class CDockContext {
public:
  explicit CDockContext(CControlBar* pBar);
  virtual ~CDockContext();

  virtual void StartDrag(CPoint pt);
  // nHitTest is the sizing edge (HTLEFT, HTRIGHT, HTTOP or HTBOTTOM) of the bar's floating frame.
  virtual void StartResize(int nHitTest, CPoint pt);
  virtual void ToggleDocking();

  void Move(CPoint pt);
  // The drop. Virtual so that a context of its own can place the bar where its dock bar wants it;
  // the tracking loop stays this one.
  virtual void EndDrag();
  // The edge moved: the bar's size for the new length, and the frame round it.
  void Stretch(CPoint pt);
  // The bar takes the length it showed last and floats in the frame drawn.
  virtual void EndResize();
  // Ctrl and Shift while dragging: the no-dock and the flip flags.
  void OnKey(int nChar, BOOL bDown);
  void CancelLoop();
  BOOL Track();
  DWORD CanDock();
  CDockBar* GetDockBar(DWORD dwOverDockStyle);
  void DrawFocusRect(BOOL bRemoveRect = FALSE);
  // The floating frame stands up: an upright bar, or a lying one turned by Shift.
  BOOL FloatsUpright() const;
  // A drag or a resize runs.
  BOOL IsTracking() const { return m_bDragging || m_nHitTest != 0; }

  CPoint m_ptLast;
  CRect m_rectLast;     // the rectangle on screen now
  CSize m_sizeLast;
  CRect m_rectDragHorz, m_rectDragVert;            // the bar docked across or upright
  CRect m_rectFrameDragHorz, m_rectFrameDragVert;  // the floating frame either way
  DWORD m_dwOverDockStyle;  // the side under the drag, 0 to float
  DWORD m_dwDockStyle;      // the sides the bar may dock at
  DWORD m_dwStyle;          // the bar's style when the drag began
  BOOL m_bFlip;
  BOOL m_bForceFrame;       // Ctrl held: float wherever it is
  HDC m_hDC;
  BOOL m_bDragging;
  int m_nHitTest;             // the edge a resize follows; 0 while none runs
  CRect m_rectRequestedSize;  // the bar as the mouse stretches it
  CRect m_rectActualSize;     // the bar at the size it fits
  CSize m_sizeFrameBorders;   // the floating frame round the bar
  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;

  // Where the bar last docked (dock bar id, rectangle in that dock bar) and floated.
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;

protected:
  // A bar docked on one of the frame's four dock bars: that dock bar and its place there.
  void RememberDockedPlace();
  // Ends the resize's loop and gives the bar the width it showed last; where its frame goes.
  CPoint CommitResize();

private:
  void InitLoop();
  BOOL m_bLockedDesktop;  // the screen shows only the outline's changes while it runs
};
