#pragma once
// The index page with a third figure under its index line and volumes: the advance-decline line
// (ADL), the long/short line (constituents up minus down) or the buy/sell force, chosen by the
// page's category (Shanghai 21-23, Shenzhen 30-32) for the market's composite index.
#include <vector>

#include "charts/trend/CutMajorIndexTrend.h"

class CDrawTIndexLine;

class CCutMajorIndexADLBBI : public CCutMajorIndexTrend {
  DECLARE_DYNCREATE(CCutMajorIndexADLBBI)

 public:
  enum { KIND_NONE, KIND_ADL, KIND_LONG_SHORT, KIND_BUY_SELL };
  // The sub-figure of a page category; KIND_NONE for any other.
  static int KindOfCategory(int category);

  CCutMajorIndexADLBBI();
  CCutMajorIndexADLBBI(CQvViewObj* host, CStockInfo* stock, int category);

  int GetKind() const { return m_nKind; }
  WORD GetRequestType() const;
  CTrendFigure* GetThirdFigure() const;
  const std::vector<int>& GetADL() const { return m_adl; }
  const std::vector<int>& GetLongShort() const { return m_longShort; }

  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;
  CTrendFigure* GetLowerFigure() const override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;

 protected:
  WORD GetIndexRequestType() const override { return GetRequestType(); }
  BOOL TakesIndexAnswer(WORD type) const override { return type >= 0x0703 && type <= 0x0706; }
  void TakeIndexSeries(WORD type, const IndexTrendView& view) override;
  void RebuildForStock() override;
  void FeedFigures(int start) override;
  void BuildTitleTabs(std::vector<TitleTab>& tabs) const override;
  int TakeRealtimePush(const BYTE* data, int received) override;

 private:
  void FeedThirdFigure(int start);

  int m_nKind = KIND_NONE;
  CDrawTIndexLine* m_pLine = nullptr;
  std::vector<int> m_adl, m_longShort;
};

// Registers the page with the chart host's page table (view kind 7).
void RegisterADLBBIPage();
