#pragma once
// The data object of a page: the page frame's interface through which chart objects, grids and
// dialogs find the page's stocks, its chart host and its request channel. This base gives every
// operation a do-nothing default and collects the stocks of a scope. Around it: the process-wide
// lookups the chart library shares. UI thread only.
#include "formula/StockItemInfo.h"
#include "market/CodeHashTable.h"

class CWnd;
class CQvViewObj;

// What a page, a drop or a command is about: a named set of stocks (title), one stock (code) or
// a set by kind (item); the setters keep one of them and the id. Copied by value between windows.
#pragma pack(push, 1)
struct StockScope {
  int id = -1;
  char title[256] = {};
  CodeInfo code = {};
  StockItemInfo item;

  // Empties title, code and item; the id stays. Returns 0.
  int Clear();
  BOOL IsEmpty() const { return title[0] == 0 && code.wMarketType == 0 && code.szCode[0] == 0; }
  BOOL HasTitle() const { return title[0] != 0; }
  // Title, code and item of the source (the id stays); null empties them.
  const StockScope* CopyFrom(const StockScope* source);
  void SetName(LPCSTR text);
  void SetCode(const CodeInfo* source);
  int SetItem(const StockItemInfo* source);
  // The title, else the six code characters.
  CString GetDisplayName() const;
};
#pragma pack(pop)
static_assert(sizeof(StockScope) == 340);

class CMainDataObject : public CCodeHashTable {
 public:
  CMainDataObject();
  ~CMainDataObject() override;

  CMainDataObject* GetSelf() const { return m_self; }

  // The stocks of the item's scope appended to the array (count set); without an array the first
  // stock of the scope. `index` (when given and -1) gets the 1-based place of the item's own code.
  virtual CStockInfo* CollectScopeStocks(StockItemInfo* item, int* count, CPtrArray* array, int* index);
  virtual CStockInfo* GetNextStock(LPCSTR code, WORD marketType, int flag);
  virtual CStockInfo* GetPrevStock(LPCSTR code, WORD marketType, int flag);
  virtual CString GetQueryText() { return CString(); }
  virtual int RefreshView(void* view, int value) { return 0; }
  virtual int CollectRequests(void*, void*, void*, void*) { return 0; }
  virtual int CollectViewRequests(void*, void*, void*, void*) { return 0; }
  virtual void SendRequests(void*, void*, void*, void*) {}
  virtual void SendViewRequests(void*, void*, void*, void*) {}
  virtual void SendOtherRequests(void*, void*, void*, void*) {}
  virtual CQvViewObj* GetCurrentChartHost() { return nullptr; }
  virtual CQvViewObj* GetDefaultChartHost() { return m_defaultHost; }
  virtual void SetDefaultChartHost(CQvViewObj* host) { m_defaultHost = host; }
  virtual int Query0() { return 0; }
  virtual StockItemInfo* GetCurrentViewItem();
  virtual StockItemInfo* GetCurrentItem() { return &m_item; }
  virtual void Notify1(void*) {}
  virtual int Query1(void*) { return 0; }
  virtual int Query0b() { return 0; }
  virtual CWnd* GetOwnerWindow() { return nullptr; }
  virtual void Notify0() {}
  virtual int Query2(void*, void*) { return 0; }
  virtual void Notify1b(void*) {}
  virtual int Query4(void*, void*, void*, void*) { return 0; }

 protected:
  CMainDataObject* m_self;
  StockItemInfo m_item;
  CQvViewObj* m_defaultHost = nullptr;
  void* m_reserved[2] = {nullptr, nullptr};
};

// A cost-distribution figure beside the pages (variant 0 成本分布, 1 庄). The main data object keeps
// one of each while its pane lives; a K-line page hands them the day of its cursor bar.
class CCostCompanion {
 public:
  virtual ~CCostCompanion() = default;
  // The distribution as of this day (YYYYMMDD; 0 the newest bar).
  virtual void FollowDay(int date) = 0;
};
// Null when no pane of that variant lives (or the variant is not 0 or 1).
CCostCompanion* GetCostCompanion(int variant);
void SetCostCompanion(int variant, CCostCompanion* figure);

// The host's data object; without a host, the active page's (asked of the main window), else the
// newest live data object; null when none.
CMainDataObject* GetMainDataObject(CQvViewObj* host);
// The stocks the page of the host (null: the active page) shows, appended: a batch that names
// them keeps their pushed quotes coming, whichever pane of the page sends it.
void CollectPageStocks(CQvViewObj* host, CPtrArray& stocks);
// The default-stock hook: the default stock becomes the current stock of the default chart host.
void CopyCurrentStockHook(CStockInfo* stock, int flag);
// Asks for the type data of a code (request 0x0F01), alone in a batch.
void SendTypeDataRequest(const CodeInfo* code, int value);
constexpr int TYPE_DATA_REQUEST_SIZE = 297;
// The request itself (new BYTE[], the caller deletes it); without a code it asks for 0x1000.
BYTE* BuildTypeDataRequest(const CodeInfo* code, int value, BYTE serial);
CStockInfo* FindStockInfo(const CodeInfo* code, int flag);
SHORT GetDisplayDecimals(const CodeInfo* code);
void SetCurrentStockScope(const StockScope* scope);
StockScope* GetCurrentStockScope();
class CLocalDiskLink;
CLocalDiskLink* GetKLineCache();
void ReleaseMarketData();
int ReturnFalseHelper();
// Appends the host's current stocks (its own override decides which); their number.
int AppendCurrentStockOf(CQvViewObj* host, CPtrArray* stocks);
