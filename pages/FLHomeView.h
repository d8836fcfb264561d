#pragma once
// The sector hot-spot home page: four panes that track the sectors of one market (a sector
// ranking, the stocks of the sector chosen in it, two index trends). The panes make no requests
// of their own round; the home view hands every answer to all four.
#include "pages/ViewCutPage.h"

class CQvGridTable;
class CStockInfo;

class CFLHomeView : public CViewCutPage {
  DECLARE_DYNCREATE(CFLHomeView)
 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // The panes have no request round of their own: the page's requests are theirs.
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override;
  void CollectShownStocks(CPtrArray& stocks) override;
  BYTE GetState() const { return m_byState; }
  CViewCutPage* GetPane(int row, int column);

  void OnTimer(UINT_PTR id);
  // The report grid of the sector ranking, null before it has one.
  CQvGridTable* GetRankingGrid();
  // Pane (1, 0) lists the stocks of the sector whose index is the stock (none: an empty name).
  void ShowSectorStocks(const CStockInfo* sector);

 protected:
  DECLARE_MESSAGE_MAP()
  BYTE m_byState = 0;
};
