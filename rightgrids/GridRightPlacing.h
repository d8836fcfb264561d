#pragma once
// The right panel's ex-rights pane ("除权/配股"): one line per ex-rights event of the shown stock,
// its date and what it gave per ten shares, from the program's ex-rights table. It asks nothing of
// the server.
#include "rightgrids/RightGridContainers.h"

struct ExRightsItem;

class CGridRightPlacing : public CGridRightBase {
  DECLARE_DYNAMIC(CGridRightPlacing)

 public:
  CGridRightPlacing();
  void SetupColumns(LPCSTR name) override;
  BOOL IsVScrollWanted() override { return TRUE; }
  BOOL IsHScrollWanted() override { return FALSE; }

  // "yy/mm/dd" and the event's pieces: " 10送3 10派0.5元".
  static CString FormatEventLine(const ExRightsItem& item);
};

class CDefRightPlacing : public CDefRightBase {
  DECLARE_DYNCREATE(CDefRightPlacing)

 public:
  CQvGridTable* CreateGrid() override;
  // The stock's events become the rows; rows of the stock before that are left over go.
  INT_PTR EnsureGrid(CStockInfo* stock) override;
};
