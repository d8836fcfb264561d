#pragma once
// The page of several panes: one stock per pane, one period per pane, one day per pane, every
// pane the same target, or the nine lists of the comprehensive ranking. The panes sit in a
// splitter of rows x columns made by the layout command; the view pages its stocks through them,
// asks the rankings and splits their answer among the ranking grids. Each multi page keeps its own
// pane list and ranking table, so two open multi pages never serve each other's panes.
#include "foundation/CodeInfo.h"
#include "market/Records.h"
#include "pages/Ranking.h"
#include "pages/ViewCutPage.h"

// Mode bits of a multi page (stored in the page file).
enum : int {
  MULTI_RANKING = 256,
  MULTI_STOCKS = 512,
  MULTI_DAYS = 1024,
  MULTI_PERIODS = 2048,
  MULTI_SAME = 4096,
};

// Set when a page was opened from a multi page by a double click.
extern BOOL g_bOpenedFromMultiPage;

class CViewMulti : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMulti)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::Multi; }
  CViewMulti();
  ~CViewMulti() override;

  void Serialize(CArchive& ar) override;
  CWnd* LoadFigurePage(CArchive& ar, int keepTarget) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  // The right panel linked to one of the panes; null when none.
  CViewCutPage* LinkedPanel();
  CString GetTableState() override;
  void SetFigureKindWord(DWORD kind) override { m_nMode = (int)kind; }
  int TestLayoutFlags(int bits) override { return (m_nMode & bits) != 0; }
  void BeforeLayoutChange() override;
  void AfterLayoutChange(int command, INT_PTR target, int command2, void* items) override;
  void Redraw() override;
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override;
  void DrawTop(CDC* dc, const RECT& area) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void AfterTargetTaken() override;
  int OnLButtonDblClk(UINT flags, CPoint point) override;

  // Sets the ex-rights adjustment (29925 forward toggle, 29926 backward, 29928 none).
  static void SetAdjustMode(int command);
  // The adjustment switch bits after a command: bit 0x40000 adjusted, 0x80000 backward.
  static DWORD NextAdjustBits(int command, DWORD bits);
  // First item after Page Up (forward 0) or Page Down with n panes and m items; unchanged unless
  // 0 < n < m.
  static int StepFirstItem(int first, int panes, int items, BOOL forward);

  int GetMode() const { return m_nMode; }
  int GetFirstItem() const { return m_nFirstItem; }
  int GetItemCount() const { return (int)m_items.GetSize(); }
  const CodeInfo& GetItemCode(int i) const { return m_items[i]; }
  RankingEntry* GetRankingTable() { return m_ranking; }
  const CPtrArray& GetPanes() const { return m_panes; }
  BYTE GetRankingState() const { return m_byRankingState; }
  WORD GetRankingMarket() const { return m_wRankingMarket; }
  CStockInfo& GetSavedStock() { return m_savedStock; }
  void SetItems(const CodeInfo* codes, int count);

  // Messages
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();

 protected:
  DECLARE_MESSAGE_MAP()
  // Divides the page area evenly among the splitter's rows and columns.
  void DivideEvenly();
  // Pane k shows item (start + k) mod m, or every pane the one item `only` when it is not null.
  void ShowItemsFrom(int start, const CodeInfo* only);
  void ShowOnPane(CViewCutPage* pane, StockItemInfo& target, int notify);
  void ApplyRankingAnswer(CommNotice* notice);
  void SendRankingRequests();
  // One request per list, under the round's serial.
  void CollectRankingRequests(BYTE serial, CPtrArray& packets, CShortArray& lengths);
  StockItemInfo PaneTarget(const CodeInfo& code) const;
  BOOL IsActiveFramePage();
  // A page of stock, period or day panes: its panes ask for their data together.
  BOOL AsksForPanes() const;
  // The multi page whose splitter holds this pane; null for the page itself.
  CViewMulti* OuterMulti();
  // Every pane's requests and those of the right panel linked to one of them.
  void CollectPaneRequests(int serial, CPtrArray& packets, CShortArray& lengths);

  BYTE m_byRankingState = 1;
  int m_nMode = 0;
  WORD m_wRankingMarket = 0;
  CArray<CodeInfo, const CodeInfo&> m_items;
  int m_nFirstItem = 0;
  int m_nTitleWidth = 0;
  int m_nTitleHeight = 20;
  int m_bRefreshOnResize = 1;
  CStockInfo m_savedStock;
  CPtrArray m_panes;  // the current panes, row-major
  RankingEntry m_ranking[RANKING_LISTS];
  UINT_PTR m_nRefreshTimer = 0;
};
