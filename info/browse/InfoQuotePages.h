#pragma once
// The price charts of the advanced information module: the small trend pages of the left column
// (the module's stock, the Shanghai and the Shenzhen composite index) and the quote analysis page.
#include "pages/ViewFamily.h"

class CViewLittleQuote : public CViewQuote {
  DECLARE_DYNCREATE(CViewLittleQuote)
 public:
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
};

class CInfoQuote : public CViewQuote {
  DECLARE_DYNCREATE(CInfoQuote)
 public:
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
};

// The category a chart item of the module takes: the index K-line (36) for a domestic index, else
// the K-line (105); the id word keeps bits 8-15 and 24-31, takes the period and bit 16.
void MakeModuleKLineItem(StockItemInfo* item, int period);
// The module page id of a page hosted in a module pane, -1 elsewhere.
int ModulePageIdOf(CWnd* page);
