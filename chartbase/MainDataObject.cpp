/*
 * Turns a scope, such as a market type, a list of types or a named block, into the stocks it
 * covers, and gives chart code a way to the active page's data object. The first live object
 * installs function links for the chart library, and the last one to go clears them. Lookups
 * without a host go through GetMainDataObject, which can answer null, so its callers here check
 * for that. The live list, the current scope, the companions and the disk link are process-wide
 * and have no locks.
 */
#include "chartbase/MainDataObject.h"

#include <cstring>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/QvViewObjData.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/MarketFilter.h"
#include "foundation/SectorFile.h"
#include "localdata/LocalDiskLink.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Wnd.h"
#include "globals/Messages.h"

namespace {

// Every live data object, newest last. The fallback is the newest live one, so closing an older
// page leaves the others' object in reach (the fallback was once emptied by any destruction).
CPtrArray& LiveDataObjects() {
  // A function-local static exists from its first use, so a data object built during static
  // initialisation finds it ready.
  static CPtrArray objects;
  return objects;
}

StockScope g_currentScope;
CLocalDiskLink* g_klineCache = nullptr;
// A byte, so it wraps from 255 to 0; a serial identifies a request only among recent ones.
BYTE g_typeDataSerial = 0;

int LinkRefresh(CMainDataObject* data, void* view, int value) { return data->RefreshView(view, value); }

// With a list the answer is its whole size, including stocks it held before the call; without one
// it is the count alone.
int LinkCollectScope(CMainDataObject* data, StockItemInfo* item, CPtrArray* list) {
  int count = 0;
  int index = -1;
  data->CollectScopeStocks(item, &count, list, &index);
  return list ? (int)list->GetSize() : count;
}

CStockInfo* LinkStepStock(CMainDataObject* data, LPCSTR code, WORD marketType, BOOL forward) {
  return forward ? data->GetNextStock(code, marketType, 1) : data->GetPrevStock(code, marketType, 1);
}

CQvViewObj* LinkDefaultHost() {
  CMainDataObject* data = GetMainDataObject(nullptr);
  return data ? data->GetDefaultChartHost() : nullptr;
}

void InstallChartDataLinks() {
  ChartDataLinks links;
  links.refresh = LinkRefresh;
  links.collectScope = LinkCollectScope;
  links.stepStock = LinkStepStock;
  links.defaultHost = LinkDefaultHost;
  SetChartDataLinks(links);
}

// The stocks of one market type (kind included) in table order.
CStockInfo* CollectTypeStocks(const StockItemInfo* item, WORD type, int* count, CPtrArray* array, int* index) {
  if (type == 0xFFFF) return nullptr;
  // The low four bits are the kind within a market: type 0x1206 reads the 0x1200 list, from the
  // first row of kind 6 onward.
  CStockList* list = GetMarketList(type & 0xFFF0);
  if (list == nullptr || list->m_pStocks == nullptr) return nullptr;
  *count = GetStockTypeCount(type);
  const int first = GetStockTypeFirstIndex(type);
  if (first < 0) return nullptr;
  // Without an array the caller gets the first stock of the type, with the count already set.
  if (array == nullptr) return first < list->GetCount() ? list->GetStock(first) : nullptr;
  const INT_PTR before = array->GetSize();
  for (int i = 0; i < *count; i++) {
    CStockInfo* stock = first + i < list->GetCount() ? list->GetStock(first + i) : nullptr;
    if (stock == nullptr) continue;
    array->Add(stock);
    // The place is 1-based within this type's rows, whatever the array held before, and the first
    // match wins because the index must still be -1.
    if (index && *index == -1 && IsSameCode(&stock->m_code, &item->code)) *index = i + 1;
  }
  if (array->GetSize() - before != *count) *count = (int)array->GetSize();
  return nullptr;
}

}  // namespace

int StockScope::Clear() {
  memset(title, 0, sizeof title);
  code = {};
  item.Clear();
  return 0;
}

const StockScope* StockScope::CopyFrom(const StockScope* source) {
  if (source == nullptr) {
    Clear();
    return source;
  }
  memcpy(title, source->title, sizeof title);
  // The source may fill all 256 bytes, so the terminator is forced.
  title[sizeof title - 1] = 0;
  code = source->code;
  item = source->item;
  return source;
}

// Clearing comes first, so the text must not point into this scope's own title; the same holds for
// the sources of SetCode and SetItem. The zeroed title also keeps its terminator, as at most 255
// characters are copied.
void StockScope::SetName(LPCSTR text) {
  Clear();
  if (text) strncpy(title, text, sizeof title - 1);
}

void StockScope::SetCode(const CodeInfo* source) {
  Clear();
  if (source) code = *source;
}

int StockScope::SetItem(const StockItemInfo* source) {
  Clear();
  if (source) item = *source;
  return 0;
}

CString StockScope::GetDisplayName() const {
  if (HasTitle()) return CString(title, (int)strnlen(title, sizeof title));
  // A six-character code fills its field and leaves no room for a terminator, hence the bounded
  // length.
  return CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
}

CMainDataObject::CMainDataObject() : m_self(this) {
  m_item.Clear();
  // Chart hosts reach data objects through the links while any exists.
  if (LiveDataObjects().GetSize() == 0) InstallChartDataLinks();
  LiveDataObjects().Add(this);
  // The stock hook is set once for the process and outlives the objects; CopyCurrentStockHook
  // copes with there being none.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    SetStockHook(CopyCurrentStockHook);
  }
}

CMainDataObject::~CMainDataObject() {
  m_self = nullptr;
  CPtrArray& live = LiveDataObjects();
  // Runs backwards so that a removal does not shift entries still to be checked.
  for (INT_PTR i = live.GetSize() - 1; i >= 0; i--)
    if (live[i] == this) live.RemoveAt(i);
  // Empty links replace the forwarders once no object is left to answer them.
  if (live.GetSize() == 0) SetChartDataLinks(ChartDataLinks());
}

CStockInfo* CMainDataObject::GetNextStock(LPCSTR code, WORD marketType, int flag) {
  return NextStockOfType(code, marketType, flag ? FIND_CODE : 0);
}

CStockInfo* CMainDataObject::GetPrevStock(LPCSTR code, WORD marketType, int flag) {
  return PrevStockOfType(code, marketType, flag ? FIND_CODE : 0);
}

StockItemInfo* CMainDataObject::GetCurrentViewItem() {
  CQvViewObj* host = GetCurrentChartHost();
  return host ? host->GetItem() : nullptr;
}

// Bits 0xF00 of the flags choose the source: 0x100 a list of types or a combined type, 0x200 and
// 0x300 a named block, 0x700 nothing, and the rest the rows of the item's market type. Stocks are
// appended, and the array is not emptied first. The index is filled only by the market-type and
// combined paths.
CStockInfo* CMainDataObject::CollectScopeStocks(StockItemInfo* item, int* countOut, CPtrArray* array, int* index) {
  int scratch = 0;
  int* count = countOut ? countOut : &scratch;
  *count = 0;
  if (item == nullptr) return nullptr;
  const WORD type = item->code.wMarketType;
  // A type the server settings announce is asked of the server too; its rows still come from
  // the market tables, so the page shows them offline and while the server's answer is under way
  // (ending here left every such report empty).
  if (IsMarketTypeKnown(type)) SendTypeDataRequest(&item->code, 8);
  switch (item->flags & 0xF00) {
    case 0x100:
      if ((SHORT)item->marketTypes[0] > 0 && array != nullptr) {
        // Each listed type is collected by a nested call into the same array, so an announced type
        // is also requested there. Entries are read as signed: 0 and values such as 0xFFFF, which
        // reads as -1, are skipped.
        for (WORD market : item->marketTypes) {
          if ((SHORT)market <= 0) continue;
          StockItemInfo one;
          one.Clear();
          one.code.wMarketType = (WORD)market;
          int n = 0;
          CollectScopeStocks(&one, &n, array, nullptr);
          *count = (int)array->GetSize();
        }
        return nullptr;
      }
      // A type with bit 0x40 stands for the same kind in the 0x1100 and 0x1200 markets. For 0x1141
      // that means 0x1101, then 0x1201, and below also 0x1206. The parts lack the bit, so the
      // nested calls do not split again.
      if ((type & 0xF000) == 0x1000 && (type & 0x40) != 0) {
        if (array == nullptr) return nullptr;
        const WORD kind = type & 0xF;
        const INT_PTR before = array->GetSize();
        for (WORD market : {(WORD)(0x1100 | kind), (WORD)(0x1200 | kind)}) {
          StockItemInfo part;
          part.Clear();
          part.code.wMarketType = market;
          part.flags = 0x100;
          CPtrArray scratchArray;
          int n = 0;
          CollectScopeStocks(&part, &n, &scratchArray, nullptr);
          array->Append(scratchArray);
        }
        if ((type & 0xFFBF) == 0x1101) {
          int n = 0;
          StockItemInfo part;
          part.Clear();
          part.code.wMarketType = 0x1206;
          CollectTypeStocks(&part, 0x1206, &n, array, nullptr);
        }
        // The array may have held stocks already, so the place counts from where this scope began:
        // a match in slot 12 after 10 earlier stocks gives 3.
        if (index != nullptr)
          for (INT_PTR i = before; i < array->GetSize() && *index == -1; i++)
            if (IsSameCode(&((CStockInfo*)array->GetAt(i))->m_code, &item->code)) *index = (int)(i - before + 1);
        *count = (int)array->GetSize();
        return nullptr;
      }
      break;
    case 0x200:
    case 0x300:
      if (array != nullptr) {
        // A block is only loaded into an array; without one, or without a name, the count stays 0.
        const CString name = item->GetName();
        if (!name.IsEmpty()) *count = GetPublicData()->LoadBlockFile(array, name, FALSE, nullptr, nullptr, nullptr);
      }
      return nullptr;
    case 0x700:
      return nullptr;
    default:
      break;
  }
  return CollectTypeStocks(item, type, count, array, index);
}

namespace {
// Borrowed pointers: nothing here deletes them, so a figure must be replaced by null before it is
// destroyed.
CCostCompanion* g_costCompanions[2] = {nullptr, nullptr};
}  // namespace

CCostCompanion* GetCostCompanion(int variant) {
  return variant == 0 || variant == 1 ? g_costCompanions[variant] : nullptr;
}

void SetCostCompanion(int variant, CCostCompanion* figure) {
  if (variant == 0 || variant == 1) g_costCompanions[variant] = figure;
}

CMainDataObject* GetMainDataObject(CQvViewObj* host) {
  // A given host's answer is final, even when it is null; the steps below serve only calls without
  // a host.
  if (host != nullptr) return host->GetDataObject();
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  if (main != nullptr && AfxHwndOf(main) != nullptr) {
    // The answer is a pointer sent through LRESULT, which works only inside one process. Zero
    // means no page answered, and the newest live object is taken.
    if (LRESULT answer = ::SendMessage(AfxHwndOf(main), g_nMsgGetTevMain, 0, 0)) return (CMainDataObject*)answer;
  }
  CPtrArray& live = LiveDataObjects();
  return live.GetSize() ? (CMainDataObject*)live[live.GetSize() - 1] : nullptr;
}

void CollectPageStocks(CQvViewObj* host, CPtrArray& stocks) {
  // The frame's collection without request arrays gives the stocks alone.
  if (CMainDataObject* data = GetMainDataObject(host)) data->CollectRequests(&stocks, (void*)(INT_PTR)-1, nullptr, nullptr);
}

// Overwrites the stock passed in. Without a data object, a host or a current stock it is left as
// it was, and a stock is not copied onto itself.
void CopyCurrentStockHook(CStockInfo* stock, int) {
  if (stock == nullptr) return;
  CMainDataObject* data = GetMainDataObject(nullptr);
  if (data == nullptr) return;
  CQvViewObj* host = data->GetDefaultChartHost();
  if (host == nullptr) return;
  CStockInfo* current = host->GetStock();
  // The short record form only: a sector's long name stays out of the default stock.
  if (current != nullptr && current != stock) stock->CopyFrom(current);
}

BYTE* BuildTypeDataRequest(const CodeInfo* code, int value, BYTE serial) {
  // The parentheses zero the packet, so each byte not written below is sent as 0.
  auto* packet = new BYTE[TYPE_DATA_REQUEST_SIZE]();
  *(WORD*)packet = 0x0F01;
  packet[2] = serial;
  CodeInfo target = {};
  if (code != nullptr)
    target = *code;
  else
    target.wMarketType = 0x1000;
  // The code takes bytes 8 to 15, just before the word at 16; the value goes to bytes 280 to 283,
  // inside the 297.
  memcpy(packet + 8, &target, sizeof(target));
  *(SHORT*)(packet + 16) = 34;
  memcpy(packet + 20 + 260, &value, sizeof(value));
  return packet;
}

void SendTypeDataRequest(const CodeInfo* code, int value) {
  // The serial in the packet and the one given to the batch must be the same, so it is raised
  // once, here.
  BYTE* packet = BuildTypeDataRequest(code, value, ++g_typeDataSerial);
  CPtrArray packets;
  CShortArray lengths;
  CPtrArray codes;
  packets.Add(packet);
  lengths.Add((SHORT)TYPE_DATA_REQUEST_SIZE);
  SendRequestBatch(g_typeDataSerial, &packets, &lengths, &codes, 1);
  // The packets are still owned here and are freed as the BYTE arrays they were allocated as.
  for (INT_PTR i = 0; i < packets.GetSize(); i++) delete[] (BYTE*)packets[i];
}

CStockInfo* FindStockInfo(const CodeInfo* code, int flag) {
  return code ? FindStockByCode(code, flag) : nullptr;
}

SHORT GetDisplayDecimals(const CodeInfo* code) {
  if (code == nullptr) return 2;
  // Compares prefixes of fixed length, since the code may have no terminator; longer codes that
  // begin with "AGTD" match too.
  if (memcmp(code->szCode, "AGTD", 4) == 0 || memcmp(code->szCode, "AGT+D", 5) == 0 ||
      memcmp(code->szCode, "XAGUSD", 6) == 0)
    return 0;
  return (SHORT)GetPriceDecimals(code);
}

// Keeps a copy, so the caller's scope may go afterwards; null empties the current one, whose id
// stays.
void SetCurrentStockScope(const StockScope* scope) { g_currentScope.CopyFrom(scope); }
StockScope* GetCurrentStockScope() { return &g_currentScope; }

CLocalDiskLink* GetKLineCache() {
  if (g_klineCache == nullptr) g_klineCache = new CLocalDiskLink;
  return g_klineCache;
}

void ReleaseMarketData() {
  FreeMarketTable();
  delete g_klineCache;
  // Cleared so that the next GetKLineCache makes a new object; pointers it returned earlier are
  // dead from here on.
  g_klineCache = nullptr;
  ClearFinanceMap(TRUE);
  FreeExRightsMap(TRUE);
  FreeBlockCache(TRUE);
}

int ReturnFalseHelper() { return 0; }

int AppendCurrentStockOf(CQvViewObj* host, CPtrArray* stocks) {
  return host ? host->AppendCurrentStock(stocks, 5) : 0;
}

// The leading :: matters: without it the method would call itself without end.
int CPublicData::FindStockTypeById(int id) { return ::FindStockTypeById(id); }
int CPublicData::FindStockTypeIdInClass(int id, int marketClass) { return ::FindStockTypeIdInClass((WORD)id, marketClass); }
