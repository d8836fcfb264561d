// The page view's stock page commands: the technical page (30012), the intraday page (30013), the
// star field (30024), the tick page (30038), the Gann pages (30074-30079), and the detail page.
#include "chartbase/QvDrawObj.h"
#include "foundation/CodeInfo.h"
#include "foundation/InfoPaths.h"
#include "foundation/PackedDate.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageFrameLinks.h"
#include "pages/PageFrameLink.h"
#include "pages/PageNames.h"
#include "pages/PageSettings.h"
#include "pages/ViewCutPage.h"

namespace {

// The empty stock: code "000001" without a name.
BOOL IsEmptyStock(const CStockInfo* stock) {
  return !stock || (CString(stock->m_code.szCode, 6) == "000001" && stock->m_szName[0] == 0);
}

CViewCutPage* PageViewOf(CFrameWnd* frame) {
  CPageFrameLink* link = GetPageFrameLink(frame);
  return link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
}

// The technical-analysis page, opened when it is not.
CFrameWnd* TechnicalPage() {
  CFrameWnd* frame = OpenTemplatePageFrame(-1, 0, 0, nullptr);
  return frame ? frame : OpenTemplatePageFrame(-1, 1, 0, nullptr);
}

// Page type and kind word of a stock for an intraday-type command.
void SetIntradayTarget(StockItemInfo& target, const CStockInfo* stock, int command) {
  if (command == 30024) {
    target.category = 114;
  } else if (command >= 30074 && command <= 30080) {
    target.category = 116;
    target.flags = (target.flags & 0xFF000000) | (DWORD)((command - 29962) & 0xFFFF);
    return;
  } else {
    target.category = GetCategoryOfCode(&stock->m_code);
  }
  const DWORD low = (target.flags & 0xFFFF) >> 8;
  target.flags = (target.flags & 0xFF000000) | ((low + 48) & 0xFFFF);
}

// The page the display style names for a stock command (30012, 30013), opened with the stock.
// The style names pages by convention ("股票技术", "股票分时"...) that only a user's own page
// definition makes real: a name no definition carries lets the command go on as without a name.
// A defined page that cannot be opened (its page file gone) says so, and the command stops.
// 1: opened (frame out); 0: no page named or defined; -1: stop.
int OpenNamedStockPage(const CStockInfo* stock, int command, CFrameWnd** opened) {
  *opened = nullptr;
  CString name;
  if (!GetPageNameForCommand(&stock->m_code, command, &name)) return 0;
  CPageSettings* pages = GetPageSettings();
  PageSetting probe(name, "", "", 0);
  if (!pages || pages->PageExists(&probe) == 0) return 0;
  CodeInfo code = stock->m_code;
  *opened = Host<CPageRegistryHost>().OpenPageWithStock(nullptr, name, &code);
  if (*opened) return 1;
  CString text;
  text.Format("页面文件 [%s] 不存在,请重新建立！", (LPCSTR)name);
  Host<CDialogHost>().Ask(text, "提示", MB_OK);
  return -1;
}

}  // namespace

void CViewCutPage::ApplyTechTarget(CViewCutPage* view, const CStockInfo* stock) {
  StockItemInfo target = *view->GetItem();
  target.code = stock->m_code;
  target.category = IsDomesticIndexType(stock->m_code.wMarketType) ? 36 : 105;
  // Byte 0 becomes 6 and byte 2 becomes 3; bytes 1 and 3 stay.
  target.flags = (target.flags & 0xFF00FF00) | 0x00030006;
  CPtrArray group;
  if (CPtrArray* list = GetStockList()) group.Copy(*list);
  view->SetItem(&target);
  view->ChangeStock(&target, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (group.GetSize()) view->SetStockList(&target, &group, -1);
  if (CPageFrameLink* link = GetPageFrameLink(view->GetPageFrame())) link->RefreshRequests();
}

void CViewCutPage::ShowTechPage(CStockInfo* stock) {
  CFrameWnd* active = ::GetActivePageFrameWnd();
  if (!stock) stock = GetStock();
  if (IsEmptyStock(stock)) return;
  CFrameWnd* named = nullptr;
  if (GetPageFrame() && OpenNamedStockPage(stock, 30012, &named) < 0) return;
  if (IsLinkedView()) {
    CViewCutPage* main = PageViewOf(GetPageFrame());
    if (main && main != this && ::IsWindow(main->m_hWnd)) main->ShowTechPage(nullptr);
    return;
  }
  CFrameWnd* target = named ? named : TechnicalPage();
  CViewCutPage* view = target && target != active ? PageViewOf(target) : nullptr;
  if (!view) view = this;
  ApplyTechTarget(view, stock);
  if (view != this)
    if (CPageFrameLink* link = GetPageFrameLink(target)) link->ActivatePage(-1);
}

void CViewCutPage::SetStockFromCode(CStockInfo* stock, int command, CFrameWnd* frame) {
  if (IsLinkedView()) {
    CViewCutPage* main = PageViewOf(GetPageFrame());
    if (main && main != this && ::IsWindow(main->m_hWnd)) main->SetStockFromCode(nullptr, command, nullptr);
    return;
  }
  if (!stock) stock = GetStock();
  if (IsEmptyStock(stock)) return;
  CFrameWnd* active = ::GetActivePageFrameWnd();
  if (!frame) frame = TechnicalPage();
  // The star field shows shares of the domestic markets only.
  if (command == 30024 && (IsDomesticIndexType(stock->m_code.wMarketType) || (stock->m_code.wMarketType & 0xF000) != 0x1000))
    stock = FindStock("000001", 0, FIND_CODE, FALSE);
  CViewCutPage* view = frame && frame != active ? PageViewOf(frame) : nullptr;
  if (!view) view = this;
  if (!stock) {
    if (CFrameWnd* owner = frame ? frame : active) owner->SendMessage(WM_COMMAND, 29878, 0);
    return;
  }
  StockItemInfo target = *view->GetItem();
  if (view != this || target.category != 114) target.code = stock->m_code;
  SetIntradayTarget(target, stock, command);
  if (view != this) {
    if (command == 30038 && target.category == 96) target.category = 113;
    if (command >= 29937 && command <= 29947) target.category = 115;
  }
  CPtrArray group;
  if (CPtrArray* list = GetStockList()) group.Copy(*list);
  view->SetItem(&target);
  view->ChangeStock(&target, 1, 1, 0, 0);
  // The intraday page's day count: several days (29937-29947), back to one (29858), ticks (30038).
  if (CCutBase* page = view->GetCurrentPane())
    if (target.category == 96 || (view != this && target.category == 113)) {
      if (command >= 29937 && command <= 29947) {
        page->SetStyleBits(0x200000);
        page->ForwardToChildren((WPARAM)command, 0);
        page->ClearStyleBits(0x400000);
      } else if (command == 29858) {
        page->ForwardToChildren((WPARAM)command, 0);
        page->ClearStyleBits(0x400000);
      } else if (command == 30038) {
        page->SetStyleBits(0x400000);
        page->ClearStyleBits(0x200000);
      } else {
        page->ClearStyleBits(0x200000 | 0x400000);
      }
    }
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (group.GetSize()) view->SetStockList(&target, &group, -1);
  if (CPageFrameLink* link = GetPageFrameLink(view->GetPageFrame())) {
    if (view != this) link->ActivatePage(-1);
    link->RefreshRequests();
  }
}

void CViewCutPage::OnStockPageCommand(UINT id) {
  switch (id) {
    case 30012:
      OnTechPage();
      break;
    case 30013:
      OnTrendPage();
      break;
    default:
      SetStockFromCode(nullptr, (int)id, nullptr);
      break;
  }
}

void CViewCutPage::OnTechPage() { ShowTechPage(nullptr); }

void CViewCutPage::OnTrendPage() {
  CStockInfo* stock = GetStock();
  if (!stock || IsEmptyStock(stock)) return;
  CFrameWnd* named = nullptr;
  if (GetPageFrame() && OpenNamedStockPage(stock, 30013, &named) < 0) return;
  SetStockFromCode(nullptr, 30013, named);
}

int CViewCutPage::OpenInDetailPage(StockItemInfo* record, int templateId, int redraw) {
  if (!record) return 0;
  if (templateId == 0) templateId = 26023;
  const BOOL standalone = !TestStyle(HOSTSTYLE_SPLIT_PART) && !TestStyle(HOSTSTYLE_SPLIT_PAGE);
  CViewCutPage* view = nullptr;
  if (standalone && ((templateId == 26201 && IsKindOfClassName(this, "CViewReport")) ||
                     (templateId == 26023 && IsKindOfClassName(this, "CViewDetail"))))
    view = this;
  if (!view) view = PageViewOf(OpenTemplatePageFrame(templateId, 1, 0, nullptr));
  if (!view) return 0;
  view->SetItem(record);
  view->ChangeStock(record, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (redraw) view->Redraw();
  return 1;
}

CString CViewCutPage::GetTitleText() {
  CStockInfo* stock = GetStock();
  if (!stock) return CString();
  CString text = GetInfoSourceName(stock->m_code.wMarketType);
  CString period;
  GetPeriodInfo(GetPeriod(), nullptr, nullptr, &period);
  switch (GetPageKind()) {
    case 1: text += "报价表"; break;
    case 2: text += "排名报价表"; break;
    case 3: text += "分时走势"; break;
    case 4: text += period; break;
    case 5: text = "大盘" + period; break;
    case 6: case 9: text = "大盘分时走势"; break;
    case 7: text = "大盘ADM分时走势"; break;
    case 15: text = "星空图"; break;
    default: break;
  }
  CString title;
  title.Format(" %s-%s %s ", (LPCSTR)stock->GetName(), (LPCSTR)stock->GetCode(), (LPCSTR)text);
  return title;
}

void CViewCutPage::OnCompanyInfo(INT_PTR) {
  CString text;
  if (!TestStyle(0x20000)) {
    text = GetTableState();
  } else {
    CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
    auto* main = link ? dynamic_cast<CPageViewLink*>(link->GetCutPageView()) : nullptr;
    CStockInfo* stock = main ? main->GetViewStock() : GetViewStock();
    // A code no market lists leaves a record without a name: no stock.
    text = stock ? stock->GetName() : CString();
    if (text.IsEmpty()) text = "基本面分析";
  }
  Host<CMainWindowHost>().UpdateMainWindowTitle(text);
}
