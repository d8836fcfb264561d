#include "rightgrids/GridRightPlacing.h"

#include <algorithm>

#include "market/ExRights.h"
#include "market/Records.h"

IMPLEMENT_DYNAMIC(CGridRightPlacing, CGridRightBase)
IMPLEMENT_DYNCREATE(CDefRightPlacing, CDefRightBase)

namespace {

constexpr int kPlacingColumn = 11090;  // 日期

}  // namespace

CGridRightPlacing::CGridRightPlacing() { SetDisplayName("[个股-右小图配]"); }

void CGridRightPlacing::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  AddColumnById(kPlacingColumn);
  CGridRightBase::SetupColumns(name);
}

CString CGridRightPlacing::FormatEventLine(const ExRightsItem& item) {
  CString line;
  line.Format("%02d/%02d/%02d", item.nDay / 10000 % 100, item.nDay / 100 % 100, item.nDay % 100);
  const struct {
    float value;
    float factor;
    const char* before;
    const char* after;
  } pieces[] = {
      {item.fBonus, 10.0f, " 10送", ""},
      {item.fRights, 10.0f, " 10配", ""},
      {item.fPrice, 1.0f, " 配价", "元"},
      {item.fCash, 10.0f, " 10派", "元"},
  };
  for (const auto& piece : pieces) {
    if (piece.value == 0.0f) continue;
    // Three decimals, without trailing zeros or a dangling point: 3.000 reads 3, 0.500 reads 0.5.
    CString number;
    number.Format("%.3f", (double)(piece.value * piece.factor));
    number.TrimRight('0');
    number.TrimRight('.');
    line += piece.before + number + piece.after;
  }
  return line;
}

CQvGridTable* CDefRightPlacing::CreateGrid() {
  if (m_grid) return m_grid;
  return MakeGrid(new CGridRightPlacing, 1003, 1);
}

INT_PTR CDefRightPlacing::EnsureGrid(CStockInfo* stock) {
  const INT_PTR result = CDefRightBase::EnsureGrid(stock);
  if (!stock || !m_grid) return result;
  CQvGridTable* grid = m_grid;
  const int before = grid->GetRowCount();
  grid->SetFocusCell(-1, -1);
  CExRightsList events;
  GetExRights(&stock->m_code, events);
  int row = grid->GetFixedRowCount();
  for (INT_PTR i = 0; i < events.GetSize(); ++i) {
    const ExRightsItem* item = events[i];
    if (item == nullptr) continue;
    const CString line = CGridRightPlacing::FormatEventLine(*item);
    if (row < grid->GetRowCount())
      grid->SetCellText(row, kPlacingColumn, line, 0x15, nullptr);
    else
      row = grid->InsertRow(line, -1);
    if (row < 0) break;
    ++row;
  }
  for (int r = std::max(before, grid->GetRowCount()) - 1; r >= row && r >= grid->GetFixedRowCount(); --r) grid->DeleteRow(r);
  grid->InvalidateGrid(TRUE);
  grid->ResetScrollBars();
  return result;
}
