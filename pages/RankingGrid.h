#pragma once
// The grid of one comprehensive-ranking list: name, price and the ranked value of the leading
// stocks of one measure. The multi page gives it its ranking entry, sends its request and hands it
// its part of the ranking answer.
#include "grid/table/QvGridTable.h"
#include "pages/Ranking.h"

class CTevGridTableSpe : public CQvGridTable, public CRankingSink {
  DECLARE_DYNCREATE(CTevGridTableSpe)
 public:
  CTevGridTableSpe();

  void SetRanking(RankingEntry* entry) override;
  BYTE* BuildRankingPacket(WORD market, BYTE serial, SHORT* length) override;
  void FillFromRanking(const BYTE* part, int length, int listIndex) override;
  void SetupColumns(LPCSTR name) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The header row carries the list's title, centred over the grid.
  BOOL DrawHeaderCaption(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item, CQvGridColumn* column) override;

  RankingEntry* GetRanking() const { return m_pRanking; }
  // Rows the grid asks for: what fits its height when it sits in a page, else 9.
  int RowsWanted();
  const CString& GetCaption() const { return m_strCaption; }

 private:
  RankingEntry* m_pRanking = nullptr;
  int m_nValueColumn = 10067;
  CString m_strCaption = "[综合排名报表]";
};
