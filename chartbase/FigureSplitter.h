#pragma once
// The bars between the figures of a chart page: dragging one gives the figures on one side more
// room and those on the other less. A bar lists its figures' ids and finds them in its owner page.
#include "chartbase/QvDrawObj.h"

class CDC;

struct SplitterCreate {
  RECT area;
  CQvViewObj* host;
  CQvBase* owner;
};

class CFigureSplitterBase : public CQvDrawObj {
 public:
  void Serialize(CArchive&) override {}  // pages rebuild their bars
  void DeleteContents() override;
  void Refresh() override { Relayout(); }
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseHover(UINT flag, int x, int y) override;

  void Reset();
  int AddFirst(int id);
  int AddSecond(int id);
  BOOL HasFigures() const { return m_first.GetSize() > 0 || m_second.GetSize() > 0; }
  BOOL ContainsFigure(int id, BOOL first) const;
  // The first id of a side, or -1.
  int GetFirstFigureId(BOOL first) const;
  // Where the bar may go, on the screen; 0 when its neighbours leave no room.
  int GetDragRange(RECT* screen);
  // Fits the figures on both sides to the bar.
  void Relayout();
  // Fills the bar white.
  void PaintBackground(CDC* dc);
  BOOL IsHorizontal() const { return m_chDragMode == 1; }

 protected:
  CFigureSplitterBase(const SplitterCreate& create, BOOL horizontal);
  // The answer after a move.
  virtual int AfterMove() { return 1; }
  HCURSOR GetCursor() const;
  CQvBase* FindFigure(int id) const;

  CDWordArray m_first;   // above, or left
  CDWordArray m_second;  // below, or right
};

// Between figures stacked one above the other; moves up and down.
class CFigureSplitter : public CFigureSplitterBase {
 public:
  explicit CFigureSplitter(const SplitterCreate& create) : CFigureSplitterBase(create, TRUE) {}
  // A bar that separates figures always counts as selected.
  int TestState(SHORT) const override { return HasFigures(); }

 protected:
  // The owner's after-resize belongs to the right-side pages; other owners keep the move.
  int AfterMove() override { return 1; }
};

// Between figures side by side; moves left and right.
class CFigureVSplitter : public CFigureSplitterBase {
 public:
  explicit CFigureVSplitter(const SplitterCreate& create) : CFigureSplitterBase(create, FALSE) {}
};
