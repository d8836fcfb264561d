#pragma once
// The page the chart host opens for its basic-information item: the basic-information table of
// the finance report "基本资料", filled from the stock's latest report, over the whole page. A
// report without labels in the settings says so in words.
#include "chartbase/QvDrawObj.h"
#include "pages/PaneDrawing.h"

class CDrawRBasicInfo;

class CCutRBasicInfo : public CCutBase, public CPaneDrawing {
 public:
  CCutRBasicInfo(const RECT* area, CStockInfo* stock, CQvViewObj* host);
  ~CCutRBasicInfo() override;

  CDrawRBasicInfo* GetTable() const { return m_pTable; }
  // Whether the report has labels (else the page shows its note).
  BOOL HasRows() const { return m_bRows; }

  // The table is the page's own: freed with the page, not emptied with the host's contents.
  void DeleteContents() override {}
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  int OnStockChange(CStockInfo* stock) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawPane(CDC* dc, const RECT&) override { Draw(dc, nullptr); }

 private:
  void Fill();

  CDrawRBasicInfo* m_pTable = nullptr;
  BOOL m_bRows = FALSE;
};

// The chart host opens this page for its basic-information item.
void RegisterBasicInfoPane();
