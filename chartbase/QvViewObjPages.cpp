// The page switch of the chart host: the item's category is normalised for its stock, the page
// kind is chosen and one open operation reuses or creates the pane of that kind.
#include <cstring>

#include "chartbase/CutRMainManager.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/QvViewObjData.h"
#include "foundation/RunLog.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"

namespace {
BOOL InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Categories whose items name no stock to look up.
BOOL SkipsLookUp(int c) {
  return InRange(c, 130, 153) || InRange(c, 97, 104) || c == 272 || c == 256 || c == 114 || c == 80;
}

// The period and the second flag byte are copies, while pItem keeps pointing at the item: flags
// 0x00030006 give byPeriod 6 and byFlagsByte2 3. A caller that changes the item's flags afterwards
// must refresh the copies itself.
PaneCreateArgs ArgsOf(CQvViewObj* host, CStockInfo* stock, const StockItemInfo* item) {
  PaneCreateArgs a;
  a.pHost = host;
  a.pStock = stock;
  a.byPeriod = (BYTE)(item->flags & 0xFF);
  a.byFlagsByte2 = (BYTE)((item->flags >> 16) & 0xFF);
  a.nCategory = (SHORT)item->category;
  a.pItem = item;
  return a;
}
}  // namespace

// Only translates a category and leaves m_nPageKind alone; a null item yields the kind now shown.
// Categories 24, 33 and 34 fall to 0 here, although ChangeStock opens them as kind 8.
int CQvViewObj::GetKindForCategory(const StockItemInfo* item) {
  if (!item) return m_nPageKind;
  switch (item->category) {
    case 16: case 17: case 19: case 20: case 25: case 26: case 28: case 29: return 6;
    case 18: case 27: return 9;
    case 21: case 22: case 23: case 30: case 31: case 32: return 7;
    case 36: return 5;
    case 105: return 4;
    case 96: case 113: case 115: return 3;
    case 114: return 15;
    case 116: return 17;
    default: return 0;
  }
}

// ChangeStock asks this before it takes the old page down. Here just 36 and 105 pass; a null item
// and the other categories give 0.
int CQvViewObj::CanShowPage(const StockItemInfo* item) {
  if (!item || InRange(item->category, 130, 153)) return 0;
  return item->category == 36 || item->category == 105;
}

// Compares the pane with the host field that the current page kind fills. For a kind not listed,
// the answer is true only for a null pane.
int CQvViewObj::IsMainPane(CCutBase* pane, INT_PTR) {
  switch (m_nPageKind) {
    case 3: return pane == m_pStockTrend;
    case 4: case 5: return pane == m_pKLine;
    case 6: case 9: return pane == m_pIndexTrend;
    case 7: return pane == m_pADLBBI;
    default: return pane == nullptr;
  }
}

// Works in stages: look up the stock, normalise the category for it, ask CanShowPage, take the old
// page down, store the item, open the new page, then notify. A stock that is not found ends the
// call before any pane is removed. The result is 0 on every path, so it tells the caller nothing
// about success.
SHORT CQvViewObj::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  OnBeforeChange(item, lookUp, notify, extra);
  // Runs before the checks for a data object and an item, so the pane is notified and the history
  // window hidden even when the switch then stops.
  if (!IsMode(2)) {
    NotifyCurrentPane(0);
    HideHistoryWindowOfHost();
  }
  if (!GetDataObject() || !item) return 0;
  CStockInfo* stock = nullptr;
  // A reference, so each new category is written into the caller's item and is what SetItem and
  // m_lastItem receive later.
  int& c = item->category;
  if (lookUp && !SkipsLookUp(c)) {
    CString code = GetCodeAt8(item);
    // The item's own market type is tried first; the second search passes market type 0 and serves
    // items whose market does not match the code.
    stock = FindStockEx(code, item->code.wMarketType, 1, 1);
    if (!stock) stock = FindStock(code, 0, 1, 1);
    if (!stock) return 0;
    BOOL index = IsDomesticIndexType(stock->m_code.wMarketType);
    // This test comes first in the chain and wins over the item's own category, whether the stock
    // is an index or not.
    if (ForceTrendTest(0x400)) {
      if (c != 96) c = 96;
    } else if (c == 36 || c == 105) {
      // Keeps the K-line category in step with the stock: an item with 105 whose stock is a
      // domestic index becomes 36, and so page kind 5 instead of 4.
      c = index ? 36 : 105;
    } else if (c == 96 || c == 113 || c == 115) {
      // An index may stay on a trend category only with style 0x10000; otherwise the category is
      // derived from its code.
      if (index && !TestStyle(0x10000)) c = GetCategoryOfCode(&stock->m_code);
    } else if (c != 114 && c != 116 && c != 272) {
      // Categories 16 to 34 are left as they are for an index. Category 40, for example, lies
      // outside and is replaced by the one derived from the code.
      if (index && !InRange(c, 16, 34)) {
        c = GetCategoryOfCode(&stock->m_code);
        if (c == 96 || c == 113 || c == 115) item->flags |= 0x30;
      }
    }
  }
  // Placed after the normalisation so that nothing overrides it, and before CanShowPage so that
  // the check sees 96. It applies without a look-up too.
  if (forceTrend) c = 96;
  // A refused category opens no page of its own. An empty host just stores the item as 105, a host
  // on a K-line page reopens that page with the new item and stock, and otherwise the present page
  // stays.
  if (!CanShowPage(item)) {
    if (!HasTableContent() && !m_pCurrentPane) {
      c = 105;
      SetItem(item);
      OnItemChanged(item);
      OnAfterChange();
    } else if (m_nPageKind == 4 || m_nPageKind == 5) {
      RemoveAllPanes(1);
      SetItem(item);
      OnItemChanged(item);
      OnAfterChange();
      FreeStockList();
      // m_nPageKind is not reset on this path, because OpenKLinePage hands it to the pane as
      // byKind.
      OpenKLinePage(stock, 0);
    }
    return 0;
  }
  m_nPageKind = 0;
  RemoveAllPanes(1);
  SetItem(item);
  OnItemChanged(item);
  OnAfterChange();
  // A veto comes after RemoveAllPanes and SetItem, so the earlier page is not restored and
  // m_lastItem keeps its former value.
  if (VetoPageSwitch()) return 0;
  OnBeforeOpen();
  // Without a look-up no page is opened; the notifications and the copy to m_lastItem below still
  // run.
  if (lookUp) {
    switch (c) {
      case 16: case 17: case 19: case 20: case 25: case 26: case 28: case 29: case 40:
        m_nPageKind = 6;
        OpenIndexTrendPage(stock);
        break;
      case 18: case 27:
        m_nPageKind = 9;
        OpenIndexTrendPage(stock);
        break;
      case 21: case 22: case 23: case 30: case 31: case 32:
        m_nPageKind = 7;
        OpenADLBBIPage(stock);
        break;
      case 24:
        m_nPageKind = 8;
        OpenMulIndexPage(&m_pMulIndex1, stock);
        break;
      case 33:
        m_nPageKind = 8;
        OpenMulIndexPage(&m_pMulIndex2, stock);
        break;
      case 34:
        m_nPageKind = 8;
        OpenSHSZIndexPage(stock);
        break;
      case 36: case 105:
        // The kind has to be set before the open call, which reads m_nPageKind.
        m_nPageKind = c == 36 ? 5 : 4;
        // With the list gone, StepStock asks the data object for the next stock instead of walking
        // the old list.
        FreeStockList();
        OpenKLinePage(stock, extra);
        break;
      case 96: case 113: case 115:
        m_nPageKind = 3;
        FreeStockList();
        OpenStockTrendPage(stock);
        break;
      case 114:
        m_nPageKind = 15;
        FreeStockList();
        OpenStarFieldPage(stock);
        break;
      case 116:
        m_nPageKind = 17;
        FreeStockList();
        OpenGannPage(stock);
        break;
      case 97: case 98: case 99: case 101: case 102: case 103: case 104:
        m_nPageKind = 1;
        OpenTable97(stock);
        break;
      case 130: m_nPageKind = 1; OpenTable130(stock); break;
      case 131: m_nPageKind = 1; OpenTable131(stock); break;
      case 132: m_nPageKind = 1; OpenBasicInfoPane(stock); break;
      case 134: case 135: case 136: case 137: case 144:
        m_nPageKind = 1;
        OpenTable134(stock);
        break;
      case 153: m_nPageKind = 1; OpenTable153(stock); break;
      case 272:
        // Only the low byte of the flags decides, so 0x014A takes this way as well as 0x4A. The
        // page kind is not set here for it.
        if ((item->flags & 0xFF) == 0x4A) {
          OpenItem272(item);
        } else {
          m_nPageKind = 2;
          OpenTable272(stock);
        }
        break;
      case 256: OpenItem256(item); break;
      case 80:
        // The whole flags value counts here: 0x68 opens nothing, and 0x6F4A opens the information
        // without the OnCompanyInfoShown call.
        if (item->flags != 0x68) {
          CQvViewObj* info = OpenCompanyInfo(item);
          if (info && item->flags != 0x6F4A) info->OnCompanyInfoShown(1);
        }
        break;
      // These open no page but still go through the closing notifications, unlike the default
      // case, which leaves at once.
      case 112: case 288: break;
      default: return 0;
    }
  }
  if (notify) DataRefresh(GetDataObject(), nullptr, 0);
  OnAfterChange();
  OnPageSwitched(1);
  // The results of the open calls are not looked at, so the item is recorded even when a pane
  // could not be created.
  memcpy(&m_lastItem, item, sizeof m_lastItem);
  return 0;
}

// The host's own pane has precedence and exactly one pane is announced; with both null nothing
// happens.
void CQvViewObj::Announce(CCutBase* own, CCutBase* peer) {
  if (own)
    OnPaneActivated(own, own->GetStock(), 0);
  else if (peer)
    OnPaneActivated(peer, peer->GetStock(), 0);
}

// Shows the host's own pane, or else the peer, or else creates one. own and peer are references to
// the host's fields, so a new pane is stored in the field the caller named. When creation fails
// the result is 0 and m_pCurrentPane is left null.
int CQvViewObj::OpenPairedPage(CCutBase*& own, CCutBase*& peer, int paneClass, CStockInfo* stock,
                               const PaneCreateArgs& args) {
  CCutBase* pane = own ? own : peer;
  m_pCurrentPane = pane;
  if (pane) {
    pane->AttachToHost(this, 1);
    ReusePaneOfClass((PaneClass)paneClass, pane, args);
    // A PANE_TECH_ANALYSIS pane gets no separate stock change; the stock reaches it through args
    // in the line above.
    if (paneClass != PANE_TECH_ANALYSIS) pane->OnStockChange(stock);
  } else {
    pane = CreatePaneOfClass((PaneClass)paneClass, args);
    if (!pane) return 0;  // a page class no subsystem registered
    own = pane;
    pane->AttachToHost(this, 1);
    m_pCurrentPane = pane;
  }
  Announce(own, peer);
  return 1;
}

int CQvViewObj::OpenKLinePage(CStockInfo* stock, INT_PTR extra) {
  PaneCreateArgs args = ArgsOf(this, stock, &m_item);
  args.byKind = (BYTE)m_nPageKind;
  args.nExtra = extra;
  CStringArray group;
  // The indicator group is read only when a pane has to be created. args points at the local
  // array, so the group is valid only until this method returns.
  if (!m_pKLine && !m_pPeerKLine && GetIndicatorGroup("日线初始指标组合", &group, "日线初始指标组合") > 0)
    args.pIndicators = &group;
  return OpenPairedPage(m_pKLine, m_pPeerKLine, PANE_TECH_ANALYSIS, stock, args);
}

int CQvViewObj::OpenStockTrendPage(CStockInfo* stock) {
  PaneCreateArgs args = ArgsOf(this, stock, &m_item);
  args.nFlags = 0x3000;
  // Has to be noted before the open, since OpenPairedPage fills m_pStockTrend and a new pane could
  // no longer be told from a reused one.
  BOOL created = !m_pStockTrend && !m_pPeerStockTrend;
  if (!OpenPairedPage(m_pStockTrend, m_pPeerStockTrend, PANE_STOCK_TREND, stock, args)) return 0;
  if (created && m_pStockTrend) {
    WORD cat = stock ? (stock->m_code.wMarketType & 0xF000) : 0;
    // Only the top four bits of the market type count: 0x4100 gives 0x4000 and so flags 0x33. args
    // was built earlier, hence the period byte is taken again below before the set-up.
    if (cat == 0x4000 || cat == 0x5000) m_item.flags = 0x33;
    args.byPeriod = (BYTE)(m_item.flags & 0xFF);
    SetUpPaneOfClass(PANE_STOCK_TREND, m_pStockTrend, args);
  }
  return 1;
}

// Kinds 6 and 9 share this pane, and no kind is put into args, so the item's category is what
// tells them apart.
int CQvViewObj::OpenIndexTrendPage(CStockInfo* stock) {
  return OpenPairedPage(m_pIndexTrend, m_pPeerIndexTrend, PANE_INDEX_TREND, stock, ArgsOf(this, stock, &m_item));
}

int CQvViewObj::OpenADLBBIPage(CStockInfo* stock) {
  // This pane is not reused. Clearing both fields makes OpenPairedPage take its creation branch
  // and keeps the destroyed pane from being attached again.
  if (m_pADLBBI) DestroyPane(m_pADLBBI);
  m_pADLBBI = m_pPeerADLBBI = nullptr;
  return OpenPairedPage(m_pADLBBI, m_pPeerADLBBI, PANE_ADL_BBI, stock, ArgsOf(this, stock, &m_item));
}

// place is the address of the host field to fill, m_pMulIndex1 for category 24 and m_pMulIndex2
// for 33. The null local stands in for a peer, so only that field is considered for reuse.
int CQvViewObj::OpenMulIndexPage(CCutBase** place, CStockInfo* stock) {
  if (!place) return 0;
  CCutBase* none = nullptr;
  return OpenPairedPage(*place, none, PANE_MUL_INDEX, stock, ArgsOf(this, stock, &m_item));
}

int CQvViewObj::OpenSHSZIndexPage(CStockInfo* stock) {
  return OpenPairedPage(m_pSHSZIndex, m_pPeerSHSZIndex, PANE_SHSZ_INDEX, stock, ArgsOf(this, stock, &m_item));
}

int CQvViewObj::OpenStarFieldPage(CStockInfo* stock) {
  PaneCreateArgs args = ArgsOf(this, stock, &m_item);
  args.nFlags = 0x3000;
  if (!m_pStarField) m_pStarField = CreatePaneOfClass(PANE_STAR_FIELD, args);
  if (!m_pStarField) return 0;
  m_pCurrentPane = m_pStarField;
  m_pStarField->AttachToHost(this, 1);
  // The default is set after args was built, which does no harm to its copies: 0x8100 has a zero
  // low byte and a zero third byte, just like flags 0. The set-up reads the new value through
  // pItem.
  if (m_item.flags == 0) m_item.flags = 0x8100;
  args.pItem = &m_item;
  SetUpPaneOfClass(PANE_STAR_FIELD, m_pStarField, args);
  OnPaneActivated(m_pStarField, m_pStarField->GetStock(), 0);
  return 1;
}

int CQvViewObj::OpenGannPage(CStockInfo* stock) {
  PaneCreateArgs args = ArgsOf(this, stock, &m_item);
  if (!m_pGann) m_pGann = CreatePaneOfClass(PANE_GANN, args);
  // A failed creation writes a log line and returns 0 with m_pCurrentPane unchanged, unlike
  // OpenPairedPage, which clears it.
  if (!m_pGann) {
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", ".\\QvViewObj", 1021, "无可分配内存");
    WriteRunLog(line);
    return 0;
  }
  // The set-up runs on every open, for a new pane and a kept one alike, and here comes before the
  // pane is attached and told its stock.
  SetUpPaneOfClass(PANE_GANN, m_pGann, args);
  m_pCurrentPane = m_pGann;
  m_pGann->AttachToHost(this, 1);
  m_pCurrentPane->OnStockChange(stock);
  OnPaneActivated(m_pGann, stock, 0);
  return 1;
}

int CQvViewObj::OpenRightManager(CStockInfo* stock) {
  if (m_pRightManager) {
    // An existing manager is brought to the front only with style 0x1000000. The result is 1
    // either way, and the stock argument is not used.
    if (!TestStyle(0x1000000)) return 1;
    m_pRightManager->AttachToHost(this, 1);
    m_nPageKind = 10;
    m_pCurrentPane = m_pRightManager;
    return 1;
  }
  if (!stock && GetDataObject()) stock = FindStockByCode(&m_item.code, TRUE);
  if (!stock) return 0;
  OnBeforeManager();
  m_item.code = stock->m_code;
  // Taken from the category while the chart page is still current, before m_nPageKind becomes 10:
  // category 105 passes kind 4 to the manager.
  int kind = GetKindForCategory(&m_item);
  m_pRightManager = new CCutRMainManager(kind, stock, this);
  m_pRightManager->AttachToHost(this, 1);
  m_nPageKind = 10;
  m_pCurrentPane = m_pRightManager;
  return 1;
}

int CQvViewObj::OpenBasicInfoPane(CStockInfo* stock) {
  // Outside mode 1 there is a single pane, destroyed and made anew on each open. In mode 1 the
  // panes are kept and found again by item through the cache.
  if (!IsMode(1)) {
    if (m_pBasicInfo) DestroyPane(m_pBasicInfo);
    m_pBasicInfo = CreateDefaultPaneOfClass(PANE_BASIC_INFO);
    if (!m_pBasicInfo) return 0;
    m_pBasicInfo->AttachToHost(this, 1);
    m_pCurrentPane = m_pBasicInfo;
    return 1;
  }
  // A record that matches ends the search with 1 even if it holds no pane; m_pCurrentPane is then
  // null.
  if (PaneRecord* r = FindPaneRecord(&m_cache, nullptr, GetItem())) {
    m_pCurrentPane = r->GetPane();
    if (m_pCurrentPane) {
      m_pCurrentPane->AttachToHost(this, 1);
      m_pCurrentPane->OnStockChange(stock);
    }
    return 1;
  }
  CCutBase* pane = CreateDefaultPaneOfClass(PANE_BASIC_INFO);
  if (!pane) return 0;
  pane->AttachToHost(this, 1);
  m_pCurrentPane = pane;
  // The first pane takes the m_pBasicInfo field; later ones must not overwrite it, or the first
  // would be lost.
  if (!m_pBasicInfo) {
    m_pBasicInfo = pane;
    OnPaneActivated(pane, pane->GetStock(), 0);
  } else {
    // The host keeps it with its other panes, so it is freed with them.
    m_extraPanes.Add(pane);
    OnPaneActivated(pane, pane->GetStock(), 1);
  }
  return 1;
}

// Lets the current pane use up its own page state first and only then goes to the previous cached
// record. Returns 1 when either was done, and 0 without a current pane or an earlier record.
SHORT CQvViewObj::GoBack(INT_PTR) {
  if (!m_pCurrentPane) {
    HasTableContent();
    return 0;
  }
  if (m_pCurrentPane->TakePageState()) return 1;
  PaneRecord* removed = nullptr;
  PaneRecord* previous = TakePaneRecord(&m_cache, m_pCurrentPane, &removed, 1);
  if (!previous) return 0;
  // A copy, because ChangeStock may rewrite the category of the item it is given and the record
  // should keep its own.
  StockItemInfo item = *previous->GetItem();
  ChangeStock(&item, 1, 1, 0, 0);
  RECT empty{};
  LayoutView(empty, -1);
  RepaintView();
  // Released only after the switch, when the previous page has been opened. The pane goes with the
  // record only if the record owns it.
  if (removed) {
    if (removed->IsOwned()) DestroyPane(removed->GetPane());
    delete removed;
  }
  return 1;
}

void CQvViewObj::SelectReferenceIndex(int category) {
  if (!GetDataObject()) return;
  // The category changes even when no reference stock is found; the code then stays as it was.
  m_item.category = category;
  if (CStockInfo* stock = GetReferenceIndexStock(category)) m_item.code = stock->m_code;
}

// The record is new on each call, is never null and belongs to the caller. Its pointers lead to
// the host's own fields, so it must not be used after the host is gone. A kind without a pane
// class gives a record whose pointers were not set here.
PaneCreateRecord* CQvViewObj::CreatePaneForKind(const int* subCategory) {
  PaneCreateRecord* record = new PaneCreateRecord;
  int paneClass = -1;
  switch (m_nPageKind) {
    case 3: record->ppPane = &m_pStockTrend; record->ppCompanion = &m_pPeerStockTrend; paneClass = PANE_STOCK_TREND; break;
    case 4: case 5: record->ppPane = &m_pKLine; record->ppCompanion = &m_pPeerKLine; paneClass = PANE_TECH_ANALYSIS; break;
    case 6: case 9: record->ppPane = &m_pIndexTrend; record->ppCompanion = &m_pPeerIndexTrend; paneClass = PANE_INDEX_TREND; break;
    case 7: record->ppPane = &m_pADLBBI; record->ppCompanion = &m_pPeerADLBBI; paneClass = PANE_ADL_BBI; break;
    case 8: {
      // Kind 8 covers three panes, so the category picks the field as in ChangeStock; a null
      // subCategory counts as 0 and selects none.
      int sub = subCategory ? *subCategory : 0;
      if (sub == 24) { record->ppPane = &m_pMulIndex1; record->ppCompanion = &m_pPeerMulIndex1; paneClass = PANE_MUL_INDEX; }
      else if (sub == 33) { record->ppPane = &m_pMulIndex2; record->ppCompanion = &m_pPeerMulIndex2; paneClass = PANE_MUL_INDEX; }
      else if (sub == 34) { record->ppPane = &m_pSHSZIndex; record->ppCompanion = &m_pPeerSHSZIndex; paneClass = PANE_SHSZ_INDEX; }
      break;
    }
    case 10: {
      // The manager is this library's own page.
      if (m_pRightManager) DestroyPane(m_pRightManager);
      m_pRightManager = new CCutRMainManager;
      record->ppPane = reinterpret_cast<CCutBase**>(&m_pRightManager);
      return record;
    }
    default: break;
  }
  if (paneClass < 0) return record;
  // Created before the old pane is destroyed, so a failed creation leaves the old one in place.
  CCutBase* pane = CreateDefaultPaneOfClass((PaneClass)paneClass);
  // The pane it replaces would be lost otherwise.
  if (pane && *record->ppPane) DestroyPane(*record->ppPane);
  if (pane) *record->ppPane = pane;
  return record;
}
