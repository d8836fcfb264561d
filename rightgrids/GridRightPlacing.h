#pragma once
// The right panel's ex-rights pane ("除权/配股"): one line per ex-rights event of the shown stock,
// its date and what it gave per ten shares, from the program's ex-rights table. It asks nothing of
// the server.
#include "rightgrids/RightGridContainers.h"

class CGridRightPlacing : public CGridRightBase {
  DECLARE_DYNAMIC(CGridRightPlacing)

 public:
  CGridRightPlacing();
  void SetupColumns(LPCSTR name) override;
  BOOL IsVScrollWanted() override { return TRUE; }
  BOOL IsHScrollWanted() override { return FALSE; }

 protected:
  // An event's line reads from the left, whole as far as the panel goes.
  BOOL DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                        CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                        CQvGridItem* item) override;
};

class CDefRightPlacing : public CDefRightBase {
  DECLARE_DYNCREATE(CDefRightPlacing)

 public:
  CQvGridTable* CreateGrid() override;
  // The stock's events become the rows; rows of the stock before that are left over go.
  INT_PTR EnsureGrid(CStockInfo* stock) override;
};
