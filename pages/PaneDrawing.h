#pragma once
// How a page view paints its panes and edits them with the mouse. Chart panes implement this
// beside their chart-object base; a pane without it is not drawn by the view.
#include "mfc/Afx.h"

class CPaneDrawing {
 public:
  virtual ~CPaneDrawing() = default;
  // Paints the pane into the view's prepared context (logical units: hundredths of an inch).
  virtual void DrawPane(CDC* dc, const RECT& area) = 0;
  // The selection handles of a selected pane.
  virtual void DrawHandles(CDC* dc) {}
  // Non-zero: the handle under the logical point; -32000 an object that takes the cursor.
  virtual int HitHandle(POINT point) { return 0; }
  virtual void MoveHandleTo(int handle, POINT point) {}
  virtual BOOL CanMove() { return FALSE; }
  // A pane that paints itself outside the pane list's order.
  virtual BOOL DrawsItself() { return FALSE; }
  // The part of the page (logical units) that the pane draws over whole and no further, for the
  // view to clear right before it draws rather than with the rest of the window: its pixels are
  // then still in the cache when the pane goes over them. FALSE: the view clears it first.
  virtual BOOL GetOwnBand(RECT* band) { return FALSE; }
};
