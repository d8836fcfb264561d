/*
 * Fills one pane of the module with tabs from a fixed catalogue and keeps the pages by page id.
 * BuildPaneTabs has to run first: it sets the pane key, makes the tab strip and creates a record
 * and a page per row. Lookups by the frame and clicks on tabs then meet in ShowPage, which brings
 * a page forward and gives it the module's stock. OnDestroy stores the page in front under the
 * pane's own key, and RestoreLastPage brings it back.
 */
#include "info/browse/InfoAdvanceViewBase.h"

#include <algorithm>

#include "info/browse/InfoText.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoModule.h"
#include "info/browse/ViewTrees.h"
#include "tabs/CoolTab.h"

namespace {

// The kind and item id become category and flags of the page's item record. A row's pane must
// agree with what PaneOfPage gives for its page id, or FindPageByCommand would search the wrong
// pane.
struct CatalogueRow {
  int pane;
  const char* name;
  int pageId;
  const char* pageClass;
  int kind;
  int itemId;
  const char* code;  // null: the last code of the profile
};

// The tabs of the four panes, in the order shown.
const CatalogueRow kCatalogue[] = {
    {MODULE_PANE_LEFT_TOP, "秘笈", PAGE_SECRET_TREE, "CViewTrees", 160, PAGE_SECRET_TREE, nullptr},
    {MODULE_PANE_LEFT_TOP, "资讯", PAGE_INFO_TREE, "CViewTrees", 160, PAGE_INFO_TREE, nullptr},
    {MODULE_PANE_LEFT_TOP, "个股", PAGE_STOCK_TREE, "CViewTrees", 160, PAGE_STOCK_TREE, nullptr},
    {MODULE_PANE_LEFT_TOP, "财务", PAGE_FORMULA_TREE, "CViewTrees", 160, PAGE_FORMULA_TREE, nullptr},
    {MODULE_PANE_LEFT_BOTTOM, "走势", PAGE_LITTLE_TREND, "CViewLittleQuote", 96, 48, "000001"},
    {MODULE_PANE_LEFT_BOTTOM, "专家", PAGE_EXPERT, "CViewExportOnline", 163, PAGE_EXPERT, nullptr},
    {MODULE_PANE_LEFT_BOTTOM, "沪指", PAGE_SH_INDEX, "CViewLittleQuote", 96, 48, "1A0001"},
    {MODULE_PANE_LEFT_BOTTOM, "深指", PAGE_SZ_INDEX, "CViewLittleQuote", 96, 48, nullptr},
    {MODULE_PANE_RIGHT_TOP, "资讯索引", PAGE_INFO_INDEX, "CViewInfoIndex", 163, PAGE_INFO_INDEX, "000001"},
    {MODULE_PANE_RIGHT_TOP, "图形分析", PAGE_GRAPH_ANALYSE, "CViewGraphAnalyse", 161, PAGE_GRAPH_ANALYSE, "000001"},
    {MODULE_PANE_RIGHT_TOP, "行情分析", PAGE_QUOTE_ANALYSE, "CInfoQuote", 105, 0x10006, "000001"},
    {MODULE_PANE_RIGHT_BOTTOM, "资讯浏览", PAGE_INFO_BROWSE, "CViewInfo", 80, 104, nullptr},
    {MODULE_PANE_RIGHT_BOTTOM, "图表分析", PAGE_FINANCE_ANALYSE, "CViewFinancialTable", 162, PAGE_FINANCE_ANALYSE, nullptr},
    {MODULE_PANE_RIGHT_BOTTOM, "同业对比", PAGE_SAME_INDUSTRY, "CViewFinancialTable", 162, PAGE_SAME_INDUSTRY, nullptr},
    {MODULE_PANE_RIGHT_BOTTOM, "板块对比", PAGE_SECTOR_COMPARE, "CViewFinancialTable", 162, PAGE_SECTOR_COMPARE, nullptr},
};


// Gives each pane an entry of its own: pane key 3 makes "LastView3".
CString LastViewKey(int pane) {
  CString key;
  key.Format("LastView%d", pane);
  return key;
}

}  // namespace

IMPLEMENT_DYNCREATE(CInfoAdvanceViewBase, CQvSplitViewBase)

BEGIN_MESSAGE_MAP(CInfoAdvanceViewBase, CQvSplitViewBase)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CInfoAdvanceViewBase::CInfoAdvanceViewBase() = default;

// The records were allocated in BuildPaneTabs and belong to this view; the pages are windows and
// are not deleted here.
CInfoAdvanceViewBase::~CInfoAdvanceViewBase() {
  for (auto& [id, record] : m_records) delete record;
  m_records.clear();
}

CInfoAdvanceFrame* CInfoAdvanceViewBase::ModuleFrame() { return DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame()); }

CTevCoolTab* CInfoAdvanceViewBase::CreateTabStrip() {
  // A repeated call returns the strip already made, so the list button is not added twice.
  if (m_bStripMade) return GetTabStrip();
  CTevCoolTab* strip = CQvSplitViewBase::CreateTabStrip();
  if (!strip) return nullptr;
  m_bStripMade = TRUE;
  // The right panes carry the button that gives the pane its whole column.
  if (m_nPaneKey == MODULE_PANE_RIGHT_TOP || m_nPaneKey == MODULE_PANE_RIGHT_BOTTOM) strip->AddGroupTabs(COOLTAB_LIST_BUTTON, nullptr);
  return strip;
}

void CInfoAdvanceViewBase::BuildPaneTabs(int paneKey) {
  // Once the pane has records, a second call changes nothing.
  if (!m_records.empty()) return;
  // Must be set before CreateTabStrip, which decides by this key whether the strip gets the list
  // button.
  m_nPaneKey = paneKey;
  SetStyle(TABVIEW_STRIP_SHOWN | TABVIEW_TABS_TOP, 0);
  CString lastCode = "000001";
  if (LPCSTR file = InfoProfileFile()) ReadProfileString("UserData", "LastCode", lastCode, file);
  CreateTabStrip();
  for (const CatalogueRow& row : kCatalogue) {
    if (row.pane != paneKey) continue;
    CRuntimeClass* pageClass = CRuntimeClass::FromName(row.pageClass);
    // A page class the terminal does not have yet gives no tab.
    if (!pageClass) continue;
    auto* record = new ChartTabRecord;
    record->commandId = row.pageId;
    record->caption = row.name;
    record->pageClass = pageClass;
    record->target.Clear();
    record->target.category = row.kind;
    record->target.flags = (DWORD)row.itemId;
    const CString code = row.code ? CString(row.code) : lastCode;
    // At most six characters are copied, without a terminator, into the record cleared above;
    // "1A0001" just fits.
    memcpy(record->target.code.szCode, code, std::min(6, code.GetLength()));
    // The record has to be in the map before CreatePageForKey, which looks it up by the id.
    m_records[row.pageId] = record;
    m_order.push_back(row.pageId);
    CreatePageForKey(row.pageId);
  }
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
}

CViewCutPage* CInfoAdvanceViewBase::CreatePageForKey(int pageId) {
  auto it = m_records.find(pageId);
  if (it == m_records.end() || !it->second->pageClass) return nullptr;
  // A page that exists is returned as it is, so an id never gets a second tab.
  if (m_pages.count(pageId)) return m_pages[pageId];
  const ChartTabRecord* record = it->second;
  auto* page = CreatePageWithTab(record->pageClass, record->caption, 0, 11);
  if (!page) return nullptr;
  page->SetStyle(0x20006, 0);
  // The record stays in m_records until the view is destroyed, so the address passed here remains
  // valid for as long as the view lives.
  page->SetItem(&record->target);
  m_pages[pageId] = page;
  return page;
}

// The map holds no null pages, so a null argument gives -1 just as a foreign window does;
// GetActivePageId relies on this when no page is in front.
int CInfoAdvanceViewBase::PageIdOf(CWnd* page) const {
  for (const auto& [id, shown] : m_pages)
    if (shown == page) return id;
  return -1;
}

int CInfoAdvanceViewBase::GetActivePageId() const { return PageIdOf(GetActivePage()); }

const ChartTabRecord* CInfoAdvanceViewBase::GetTabRecord(int pageId) const {
  auto it = m_records.find(pageId);
  return it == m_records.end() ? nullptr : it->second;
}

void CInfoAdvanceViewBase::ShowPage(CViewCutPage* page, int pageId) {
  const int index = FindPageIndex(page);
  if (index < 0) return;
  ActivatePageAt(index);
  // Pages and tabs share one index, so the strip is set to the place where the page was found.
  if (CTevCoolTab* strip = GetTabStrip()) strip->SetCurSel(index, TRUE);
  page->Invalidate(FALSE);
  CInfoAdvanceFrame* frame = ModuleFrame();
  if (!frame) return;
  // A tree page brings forward the pages it feeds.
  if (auto* trees = DYNAMIC_DOWNCAST(CViewTrees, page)) trees->OnPageActivated();
  // The index pages keep their own index; every other page takes the module's stock.
  if (pageId == PAGE_SH_INDEX || pageId == PAGE_SZ_INDEX) {
    // The page gets its own record back unchanged, which runs the stock change without replacing
    // the code: 沪指 stays with 1A0001.
    StockItemInfo item = *page->GetItem();
    page->ChangeStock(&item, 1, 1, 0, 0);
    page->RecalcLayout(CRect(0, 0, 0, 0), -1);
  } else {
    // Stock changes reach only the page in front of each pane, so a page that was behind another
    // tab catches up with the current stock here.
    GiveStockToPage(page, frame->GetStock());
  }
}

// Pages are made in advance by BuildPaneTabs, so this is a lookup: an id of another pane, or a
// page whose window is gone, gives null.
CViewCutPage* CInfoAdvanceViewBase::FindPage(int pageId, BOOL, BOOL activate) {
  auto it = m_pages.find(pageId);
  if (it == m_pages.end() || !it->second || !::IsWindow(it->second->m_hWnd)) return nullptr;
  CViewCutPage* page = it->second;
  // A page already in front is not shown again, which spares it another stock change.
  if (activate && GetActivePage() != page) ShowPage(page, pageId);
  return page;
}

void CInfoAdvanceViewBase::RestoreLastPage(int defaultPageId) {
  if (!ModuleFrame()) return;
  int id = defaultPageId;
  if (LPCSTR file = InfoProfileFile()) id = ReadProfileIntDefault("UserData", LastViewKey(m_nPaneKey), defaultPageId, file);
  // The stored id may name a page that has no tab in this pane; the default page then takes its
  // place.
  if (!FindPage(id, TRUE, TRUE)) FindPage(defaultPageId, TRUE, TRUE);
}

void CInfoAdvanceViewBase::OnDestroy() {
  // Read before the base class handles the destruction. With no page in front nothing is written
  // and the earlier entry stays.
  const int id = GetActivePageId();
  if (id != -1 && m_nPaneKey != 0)
    if (LPCSTR file = InfoProfileFile()) WriteProfileInt("UserData", LastViewKey(m_nPaneKey), id, file);
  CQvSplitViewBase::OnDestroy();
}

void CInfoAdvanceViewBase::OnDraw(CDC*) {}

void CInfoAdvanceViewBase::RefreshContent(int a, int b) {
  CViewCutPage::RefreshContent(a, b);
  // Pages behind other tabs are refreshed too, not just the one in front.
  for (auto& [id, page] : m_pages)
    if (page && ::IsWindow(page->m_hWnd)) page->RefreshContent(a, b);
}

int CInfoAdvanceViewBase::OnTabItemChosen(CoolTabItem* item, int index, int code) {
  if (!item) return 0;
  if (code == COOLTAB_GROUP_CLICK || code == COOLTAB_GROUP_RCLICK) {
    if (item->image != (int)COOLTAB_LIST_BUTTON) return 0;
    if (CInfoAdvanceFrame* frame = ModuleFrame()) {
      InfoModuleOperation op;
      op.sender = m_hWnd;
      // TogglePane finds the pane by this pointer and hides or shows the other row of its column.
      op.lParam = (LPARAM)this;
      frame->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_TOGGLE_PANE, (LPARAM)&op);
    }
    return 0;
  }
  // A tab's data is the window of its page; a tab carrying anything else is ignored, as is a
  // double click.
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, reinterpret_cast<CWnd*>(item->data));
  if (!page || code == COOLTAB_DBLCLK) return 0;
  ShowPage(page, PageIdOf(page));
  // ShowPage hands over the stock but asks for no data, so the request follows it.
  if (CInfoAdvanceFrame* frame = ModuleFrame()) frame->RequestModuleData();
  (void)index;
  return 1;
}
