#pragma once
// The page view beside a main chart view that shows the right-side panels of the current stock:
// the right panel manager draws the panel of the current panel command, a tab list names the
// panels in the order of the right-panel menu, and some panels are child windows of their own kept
// under their command. It is linked to the main view: its stock comes from there.
#include "pageframe/HistoryWindow.h"
#include "pages/ViewCutPage.h"

struct ExRightsItem;

// Also the right-hand pane of the history window.
class CViewRight : public CViewCutPage, public CHistoryPaneLink {
  DECLARE_DYNCREATE(CViewRight)
 public:
  // In the history window: the stock's quote panel of that day (panel 40000, its tables taking
  // only the day's answers), not a chart of its own.
  void ShowHistoryTarget(const StockItemInfo& target, int, CStockInfo* stock, BOOL first) override;
  void LinkPeer(CView* peer) override { LinkPeerView(DYNAMIC_DOWNCAST(CViewCutPage, peer)); }
  void Redraw() override { CViewCutPage::Redraw(); }
  using CViewCutPage::DispatchAnswer;
  void DispatchAnswer(WPARAM wParam, LPARAM lParam) override {
    CViewCutPage::DispatchAnswer(wParam, reinterpret_cast<CommNotice*>(lParam));
  }
  CViewRight();
  ~CViewRight() override;

  void OnInitialUpdate() override;
  void SerializeFigures(CArchive& ar) override;
  int HandleViewKey(UINT key, UINT repeat, UINT flags) override;
  // + and - turn the tabs here: the bar's view has no page frame whose key road would take them.
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  int IsLinkedView() override { return 1; }

  CWnd* FindPane(int command);
  BOOL HasPane(int command) { return FindPane(command) != nullptr; }
  // Keeps the pane under the command; a second pane for the same command is closed and deleted.
  int AttachPaneObject(int command, CWnd* pane);
  void OnPanelCommand(int command);
  void SetPanelStock(CStockInfo* stock);
  // The tabs of the stock's market: its own panels for Hong Kong stocks and futures contracts.
  void UpdateTabsForStock(const CStockInfo* stock);
  int GetPanelCommand() const { return m_nPanelCommand; }
  // The panel commands of the tab list, in tab order.
  const CUIntArray& GetTabs() const { return m_tabs; }
  int GetCurrentTab() const { return m_nCurrentTab; }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  // The panel sits in a bar of the main window, outside any page frame: its clicks go to its panels
  // for the page frame of the chart beside it.
  void OnLButtonDown(UINT flags, CPoint point) override;
  // The shown panel sets the cursor over its parts (the title strip) before the view's own.
  BOOL OnSetCursor(CWnd* window, UINT hit, UINT message);
  BYTE* BuildPaneRequests(PaneRequestRecord* record) override;

  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  // The grid container of the shown pane command fills the panel's window area; the others hide.
  void PlacePanes();
  void OnPanelMenuCommand(UINT command) { OnPanelCommand((int)command); }
  void OnUpdatePanelCommand(UINT id, CCmdUI* ui);
  // A tab of the panel strip was made current: its panel is shown.
  LRESULT OnPanelTabChosen(WPARAM index, LPARAM notice);

 protected:
  DECLARE_MESSAGE_MAP()
  void SelectTab(int index);
  void DestroyPanes();
  void PlaceTabStrip();
  // The tab list from the strip; the current tab is that of the panel shown, -1 without one.
  void ReadStripTabs();

  CMapStringToPtr m_panes;
  int m_nPanelCommand = 40000;
  CUIntArray m_tabs;
  int m_nCurrentTab = 0;
  int m_nTabHeight = 0;  // of the panel strip while shown
};

// One line of the ex-rights pane: "yy/mm/dd" and the pieces of the event that are not 0
// (" 10送3", " 10配…", " 配价…元", " 10派0.5元").
CString FormatExRightsLine(const ExRightsItem& item);
// The lines of a code's ex-rights events, in event order.
int ListExRightsLines(const CodeInfo* code, CStringArray& lines);
