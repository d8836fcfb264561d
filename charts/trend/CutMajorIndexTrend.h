#pragma once
// The index intraday page: one market index as its value line over the day with the minute
// volumes. On the leading-index pages (the Shanghai and Shenzhen composites) it also draws the
// unweighted leading line and bars of rises minus falls.
#include <vector>

#include "charts/trend/CutStockTrend.h"

class CDrawTMajorIndexTrend;

// The code under which an index's information lists come back: "1A0001" reads "000001" and
// "2A01" reads "399001" (exchange index types only). 1 after such a replacement, else 0 (0 also
// for a null argument); the code is copied either way.
int FormatCodeKeyText(const CodeInfo* source, CodeInfo* target);

class CCutMajorIndexTrend : public CCutStockTrend {
  DECLARE_DYNCREATE(CCutMajorIndexTrend)

 public:
  CCutMajorIndexTrend();
  CCutMajorIndexTrend(CQvViewObj* host, CStockInfo* stock, BOOL leading);

  // The index pages keep only the base's part (the page's stock) in the page file.
  void Serialize(CArchive& ar) override { CCutBase::Serialize(ar); }
  BOOL IsLeading() const { return m_bLeading; }
  void SetLeading(BOOL leading);
  const std::vector<int>& GetLeadLine() const { return m_lead; }
  const std::vector<int>& GetRiseFall() const { return m_riseFall; }

  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR type, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int TakeAnswer(const BYTE* data, int received) override;
  // Up and Down zoom (levels 0..7), PageUp and PageDown step to the neighbouring index (not on
  // the leading pages); Tab and the day keys of the stock page mean nothing here.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  void StepZoom(int step) override;
  // A page inside a group asks with the group's one batch.
  void OnDelayTimer() override;
  BOOL TakesOverlays() const override { return FALSE; }
  CDrawTMajorIndexTrend* GetIndexFigure() const { return m_pIndex; }
  static constexpr int kMaxZoomLevel = 7;

 protected:
  // The index trend request of the page and the answers it takes.
  virtual WORD GetIndexRequestType() const { return m_bLeading ? 0x0702 : 0x0703; }
  virtual BOOL TakesIndexAnswer(WORD type) const { return type == 0x0702 || type == 0x0703; }
  // After an answer's values and volumes: the series of its type (the leading line and rises
  // minus falls of 0x0702).
  virtual void TakeIndexSeries(WORD type, const IndexTrendView& view);
  void RebuildForStock() override;
  void FeedFigures(int start) override;
  void BuildTitleTabs(std::vector<TitleTab>& tabs) const override;
  int TakeRealtimePush(const BYTE* data, int received) override;
  const CodeInfo* GetInfoCode() const override { return m_pStock ? &m_infoCode : nullptr; }

 private:
  CDrawTMajorIndexTrend* m_pIndex = nullptr;
  CodeInfo m_infoCode{};
  BOOL m_bLeading = FALSE;
  std::vector<int> m_lead, m_riseFall;
};

// Registers the page with the chart host's page table (view kinds 6 and 9).
void RegisterIndexTrendPage();
