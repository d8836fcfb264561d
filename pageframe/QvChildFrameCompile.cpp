// "Compile Data": the formula library, the formula engine's data source and companion libraries
// ask the page frame for stocks, units, decimals, finance and ex-rights data. Payloads come from
// other modules: names are checked before they reach a file path.
#include "chartbase/PublicData.h"
#include "localdata/MarketIntraday.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {

// A sector name names a file of the sector folder: no folder, drive or parent part.
BOOL IsPlainSectorName(LPCSTR name) {
  if (!name || !*name || strnlen(name, 256) >= 256) return FALSE;
  const CString text(name);
  return text.FindOneOf("\\/:") < 0 && text.Find("..") < 0;
}

const CodeInfo* CodeOf(LPARAM lParam) { return reinterpret_cast<const CodeInfo*>(lParam); }

}  // namespace

LRESULT CQvChildFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  try {
    switch (wParam) {
      case 0:
        return (LRESULT)GetPublicData()->GetNameMap(0);
      case 0x10001:
        return lParam ? (LRESULT)FindStock(reinterpret_cast<LPCSTR>(lParam), 0, 1, TRUE) : 0;
      case 0x10002:
        return lParam ? GetPriceUnitOfCode(CodeOf(lParam)) : 0;
      case 0x10003:
        return lParam ? (LRESULT)(SHORT)GetDisplayPriceDecimals(CodeOf(lParam)) : 0;
      case 0x10005:
        return lParam ? (LRESULT)FindFinanceRecord(CodeOf(lParam)) : 0;
      case 0x10006:
        return lParam ? (LRESULT)GetExRightsList(CodeOf(lParam)) : 0;
      case 0x10007: {
        CStockInfo* stock = lParam ? FindStock(reinterpret_cast<LPCSTR>(lParam), 0, 1, TRUE) : nullptr;
        return stock ? (LRESULT)FillStockQuoteRecord(stock) : 0;
      }
      case 0x10008:
        return lParam ? (LRESULT)FindStockInfo(CodeOf(lParam), 0) : 0;
      case 19:
        return lParam ? (LRESULT)FindStockByCode(CodeOf(lParam), TRUE) : 0;
      case 31: {
        LPCSTR name = reinterpret_cast<LPCSTR>(lParam);
        if (!IsPlainSectorName(name)) {
          WritePageFrameError("QvChildFrame2", __LINE__, "sector name refused");
          return 0;
        }
        CPtrArray stocks;
        return GetPublicData()->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
      }
      case 39:
        return 1;
      case 68:
        return GetPriceUnit((WORD)lParam);
      case 69:
        return 2;
      case 71:
        return GetCutPageView() ? (LRESULT)GetCurrentStock() : 0;
      default:
        return 0;
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}

LRESULT CQvChildFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  CView* data = GetDataView();
  if (!data || !IsKindOfName(data, "CViewCutPage")) return 0;
  CDocument* doc = data->GetDocument();
  if (doc) {
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
      CView* view = doc->GetNextView(pos);
      if (view == data || !view || !::IsWindow(view->m_hWnd)) continue;
      if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) link->RefreshContent((int)wParam, (int)lParam);
    }
  }
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(data)) link->RefreshContent((int)wParam, (int)lParam);
  return 0;
}
