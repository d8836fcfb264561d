#pragma once
// The edit a grid places over a cell while its text is edited. It starts by the key that opened
// it, ends on Tab, Enter, Escape (which puts the old text back) and, unless it was opened with key
// code 1, on the paging and arrow keys; when it loses the focus it tells its owner the new text
// and the key that ended it, and goes. It deletes itself.
#include "uikit/TevButton.h"

// The end-of-edit notification's code and its record.
constexpr UINT GVN_END_CELL_EDIT = (UINT)-106;
struct GridCellEditEnd {
  NMHDR hdr;
  int row;
  int column;
  LPCSTR text;  // valid while the notification is sent
  int lastKey;
};

class CGridInPlaceEdit : public CTevEdit {
 public:
  CGridInPlaceEdit(CWnd* grid, const CRect& cell, DWORD style, UINT id, int row, int column, const CString& text,
                   UINT firstKey);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Ends the edit as a key would: the focus goes back to the grid.
  void EndEdit();

  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nColumn; }
  int GetLastKey() const { return m_nLastKey; }
  BOOL EndsOnNavigation() const { return m_bExitOnArrows; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKillFocus(CWnd* pNewWnd);
  UINT OnGetDlgCode();
  void PostNcDestroy() override;
  void Widen();

  int m_nRow;
  int m_nColumn;
  CString m_strInitial;
  int m_nLastKey = 0;
  int m_nPressed = 0;
  BOOL m_bExitOnArrows;
  BOOL m_bEnded = FALSE;
};
