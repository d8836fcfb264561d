#pragma once
// The owner-drawn list of the settings dialogs whose lines are reordered by dragging and moved
// between two lists by a double click. Each line's item data points to its owner's record, whose
// second field (after one 32-bit field) is the line's text.
#include "mfc/Afx.h"
#include "mfc/DragListBox.h"

// The record a line's item data points to.
struct DragListLineRecord {
  int32_t tag = 0;
  CString text;
};

class CQvDragListBox : public CDragListBox {
 public:
  enum : BYTE { MODE_FIELD_GROUPS = 1, MODE_FIELD_SELECTION = 2, MODE_INDICATORS = 3 };
  CQvDragListBox() = default;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void Dropped(int sourceIndex, CPoint point) override;

  // The owners' operations the list calls; a dialog of the other modes fills them in.
  void (*m_pfnMoveLine)(CWnd* parent, CQvDragListBox* list) = nullptr;
  void (*m_pfnSelectionLeaves)(CWnd* parent, int previous) = nullptr;

  BYTE m_nMode = MODE_FIELD_GROUPS;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
};

// Exchanges a line of a list with its neighbour `step` lines away (texts and item data) and
// selects it where it went; FALSE when there is no such line or neighbour.
BOOL ExchangeListLines(CListBox& list, int line, int step);
