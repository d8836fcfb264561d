#pragma once
// The chart host that every page view carries: it owns the view's chart panes (one per page
// kind, plus borrowed panes of a linked peer view), the current pane that gets requests, answers
// and input, the current item (stock and page category), a cache of opened panes to go back to,
// a stock list for paging, and style bits, page kind, mode and view variant that the views test.
// Many operations are hooks that do nothing here: the page views give them meaning, and the page
// switch calls them at fixed points. UI thread only.
#include "chartbase/ChartHotKeys.h"
#include "chartbase/QvBase.h"
#include "formula/StockItemInfo.h"
#include "mfc/Collections.h"

class CCutBase;
class CCutRMainManager;
class CDC;
class CMainDataObject;
class CStockInfo;

// An opened pane and the item it showed, kept to go back to.
class PaneRecord {
 public:
  PaneRecord(CCutBase* pane, const StockItemInfo* item, CStockInfo* stock, int owned);
  // The item with its code refreshed from the stock (domestic indices keep theirs).
  StockItemInfo* GetItem();
  void SetItem(const StockItemInfo* item, CStockInfo* stock);
  CCutBase* GetPane() const { return m_pPane; }
  int IsOwned() const { return m_nOwned; }
  StockItemInfo* GetRawItem() { return &m_item; }
  CStockInfo* GetStockRecord() const { return m_pStock; }

 private:
  CCutBase* m_pPane;
  StockItemInfo m_item;
  CStockInfo* m_pStock;
  int m_nOwned;
};

using CPaneRecordArray = CTypedPtrArray<CPtrArray, PaneRecord*>;

// What CreatePaneForKind hands back: the host field that took the new pane and its peer field.
struct PaneCreateRecord {
  int nZero = 0;
  CCutBase** ppPane = nullptr;
  CCutBase** ppCompanion = nullptr;
};

// Page kinds of the host.
enum : int {
  PAGE_NONE = 0,
  PAGE_TABLE = 1,
  PAGE_272 = 2,
  PAGE_STOCK_TREND = 3,
  PAGE_STOCK_KLINE = 4,
  PAGE_INDEX_KLINE = 5,
  PAGE_INDEX_TREND = 6,
  PAGE_ADL_BBI = 7,
  PAGE_MUL_INDEX = 8,
  PAGE_INDEX_TREND_9 = 9,
  PAGE_RIGHT_MANAGER = 10,
  PAGE_STAR_FIELD = 15,
  PAGE_GANN = 17,
};

// Category 0x1000 with a market part and kind 0 or 0xE: a domestic index.
int IsDomesticIndexType(WORD marketType);

// The request record of a right-panel grid pane (pane commands 40030-40035), nine words: the view
// hands it to the pane window of the command with "TEV_PARENT_MSG" (wParam the command).
struct PaneRequestRecord {
  INT_PTR command = 0;                   // 0: the pane command
  INT_PTR unused1 = 0;                   // 1
  int* serial = nullptr;                 // 2: the collection pass's serial
  SHORT* length = nullptr;               // 3: the length of the packet returned
  CStockInfo* stock = nullptr;           // 4: set to the stock asked for
  CPtrArray* packets = nullptr;          // 5: further packets
  CArray<SHORT, SHORT>* lengths = nullptr;  // 6: their lengths
  INT_PTR extra = 0;                     // 7
  INT_PTR unused8 = 0;                   // 8
};

class CQvViewObj : public CHotKeyTarget, public CMoveNotifyTarget {
 public:
  CQvViewObj();
  ~CQvViewObj() override;
  CQvViewObj(const CQvViewObj&) = delete;
  CQvViewObj& operator=(const CQvViewObj&) = delete;

  virtual void ResetPanes();
  virtual void InitMembers();
  virtual void OnHostHook1(INT_PTR) {}
  virtual void OnHostHook2(INT_PTR) {}
  virtual void OnHostHook3(INT_PTR) {}
  virtual void OnHostHook4(INT_PTR) {}
  virtual void OnHostHook5(INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
  virtual void OnHostHook6(INT_PTR, INT_PTR) {}
  virtual void SetItem(const StockItemInfo* item);
  virtual StockItemInfo* GetItem() { return &m_item; }
  virtual StockItemInfo* GetCurrentItem();
  virtual SHORT SetPeriod(SHORT period);
  virtual BYTE GetPeriod();
  virtual int NextPeriodIndex(SHORT value);
  virtual int PrevPeriodIndex(SHORT value);
  virtual int HostQuery0() { return 0; }
  // Called with 1 on the host the company-information hook hands back.
  virtual void OnCompanyInfoShown(INT_PTR) {}
  // The page view's client rectangle (the background fill asks for it).
  virtual void GetClientArea(RECT* rect) { SetRectEmpty(rect); }
  virtual void OnHostHook7() {}
  virtual void OnHostHook8() {}
  // The redraw hook: page views repaint the object's previous rectangle (null: the current pane).
  virtual void RedrawObject(CQvBase* object) {}
  virtual void OnHostHook9() {}
  // Lists the pane once and gives it the host's owner id, which it returns.
  virtual int AddPane(CQvBase* pane);
  virtual void RemovePane(CQvBase* pane);
  virtual void ClearPaneLists();
  virtual CPtrList* GetPaneList() { return &m_panes; }
  virtual int HostQuery1() { return 0; }
  virtual int HostQuery2() { return 0; }
  virtual int GetOwnerId() { return 0; }
  virtual HWND GetHostWindow() { return nullptr; }
  // A figure's parameter record edited in its dialog (FIGURE_PARAM_*): 1 when the user confirmed.
  virtual int OpenParamDialog(int kind, void* record) { return 0; }
  // A rectangle of the objects' coordinates in the host window's pixels; the same without a
  // mapping of its own.
  virtual void LogicalToDevice(RECT*) {}
  virtual CPtrArray* GetStockList();
  virtual int SetStockList(const StockItemInfo* item, CPtrArray* source, SHORT position);
  virtual CStockInfo* StepStock(CStockInfo* stock, BYTE forward);
  virtual void FillBackground(CDC* dc, RECT rect);
  virtual int ForwardPaneHook(INT_PTR value);
  virtual void NotifyCurrentPane(INT_PTR value);
  virtual void OnBeforeChange(StockItemInfo* item, int lookUp, int notify, INT_PTR extra) {}
  virtual void OnRightPanelChanging(int, RECT) {}
  virtual void OnRightPanelChanged(int bottom) {}
  // A right-panel grid pane's requests (the packet, its length through the record); null when the
  // view has no pane window of the command.
  virtual BYTE* BuildPaneRequests(PaneRequestRecord*) { return nullptr; }
  // Non-zero stops the page switch before a pane opens.
  virtual int VetoPageSwitch() { return 0; }
  virtual int IsRightManagerShown() { return TestStyleAlias1(2) || TestStyleAlias2(0x1000000) ? 1 : 0; }
  // Non-zero forces the stock trend page (asked with 0x400).
  virtual int ForceTrendTest(int flags) { return 0; }
  virtual int TestStyleAlias1(int mask) { return TestStyle(mask); }
  virtual int TestStyleAlias2(int mask) { return TestStyle(mask); }
  virtual int LinkPeer(CQvViewObj* other);
  virtual int OnPaneActivated(CCutBase* pane, CStockInfo* stock, int flag) { return IsMode(1); }
  virtual PaneRecord* FindPaneRecord(CPaneRecordArray* cache, CCutBase* pane, const StockItemInfo* item);
  virtual PaneRecord* TakePaneRecord(CPaneRecordArray* cache, CCutBase* pane, PaneRecord** removed, int direction);
  virtual SHORT DiscardCurrentPaneRecord(INT_PTR);
  virtual int GetKindForCategory(const StockItemInfo* item);
  virtual void SetKind(int kind) { m_nPageKind = kind; }
  virtual int IsKind(int kind) { return GetKindForCategory(nullptr) == kind; }
  virtual void SetMode(int mode) { m_nMode = mode; }
  virtual int IsMode(int mode) { return m_nMode == mode; }
  virtual SHORT GoBack(INT_PTR);
  virtual void OnItemChanged(StockItemInfo* item) {}
  virtual void OnAfterChange() {}
  virtual void RemoveAllPanes(int detachOnly);
  virtual void OnAfterRemoval(int detachOnly) {}
  virtual CStockInfo* GetStockInfo(INT_PTR);
  virtual void SetStock(CStockInfo* stock);
  virtual CStockInfo* GetStock() { return GetStockInfo(0); }
  virtual int AppendCurrentStock(CPtrArray* array, INT_PTR);
  virtual CStockInfo* GetTableStock() { return nullptr; }
  virtual CCutRMainManager* GetRightManager() { return m_pRightManager; }
  virtual CCutBase* GetCurrentPane() { return m_pCurrentPane; }
  virtual CCutBase* GetKLinePane(int kind);
  // The host of the view this one stands beside (the chart beside a right panel); null without one.
  virtual CQvViewObj* GetLinkedHost() { return nullptr; }
  virtual void LayoutView(RECT rect, int value) {}
  virtual void RepaintView() {}
  // Only the current pane of a host asks for data.
  virtual BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b,
                             CPtrArray* packets, CArray<SHORT, SHORT>* lengths);
  virtual void MakeInfoRequest(CStockInfo** holder, INT_PTR, int argument, int category, CPtrArray* packets,
                               CArray<SHORT, SHORT>* lengths);
  virtual int HasTableContent() { return 0; }
  virtual void SetVariant(int variant) { m_nVariant = variant; }
  virtual int GetVariant() { return m_nVariant; }
  virtual int IsSplitRows() { return m_nVariant == 1; }
  virtual int IsSplitColumns() { return m_nVariant == 2; }
  virtual int IsFigurePage() { return m_nVariant == 0; }
  virtual int CanShowPage(const StockItemInfo* item);
  virtual int IsMainPane(CCutBase* pane, INT_PTR);
  virtual int IsEitherPane(CCutBase* a, CCutBase* b, CCutBase* pane);
  // Page views fill the array with the indicator names of the named group.
  virtual int GetIndicatorGroup(CString name, CStringArray* names, CString name2) { return 0; }
  virtual int TestStyle(int mask) { return m_nStyle & mask; }
  virtual void SetStyle(int mask, int redraw);
  virtual void ClearStyle(int mask, int redraw);
  virtual int TestPaneStyle(int mask);
  virtual void SetPaneStyle(int mask, int currentOnly);
  virtual void ClearPaneStyle(int mask, int currentOnly);
  virtual void OnPageSwitched(int flag) {}
  virtual SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend);
  virtual int OpenKLinePage(CStockInfo* stock, INT_PTR extra);
  virtual int OpenStockTrendPage(CStockInfo* stock);
  virtual int OpenIndexTrendPage(CStockInfo* stock);
  virtual int OpenADLBBIPage(CStockInfo* stock);
  virtual int OpenMulIndexPage(CCutBase** place, CStockInfo* stock);
  virtual int OpenSHSZIndexPage(CStockInfo* stock);
  virtual int OpenRightManager(CStockInfo* stock);
  virtual int OpenBasicInfoPane(CStockInfo* stock);
  virtual void SelectReferenceIndex(int category);
  // Table content of the page views, opened by the page switch.
  virtual int OpenTable130(CStockInfo*) { return 0; }
  virtual int OpenTable272(CStockInfo*) { return 0; }
  virtual int OpenTable97(CStockInfo*) { return 0; }
  virtual int OpenTable134(CStockInfo*) { return 0; }
  virtual int OpenTable131(CStockInfo*) { return 0; }
  virtual int OpenTableOther1(CStockInfo*) { return 0; }
  virtual int OpenTable153(CStockInfo*) { return 0; }
  virtual int OpenTableOther2(CStockInfo*) { return 0; }
  virtual int OpenItem272(StockItemInfo*) { return 0; }
  virtual int OnBeforeManager() { return 0; }
  virtual int OpenItem256(StockItemInfo*) { return 0; }
  // Category 80: the company-information view's host, after it got the item.
  virtual CQvViewObj* OpenCompanyInfo(StockItemInfo*) { return nullptr; }
  virtual int OpenStarFieldPage(CStockInfo* stock);
  virtual int OpenGannPage(CStockInfo* stock);
  virtual void SendPaneOperation0() { SendPaneOperation(0, 0); }
  virtual void SendPaneOperation1() { SendPaneOperation(1, 0); }
  virtual void SendPaneOperation2() { SendPaneOperation(2, 0); }
  virtual void SendPaneOperation3() { SendPaneOperation(3, 1); }
  virtual void SendPaneOperation4() { SendPaneOperation(4, 1); }
  virtual void SendPaneOperation5() { SendPaneOperation(5, 1); }
  virtual void SerializeState(CArchive& ar);
  virtual void SerializeCurrentPane(CArchive& ar);
  virtual CString GetTitle() { return ""; }
  virtual void SetArea(RECT rect);
  virtual int OnBeforeOpen() { return 0; }
  virtual int UpdatePanesStock(CStockInfo* stock);
  // The floating data box: a chart's values under its cursor (an empty list hides the box; kind
  // 8 only makes the box). 1 when a box took them; a host without a box answers 0.
  virtual int ShowPageBox(const CStringArray* list, DWORD flags, int kind, const void* source, INT_PTR extra) {
    return 0;
  }

  // Move notifications of chart objects reach the view's redraw hook.
  void OnChildMoved(CQvBase* child) override { RedrawObject(child); }

  void SetDataObject(CMainDataObject* data) { m_pDataObject = data; }
  CMainDataObject* GetDataObject() const { return m_pDataObject; }
  // The drawing-tool word: the line tool in use (low half) and what was done with it (high half).
  int GetDrawTool() const { return m_nDrawTool; }
  void SetDrawTool(int word) { m_nDrawTool = word; }
  BOOL IsInitialMode() { return IsMode(1) ? TRUE : FALSE; }
  void GetArea(RECT* out) const { *out = m_rcArea; }
  void* GetSharedBlock() const { return m_pSharedBlock ? m_pSharedBlock : m_pPeerSharedBlock; }
  void FreeStockList();
  void ShowRightManager(int flag);
  // An empty pane of the page kind, stored in its field (the old one is not deleted).
  PaneCreateRecord* CreatePaneForKind(const int* subCategory);
  void SetStockListPosition(SHORT position) { m_nStockPos = position; }
  SHORT GetStockListPosition() const { return m_nStockPos; }
  int GetPageKind() const { return m_nPageKind; }
  CPaneRecordArray* GetPaneCache() { return &m_cache; }
  const StockItemInfo* GetLastAppliedItem() const { return &m_lastItem; }

  static void SetBackgroundGradient(int direction, float start, float end, int solid);
  static void GetBackgroundGradient(int* direction, float* start, float* end, int* solid);
  static int GetBackgroundSolid();
  static COLORREF GetBackgroundColor();

 protected:
  void SendPaneOperation(int code, int flag);
  // Takes a pane out of every list and field that names it; then deletes it.
  void ForgetPane(CCutBase* pane);
  void DestroyPane(CCutBase* pane);
  // A pane a field, a record or the host's own list keeps.
  BOOL IsHeldPane(CCutBase* pane);
  // Shared steps of the pages with an own/peer pair.
  int OpenPairedPage(CCutBase*& own, CCutBase*& peer, int paneClass, CStockInfo* stock, const struct PaneCreateArgs& args);
  void Announce(CCutBase* own, CCutBase* peer);
  CStockInfo* FindStockInfoOfItem(int flag);

  StockItemInfo m_item;
  CPtrList m_panes;
  CPtrList m_second;
  CQvViewObj* m_pSelf;
  CPtrArray* m_pStockList = nullptr;
  SHORT m_nStockPos = -1;
  void* m_pSharedBlock = nullptr;
  void* m_pPeerSharedBlock = nullptr;
  CCutBase* m_pKLine = nullptr;
  CCutBase* m_pPeerKLine = nullptr;
  CCutBase* m_pStockTrend = nullptr;
  CCutBase* m_pPeerStockTrend = nullptr;
  CCutBase* m_pIndexTrend = nullptr;
  CCutBase* m_pPeerIndexTrend = nullptr;
  CCutBase* m_pADLBBI = nullptr;
  CCutBase* m_pPeerADLBBI = nullptr;
  CCutBase* m_pMulIndex1 = nullptr;
  CCutBase* m_pPeerMulIndex1 = nullptr;
  CCutBase* m_pMulIndex2 = nullptr;
  CCutBase* m_pPeerMulIndex2 = nullptr;
  CCutBase* m_pSHSZIndex = nullptr;
  CCutBase* m_pPeerSHSZIndex = nullptr;
  CCutRMainManager* m_pRightManager = nullptr;
  CCutBase* m_pBasicInfo = nullptr;
  CCutBase* m_pStarField = nullptr;
  CCutBase* m_pGann = nullptr;
  // Basic-information panes the host made beyond the one it names.
  CTypedPtrArray<CPtrArray, CCutBase*> m_extraPanes;
  CPaneRecordArray m_cache;
  CPaneRecordArray* m_pPeerCache = nullptr;
  int m_nVariant = 0;
  int m_nPageKind = 0;
  int m_nMode = 1;
  CCutBase* m_pCurrentPane = nullptr;
  StockItemInfo m_lastItem;
  int m_nStyle = 0x30;
  RECT m_rcArea{};
  BYTE m_byRightPanel = 1;
  CMainDataObject* m_pDataObject = nullptr;
  int m_nDrawTool = 0;
};

// The host chart objects use when they have none: the main data object's default host.
CQvViewObj* GetDefaultChartHost();
