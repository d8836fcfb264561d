#pragma once
// Drags the gap between two child windows of a dialog to resize them, as a splitter bar does. Not
// a window: the dialog owns it and feeds it its mouse messages; the result comes back to the
// dialog as message 2025 (wParam 1 and the horizontal move, or 0 and the vertical move).
#include "mfc/Afx.h"

#define WM_PAGE_DRAG_DONE 2025

class CPageDragTracker {
public:
  CPageDragTracker();
  virtual ~CPageDragTracker();

  // Points in the owner's client coordinates; TRUE when the tracker took the message.
  virtual BOOL OnMouseMove(UINT nFlags, CPoint point);
  virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
  virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);

  void SetOwner(CWnd* pFirst) { m_pFirst = pFirst; }
  void SetTarget(CWnd* pSecond) { m_pSecond = pSecond; }
  BOOL GetHotRect(CRect& rect);
  // Moves an edge of the window (1 right or bottom, 0 left or top, 2 the whole window) by diff.
  void StretchWindow(CWnd* pWnd, int diff, int edge, BOOL horizontal);
  BOOL IsDragging() const { return m_bDragging; }
  const CRect& GetFeedbackRect() const { return m_rcFeedback; }

  CWnd* m_pFirst;
  CWnd* m_pSecond;
  DWORD m_nFlags;  // bit 0: side by side
  CWnd* m_pOwner;

protected:
  void DrawFeedback();
  int Clamp(CPoint point) const;

  BOOL m_bDragging;
  CPoint m_ptStart;
  CPoint m_ptLast;
  int m_nGapX, m_nGapY;
  HCURSOR m_hCursor;
  BOOL m_bOwnCursor = FALSE;
  CRect m_rcHot;
  CRect m_rcFeedback;
};
