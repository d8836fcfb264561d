#pragma once
// The Gann page: one Gann figure for the page's stock, the square (kind letter "p") or the
// hexagon ("q"); it hands the mouse and the keys to the figure and its menu to the view.
#include "chartbase/QvDrawObj.h"
#include "charts/special/PageInfo.h"
#include "formula/StockItemInfo.h"

class CDrawGannBase;

class CCutGannAnalysis : public CCutBase {
 public:
  explicit CCutGannAnalysis(CQvViewObj* host = nullptr);

  void SetPageTarget(const StockItemInfo* info);
  // The figure of the target's kind letter, made or shown again, priced from the stock.
  void CreateGannFigure(CStockInfo* stock);
  CDrawGannBase* GetFigure() const { return m_pFigure; }

  int RecalcLayout(const RECT* page, CQvViewObj* host, int flag) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnRButtonUp(UINT flags, int x, int y, CWnd* window, INT_PTR more) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnStockChange(CStockInfo* stock) override;

 private:
  CDrawGannBase* m_pFigure = nullptr;
  StockItemInfo m_target;
  TextRecord4 m_info;
};

// The Gann page joins the chart host's page table.
void RegisterGannPage();
