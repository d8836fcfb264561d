// The page view's hotkey actions that change its target record: index paging and cycling, the
// intraday/technical switch, the own sector, periods and the company information.
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "foundation/ConnectionSwitches.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pages/ChartPageOps.h"
#include "pages/PageActions.h"
#include "pages/PageFrameLink.h"
#include "pages/PageNames.h"
#include "pages/ViewCutPage.h"
#include "market/MarketType.h"
#include "pages/ViewInfo.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"

#include <cstring>

namespace {

constexpr int kHandled = 1024;
constexpr const char* kNoLink = "URL";

BOOL ApplyIndexType(StockItemInfo* target, int type) {
  if (type < 0) return FALSE;
  CStockInfo* index = GetReferenceIndexStock(type);
  if (!index) return FALSE;
  target->category = type;
  target->code = index->m_code;
  return TRUE;
}

}  // namespace

// F1 and F2: the page's stock in the detail page, as its tick details (112) or its price table (113).
int CViewCutPage::OnHotKeyAction0(INT_PTR, INT_PTR) { return OpenDetailOfStock(112); }
int CViewCutPage::OnHotKeyAction1(INT_PTR, INT_PTR) { return OpenDetailOfStock(113); }

int CViewCutPage::OpenDetailOfStock(int kind) {
  StockItemInfo record = *GetItem();
  if (CStockInfo* stock = GetStock()) record.code = stock->m_code;
  if (record.code.wMarketType == 0) return 0;
  // The tab layer names the detail of the page's kind: a K-line page's days, an intraday page's
  // ticks, an index's minutes. Without it the bare key kind opens the empty detail page.
  if (auto setDetail = GetPageLayerServices().setDetailPageType) {
    if (!setDetail(&record, (UINT)kind)) return 0;
  } else {
    record.category = kind;
  }
  OpenReportItem(&record, 26023, 1);
  return kHandled;
}

// F3 and F4: the leading-index page of Shanghai (28467) or Shenzhen (28476); nothing on a page of type 1.
int CViewCutPage::OnHotKeyAction2(INT_PTR) {
  if (GetItem()->category == 1) return 0;
  OnFigureCommand(28467);
  return kHandled;
}

int CViewCutPage::OnHotKeyAction3(INT_PTR) {
  if (GetItem()->category == 1) return 0;
  OnFigureCommand(28476);
  return kHandled;
}

// F7 and F8: a K-line page steps its period back or on and asks for the new period's bars; any
// other page of a stock becomes its technical page (the key road applies the target).
int CViewCutPage::OnHotKeyAction6(INT_PTR, INT_PTR, INT_PTR) { return StepPanePeriod(-1); }
int CViewCutPage::OnHotKeyAction7(INT_PTR, INT_PTR, INT_PTR) { return StepPanePeriod(1); }

int CViewCutPage::StepPanePeriod(int step) {
  if (auto* kline = dynamic_cast<CKLinePageOps*>(GetCurrentPane())) {
    if (!kline->StepPeriod(step)) return 0;
    Invalidate(FALSE);
    if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->RefreshRequests();
    return kHandled;
  }
  CStockInfo* stock = GetStock();
  if (!stock) return 0;
  StockItemInfo* target = GetItem();
  SetTechnicalTargetForKey(target, &stock->m_code, step > 0, HasOwnPageBox());
  return 1;
}

// F5: technical analysis and intraday trend switch in place.
int CViewCutPage::OnHotKeyAction4(INT_PTR) {
  StockItemInfo* target = GetItem();
  CStockInfo* stock = GetStock();
  // From the K-line the page goes to the page of the stock's code: an index's own index page, a
  // stock's intraday page.
  const int category = stock ? GetCategoryOfCode(&stock->m_code) : 0;
  if (target->category == 272) {
    if (TestLayoutFlags(0x100)) return -1;
    return 0;
  }
  if (!SwitchTrendAndTechnical(target, category, FALSE)) return 0;
  if (stock) target->code = stock->m_code;
  return 1;
}

// F6: the user's own sector as a report.
int CViewCutPage::OnHotKeyAction5(INT_PTR) {
  StockItemInfo record = *GetItem();
  if (record.category == 1) return kHandled;
  record.category = 130;
  record.flags = 0x8300;
  std::memset(record.name, 0, sizeof record.name);
  strncpy(record.name, "自选板块", sizeof record.name - 1);
  OpenReportItem(&record, 0, 1);
  return kHandled;
}

// End and Home: a ranking target is applied by the key road.
int CViewCutPage::OnHotKeyAction10(INT_PTR) { return GetItem()->category == 272 ? 1 : 0; }
int CViewCutPage::OnHotKeyAction11(INT_PTR) { return GetItem()->category == 272 ? 1 : 0; }

// Page Down and Page Up over the index pages.
int CViewCutPage::OnHotKeyAction12(INT_PTR) {
  StockItemInfo* target = GetItem();
  if (target->category == 272) return 1;
  return ApplyIndexType(target, StepIndexPageType(target->category, TRUE)) ? 1 : 0;
}

int CViewCutPage::OnHotKeyAction13(INT_PTR) {
  StockItemInfo* target = GetItem();
  if (target->category == 272) return 1;
  return ApplyIndexType(target, StepIndexPageType(target->category, FALSE)) ? 1 : 0;
}

// "/" and "*": the index sub-pages of the target's market.
int CViewCutPage::OnHotKeyAction14(INT_PTR) {
  StockItemInfo* target = GetItem();
  const int next = CycleIndexPageType(target->category, target->code.wMarketType, TRUE);
  if (next < 0) return 0;
  target->category = next;
  return 1;
}

int CViewCutPage::OnHotKeyAction15(INT_PTR) {
  if (TestStyle(0x10000)) return 0;
  StockItemInfo* target = GetItem();
  const int next = CycleIndexPageType(target->category, target->code.wMarketType, FALSE);
  if (next < 0) return 0;
  target->category = next;
  return 1;
}

// F10: the company information of the current stock, from the advanced settings or its page.
int CViewCutPage::OnHotKeyAction8(INT_PTR) {
  CStockInfo* stock = GetStock();
  if (!stock) return 0;
  const CString key = F10SettingsKey(stock->m_code.wMarketType);
  const CString code = F10CodeText(stock->m_code);
  const CString value = ReadProfileStringCopy(key, code, kNoLink, GetAdvanceFileCfgPath());
  // No link configured (the default comes back) is the same as an empty one: the address "URL"
  // names no page.
  if (value.IsEmpty() || value == kNoLink) return OpenCompanyInfoPage(stock) ? kHandled : 0;
  // "kind|target" or "target": the page frame opens the link as a drop of a named scope.
  StockScope scope;
  CString target = value;
  const int bar = value.Find('|');
  scope.id = 0;
  if (bar >= 0) {
    scope.id = atoi(value.Left(bar));
    target = value.Mid(bar + 1);
  }
  scope.SetName(target);
  if (CFrameWnd* frame = ::GetActivePageFrameWnd()) frame->SendMessage(g_nMsgCompileDragData, 0x1013, (LPARAM)&scope);
  return kHandled;
}

// Without a configured link F10 opens the stock's company-data page, or the information page
// when no page of that name is defined, on the stock's F10 titles.
int CViewCutPage::OpenCompanyInfoPage(CStockInfo* stock) {
  if (!stock) return 0;
  CFrameWnd* frame = nullptr;
  CString name;
  if (GetPageNameForCommand(&stock->m_code, 30014, &name))
    frame = Host<CPageRegistryHost>().OpenPageWithStock(nullptr, name, &stock->m_code);
  CPageFrameLink* link = frame ? GetPageFrameLink(frame) : nullptr;
  if (!link || !DYNAMIC_DOWNCAST(CViewInfo, link->GetCutPageView())) {
    frame = OpenTemplatePageFrame(28491, 1, 0, nullptr);
    link = frame ? GetPageFrameLink(frame) : nullptr;
  }
  auto* view = link ? DYNAMIC_DOWNCAST(CViewInfo, link->GetCutPageView()) : nullptr;
  if (!view || !::IsWindow(view->m_hWnd)) return 0;
  StockItemInfo target;
  target.Clear();
  target.category = 80;
  target.flags = 0x60;  // the stock's information titles
  target.code = stock->m_code;
  view->SetItem(&target);
  view->ChangeStock(&target, 1, 1, 0, 0);
  // The information view takes a frame's F10 as the switch to the stock's information.
  view->SendMessage(WM_KEYDOWN, VK_F10, 0x1000);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  view->Redraw();
  link->ActivatePage(-1);
  return 1;
}
