#pragma once
// The pane in the lower part of a stock page's right side: a title strip with the stock's code
// and name, the quote table of the stock's market and, below it, one panel kind at a time (tick
// details, ...). The kind is a command id from 40000; the right-side manager switches it. The
// pane makes each table on first use, keeps them all, shows the ones the kind needs, builds the
// kind's requests and hands every answer to all of its tables.
#include <vector>

#include "chartbase/PaneFactory.h"
#include "chartbase/QvDrawObj.h"
#include "charts/kline/PanelFlags.h"
#include "market/Records.h"

class CDrawRTable;
class CDrawRStockTitle;
class CDrawRStockInfo;
class CDrawRIndexInfo;
class CDrawRStockDetail;

// Panel kinds (command ids) the pane knows.
enum : int {
  PANEL_QUOTE_ONLY = 40000,
  PANEL_TICKS = 40001,
  PANEL_LADDER = 40002,
  PANEL_TREND = 40003,
  PANEL_INDEX = 40004,
  PANEL_TICKS_ALONE = 40010,
  PANEL_FUTURES_TICKS = 40025,
  PANEL_FUTURES_QUOTE = 40026,
  PANEL_QUOTE_8000 = 40027,
  PANEL_HOST_QUOTE = 40029,
  PANEL_ETF = 40039,
  PANEL_TITLE = 40040,
};

class CCutRBottom : public CCutBase, public CRightBottomPanel {
  DECLARE_DYNCREATE(CCutRBottom)

 public:
  CCutRBottom();
  CCutRBottom(const RECT* area, const CStockInfo* stock, CQvViewObj* host);
  ~CCutRBottom() override;

  // ---- the manager's operations
  int SetPanelType(int kind) override;
  void SetMode(int mode) override { SetPanelMode(mode); }
  void SetPanelMode(int mode);
  int ForwardCommand(INT_PTR command) override;
  // Whether the pane can show the kind at all (the menus gray the others).
  static BOOL IsKindBuilt(int kind);
  BOOL CanShowKind(int command) override { return IsKindBuilt(command); }

  // ---- chart object
  void Serialize(CArchive&) override {}
  void DeleteContents() override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  CStockInfo* GetStock() override { return m_pStock; }
  void SetStock(CStockInfo* stock) override;
  int OnStockChange(CStockInfo* stock) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  void SetHost(CQvViewObj* host) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  void OnDelayTimer() override {}

  // Asks for the current kind's data again (nothing while the host is frozen).
  void RefreshRequests();

  int GetPanelType() const { return m_nPanelType; }
  int GetPanelMode() const { return m_nPanelMode; }
  CDrawRTable* GetQuoteTable() const { return m_pQuoteTable; }
  CDrawRStockDetail* GetDetailTable() const { return m_pDetailTable; }
  CDrawRStockTitle* GetTitleTable() const { return m_pTitle; }
  const std::vector<CQvBase*>& GetOwnedObjects() const { return m_owned; }
  PanelFlags& GetExpandFlags() { return m_expand; }

 protected:
  CDrawRStockTitle* EnsureTitleTable();
  CDrawRStockInfo* EnsureStockQuoteTable(int variant);
  CDrawRIndexInfo* EnsureIndexQuoteTable();
  CDrawRStockDetail* EnsureTickTable();
  CDrawRStockDetail* EnsureTickTableSz();
  CDrawRStockDetail* EnsureTickTable8000();
  CDrawRStockDetail* EnsureFuturesTickTable();
  // Takes a new table into the pane's lists and gives it the host and the stock.
  void Adopt(CDrawRTable* table);
  void ChooseTablesForStock();
  void HideOtherQuoteTables();
  void ShowPanel(CQvBase* quote, CQvBase* figure, int kind);
  BOOL IsCompactHost() const;
  BOOL IsFrozenHost() const;
  int HostStyle(int mask) const;
  CStockInfo* TableStock() { return m_pStock && m_pStock->m_code.wMarketType ? m_pStock : nullptr; }

  CDrawRStockTitle* m_pTitle = nullptr;
  CDrawRStockInfo* m_pStockQuote[3] = {nullptr, nullptr, nullptr};
  CDrawRIndexInfo* m_pIndexQuote = nullptr;
  CDrawRTable* m_pQuoteTable = nullptr;
  CDrawRStockDetail* m_pTick[2] = {nullptr, nullptr};
  CDrawRStockDetail* m_pFuturesTick = nullptr;
  CDrawRStockDetail* m_pTick8000 = nullptr;
  CDrawRStockDetail* m_pDetailTable = nullptr;
  PanelFlags m_expand;
  int m_nPanelMode = -1;
  int m_nPanelType = -1;
  std::vector<CQvBase*> m_owned;
};

// A pane's requests of `kind` sent as one batch with a new serial.
void SendPaneRequests(CCutBase* pane, int kind);

// The pane as the right-side manager's bottom panel.
void RegisterRightBottomPane();
