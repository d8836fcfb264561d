#pragma once
// The small borderless window that follows the pointer while a grid drags a header cell (to move a
// column) or a stock row out of a table: a picture of the dragged cell. A column drag holds the
// pointer to the header row's height; the window lets it go when it is destroyed, and deletes
// itself after its window is gone.
#include "mfc/Afx.h"

class CDragImageWnd : public CWnd {
 public:
  // Registers the window class "TEVDragWnd" when it is not yet.
  CDragImageWnd();

  // The cell's and the clip rectangle in screen coordinates; rowDrag 0 for a column drag.
  BOOL CreateAt(int left, int top, int right, int bottom, int clipLeft, int clipTop, int clipRight, int clipBottom,
                CWnd* source, int row, int column, int rowDrag, int extra);
  // Paints the dragged cell through the source grid, when the source is one.
  void PaintCell(CDC* dc);

  CWnd* GetSourceGrid() const { return m_sourceGrid; }
  int GetRow() const { return m_row; }
  int GetColumn() const { return m_column; }
  BOOL IsRowDrag() const { return m_rowDrag != 0; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  CWnd* m_sourceGrid = nullptr;
  int m_row = -1;
  int m_column = -1;
  int m_rowDrag = 0;
  int m_extra = 0;
};

// Lets the grids make their drag windows (the program calls it at start-up with the containers).
void RegisterDragImageWindow();
