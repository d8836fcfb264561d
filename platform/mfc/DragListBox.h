#pragma once
// A list box whose lines the user drags to a new place: pressing on a line starts a drag
// (BeginDrag), moving shows where it would land (Dragging, DrawInsert), releasing drops it
// (Dropped) and Escape or a lost capture cancels it (CancelDrag). The list only reports the drop;
// moving the line is the subclass's work.
#include "mfc/Controls.h"

class CDragListBox : public CListBox {
  DECLARE_DYNAMIC(CDragListBox)
public:
  CDragListBox();
  ~CDragListBox() override;

  // The line under a point in client coordinates, -1 when none; with autoscroll a point above or
  // below the list scrolls it one line and gives the line it reaches.
  int ItemFromPt(CPoint pt, BOOL bAutoScroll = TRUE) const;

  // An insertion mark above line nItem (the count: after the last line); -1 removes it.
  virtual void DrawInsert(int nItem);
  virtual BOOL BeginDrag(CPoint pt);
  virtual void CancelDrag(CPoint pt);
  // What the cursor shows: DL_STOPCURSOR, DL_COPYCURSOR or DL_MOVECURSOR.
  virtual UINT Dragging(CPoint pt);
  virtual void Dropped(int nSrcIndex, CPoint pt);

protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void EndDrag();

  int m_nLast;       // the line the mark stands above, -1 without a mark
  int m_nDragFrom;   // the line pressed on, -1 when no drag runs
  CPoint m_ptDown;
  BOOL m_bDragging;  // the pointer has moved far enough for the press to be a drag
};

#define DL_STOPCURSOR 1
#define DL_COPYCURSOR 2
#define DL_MOVECURSOR 3
