#pragma once
// The sector hot-spot home page: four panes that track the sectors of one market (a sector
// ranking, the stocks of the sector chosen in it, two index trends). The panes make no requests
// of their own round; the home view hands every answer to all four.
#include "pages/ViewCutPage.h"

class CFLHomeView : public CViewCutPage {
  DECLARE_DYNCREATE(CFLHomeView)
 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // The panes have no request round of their own: the page's requests are theirs.
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override;
  BYTE GetState() const { return m_byState; }
  CViewCutPage* GetPane(int row, int column);

  void OnTimer(UINT_PTR id);

 protected:
  DECLARE_MESSAGE_MAP()
  BYTE m_byState = 0;
};
