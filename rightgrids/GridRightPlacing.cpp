/*
 * Fills a small grid with one text line per ex-rights event of a stock and paints those lines. The
 * container creates the grid once, then EnsureGrid refills it for the stock it is given: existing
 * rows are overwritten, missing ones appended and surplus ones deleted. The grid sets up its
 * column and draws the cell text itself, left-aligned on the background colour.
 */
#include "rightgrids/GridRightPlacing.h"

#include <algorithm>

#include "grid/ctrl/GridLook.h"
#include "market/Records.h"
#include "pages/ViewRight.h"

IMPLEMENT_DYNAMIC(CGridRightPlacing, CGridRightBase)
IMPLEMENT_DYNCREATE(CDefRightPlacing, CDefRightBase)

namespace {

constexpr int kPlacingColumn = 11090;  // 日期
constexpr const char* kNoEvents = "无除权配股记录";

}  // namespace

CGridRightPlacing::CGridRightPlacing() { SetDisplayName("[个股-右小图配]"); }

void CGridRightPlacing::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  AddColumnById(kPlacingColumn);
  CGridRightBase::SetupColumns(name);
}

BOOL CGridRightPlacing::DrawDataCellItem(CDC* dc, int row, int, CRect rect, BOOL erase, int, CQvGridColumn*,
                                         CQvColumnDef*, CFont* font, CFont*, const GridHighlightStyle*,
                                         CQvGridItem* item) {
  if (!dc || !item) return FALSE;
  // The fill is skipped only when no erase is asked for and the background colour is 0, black.
  if (erase || GridColor("背景") != 0) dc->FillSolidRect(rect, GridColor("背景"));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(font ? font : GetCellFont(row, 0));
  dc->SetTextColor(GridColor("平盘"));
  CRect band(rect.left + 3, rect.top, rect.right - 2, rect.bottom);
  dc->DrawText(item->text, item->text.GetLength(), &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
  return TRUE;
}

CQvGridTable* CDefRightPlacing::CreateGrid() {
  // A repeated call gets the existing grid, so no second one is made.
  if (m_grid) return m_grid;
  return MakeGrid(new CGridRightPlacing, 1003, 1);
}

INT_PTR CDefRightPlacing::EnsureGrid(CStockInfo* stock) {
  const INT_PTR result = CDefRightBase::EnsureGrid(stock);
  if (!stock || !m_grid) return result;
  CQvGridTable* grid = m_grid;
  const int before = grid->GetRowCount();
  // Focus is dropped before the rows under it change or go.
  grid->SetFocusCell(-1, -1);
  CStringArray lines;
  ListExRightsLines(&stock->m_code, lines);
  // A stock that never paid or issued says so rather than leaving the pane blank.
  if (lines.IsEmpty()) lines.Add(kNoEvents);
  int row = grid->GetFixedRowCount();
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    if (row < grid->GetRowCount()) {
      grid->SetCellText(row, kPlacingColumn, line, 0x15, nullptr);
    } else {
      // A row that cannot be added ends the list; the rows written stay.
      const int added = grid->InsertRow(line, -1);
      if (added < 0) break;
      row = added;
    }
    ++row;
  }
  // Deletes from the bottom so the remaining indexes stay valid. With one fixed row, six rows
  // before and three lines, rows 1 to 3 are written and rows 5 and 4 go.
  for (int r = std::max(before, grid->GetRowCount()) - 1; r >= row && r >= grid->GetFixedRowCount(); --r) grid->DeleteRow(r);
  grid->InvalidateGrid(TRUE);
  grid->ResetScrollBars();
  return result;
}
