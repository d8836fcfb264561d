/*
 * Keeps the right-hand view's tab strip in step with the page kind and the market category, which
 * is the top four bits of the market word. A tab's data is its page id, so finding tabs, refusing
 * duplicates and hiding panes go by id rather than position. The strip first gets its owner view,
 * because containers are found and created through it. SetPageContext then empties and refills the
 * strip when the kind or category changes. Views reach all this through a role object that takes
 * the strip as a plain window and casts it back.
 */
#include "tabs/TabRight.h"

#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/HostRoles.h"
#include "pages/ViewRight.h"

namespace {

struct PanelPageName {
  int page;
  const char* shortName;
  const char* longName;
};

const PanelPageName kPanelPageNames[] = {
    {40000, "报", "报价"},     {40001, "笔", "分笔明细"}, {40002, "价", "分价表"},   {40003, "势", "走势"},
    {40004, "指", "指数"},     {40007, "网", "网"},       {40008, "成", "成本分布"}, {40010, "笔", "分笔明细"},
    {40012, "报", "报价"},     {40013, "盘", "买卖盘"},   {40014, "买", "买-号"},    {40015, "卖", "卖-号"},
    {40016, "买", "买-名"},    {40017, "卖", "卖-名"},    {40018, "关", "相关证券"}, {40019, "静", "静态数据"},
    {40020, "值", "值"},       {40021, "报", "报价"},     {40022, "静", "静态数据"}, {40023, "值", "值"},
    {40024, "值", "值"},       {40025, "笔", "分笔明细"}, {40026, "报", "报价"},     {40027, "报", "报价"},
    {40028, "多", "多空统计表"}, {40030, "财", "财务指标"}, {40031, "盘", "买卖盘"},   {40032, "配", "配股"},
    {40033, "单", "大单"},     {40034, "值", "值"},       {40039, "ETF", "ETF"},     {40040, "标题", "标题"},
    {40041, "庄", "庄"},
};

// The pages that live in a container window of their own (finance, order queue, placings, big
// orders, chart values).
bool HasContainer(int page) { return page >= 40030 && page <= 40034; }

// Turns the cost-distribution page off everywhere.
constexpr DWORD kNoCostDistribution = 0x200000;

// Without settings the page counts as allowed.
bool CostDistributionOff() {
  CPublicData* settings = GetPublicData();
  return settings && settings->TestSwitch(kNoCostDistribution);
}

bool IsChartListKind(int kind) { return kind == 3 || kind == 6 || kind == 7 || kind == 15; }

}  // namespace

CString GetRightPanelPageName(int page, BOOL shortName) {
  for (const PanelPageName& name : kPanelPageNames)
    if (name.page == page) return shortName ? name.shortName : name.longName;
  return CString();
}

IMPLEMENT_DYNCREATE(CTabRight, CTevCoolTab)

CTabRight::CTabRight() : CTevCoolTab(COOLTAB_BOTTOM) {
  m_dwStyle |= COOLTAB_DARK;
  m_nOverlap = 3;
}

int CTabRight::FindItemByWindow(LPARAM page) { return FindItemByData(page); }

// Since 1 can also be the index of a new tab, the result does not tell the two cases apart;
// SelectRightTab therefore looks the tab up again by page.
int CTabRight::AddPanelTab(LPCSTR text, int page, int index) {
  if (FindItemByData(page) >= 0) return 1;
  if (index == -1) index = GetItemCount();
  return InsertItem(TCIF_TEXT | TCIF_PARAM, index, text, 0, page, 0);
}

// A pane the view already holds is reused, so asking twice for a page creates one container.
CWnd* CTabRight::AttachContainer(int page) {
  auto* view = dynamic_cast<CViewRight*>(m_pOwnerView);
  if (!view || !HasContainer(page)) return nullptr;
  if (CWnd* existing = view->FindPane(page)) return existing;
  CWnd* container = Host<CRightPaneHost>().CreateRightPane(page, view);
  if (!container) return nullptr;
  return view->AttachPaneObject(page, container) ? container : nullptr;
}

CWnd* CTabRight::AddPanelPage(CWnd* view, int page, int index) {
  if (page == -1) page = 40000;
  if (!view) return nullptr;
  // Must be set before AttachContainer, which reads the owner from this member.
  m_pOwnerView = view;
  CWnd* container = AttachContainer(page);
  AddPanelTab(GetRightPanelPageName(page, TRUE), page, index);
  return container;
}

// The panes are hidden before the tabs go, because the page ids needed to find them are kept in
// the tabs. Without an owner the strip is left as it is.
void CTabRight::HidePanelPages() {
  auto* view = dynamic_cast<CViewRight*>(m_pOwnerView);
  if (!m_pOwnerView) return;
  if (view)
    for (int i = 0; i < GetItemCount(); ++i)
      if (CoolTabItem* item = GetItemPtr(i))
        if (CWnd* pane = view->FindPane((int)item->data); pane && ::IsWindow(pane->m_hWnd)) pane->ShowWindow(SW_HIDE);
  DeleteAllItems();
}

void CTabRight::SetOwnerView(CWnd* view, const CDWordArray* pages) {
  m_pOwnerView = view;
  if (!view) return;
  if (pages) {
    for (int i = 0; i < pages->GetSize(); ++i)
      AddPanelTab(GetRightPanelPageName((int)pages->GetAt(i), TRUE), (int)pages->GetAt(i), i);
    return;
  }
  // With the cost page the default order is 笔 价 指 值 配 成 财; without it 财 moves up to index 5. The
  // pages added through AddPanelPage also get their containers here.
  AddPanelTab("笔", 40001, 0);
  AddPanelTab("价", 40002, 1);
  AddPanelTab("指", 40004, 2);
  AddPanelPage(view, 40034, 3);
  AddPanelPage(view, 40032, 4);
  int next = 5;
  auto* right = dynamic_cast<CViewRight*>(view);
  const int kind = right ? right->GetPageKind() : -1;
  const bool noCost = (right && (kind == 0 || kind == 3 || kind == 6 || kind == 7 || kind == 15)) || CostDistributionOff();
  if (!noCost) AddPanelTab("成", 40008, next++);
  AddPanelPage(view, 40030, next);
}

// Moving from 0x1101 to 0x1102 on the same page kind rebuilds nothing, as both have category
// 0x1000. Tabs are added without containers here, even for container pages.
int CTabRight::SetPageContext(int indexStock, int pageKind, int marketType) {
  const int category = marketType & 0xF000;
  if (pageKind == m_nPageKind && category == (m_nMarket & 0xF000)) return 0;
  m_nPageKind = pageKind;
  // A market such as 0x8100 turns negative as a short (-32512), but masking with 0xF000 still
  // gives 0x8000, so the comparison above holds.
  m_nMarket = (short)marketType;
  // Has to come before the tabs are added: AddPanelTab skips a page that is still on the strip.
  HidePanelPages();

  const CString filter = GetSpecialPath(SF_SETTING) + "FilterMenu.cfg";
  if (ReadProfileIntDefault("选项", "右边小图只显示ie页面", 0, filter)) {
    AddPanelTab("网", 40007, 0);
    // The panel shown is not the web page yet: no tab is current, and a click on 网 always
    // tells the view, so choosing it shows the page.
    m_nCurrent = -1;
    if (CoolTabItem* web = GetItemPtr(FindItemByData(40007))) web->mask |= COOLTAB_RENOTIFY;
    return 0;
  }
  if (indexStock) {
    if (pageKind != 3 && pageKind != 6 && pageKind != 7 && pageKind != 9) AddPanelTab("势", 40003, 0);
    return 0;
  }
  int next = 0;
  // For category 0x1000 this branch ends as 笔 价 指 配 财 值, while the other ends as 笔 价 势 指 配 财 值 成.
  // The variable next carries the insert position on into the switch below.
  if (IsChartListKind(pageKind)) {
    AddPanelTab("笔", category == 0x4000 || category == 0x5000 ? 40025 : 40001, 0);
    if (category == 0x8000) {
      m_nCurrent = 0;
      return 1;
    }
    AddPanelTab("价", 40002, 1);
    next = 2;
    if (category == 0x1000) AddPanelTab("指", 40004, next++);
    m_nCurrent = 0;
  } else {
    if (category == 0x8000) {
      AddPanelTab("笔", 40001, 0);
      AddPanelTab("势", 40003, 1);
      m_nCurrent = 0;
      return 1;
    }
    // Every later tab goes in front of it, so it stays last.
    if (!CostDistributionOff() && category == 0x1000) AddPanelTab("成", 40008, -1);
    AddPanelTab("笔", category == 0x4000 ? 40025 : 40001, 0);
    AddPanelTab("价", 40002, 1);
    AddPanelTab("势", 40003, 2);
    next = 3;
    if (category == 0x1000) AddPanelTab("指", 40004, next++);
  }
  switch (category) {
    case 0x2000:
      AddPanelTab("买", 40014, next++);
      AddPanelTab("卖", 40015, next++);
      AddPanelTab("关", 40018, next++);
      AddPanelTab("值", (marketType & 0xF) == 3 ? 40023 : 40020, next++);
      break;
    case 0x1000:
      AddPanelTab("配", 40032, next++);
      AddPanelTab("财", 40030, next++);
      AddPanelTab("值", 40034, next++);
      break;
    case 0x5000:
      AddPanelTab("值", 40024, next++);
      break;
    default:
      break;
  }
  return 0;
}

namespace {

// The right-hand view's strip, made and driven through the view's tab role.
class CRightTabStrips : public CRightTabHost {
 public:
  // On success the caller gets the strip with its default tabs; a strip whose window could not be
  // made is deleted here.
  CWnd* CreateRightTabs(CWnd* view) override {
    auto* strip = new CTabRight;
    if (!view || !strip->CreateStrip(view, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, (UINT)-1)) {
      delete strip;
      return nullptr;
    }
    strip->SetOwnerView(view, nullptr);
    return strip;
  }
  // Returns the height the strip needs, or 0 when it has no tabs or the window is not a CTabRight.
  int ShowRightTabs(CWnd* strip, BOOL indexStock, int pageKind, int marketType) override {
    auto* tabs = dynamic_cast<CTabRight*>(strip);
    if (!tabs) return 0;
    tabs->SetPageContext(indexStock, pageKind, marketType);
    if (::IsWindow(tabs->m_hWnd)) tabs->Invalidate(FALSE);
    return tabs->GetItemCount() ? tabs->CalcSize().cy : 0;
  }
  int RightTabPage(CWnd* strip, int index) override {
    auto* tabs = dynamic_cast<CTabRight*>(strip);
    CoolTabItem* item = tabs ? tabs->GetItemPtr(index) : nullptr;
    return item ? (int)item->data : -1;
  }
  void SelectRightTab(CWnd* strip, int page) override {
    auto* tabs = dynamic_cast<CTabRight*>(strip);
    if (!tabs) return;
    int index = tabs->FindItemByWindow(page);
    // A page shown from the view's menu that the strip does not offer gets its tab at the end,
    // so that the current tab always names the page shown.
    if (index < 0 && tabs->GetOwnerView() && !GetRightPanelPageName(page, TRUE).IsEmpty()) {
      tabs->AddPanelPage(tabs->GetOwnerView(), page, -1);
      index = tabs->FindItemByWindow(page);
      if (index >= 0 && ::IsWindow(tabs->m_hWnd)) tabs->Invalidate(FALSE);
    }
    if (index >= 0 && index != tabs->GetCurSel() && tabs->SetCurSel(index, FALSE) >= 0 && ::IsWindow(tabs->m_hWnd))
      tabs->Invalidate(FALSE);
  }
};

}  // namespace

void BindRightTabStrips() {
  // Static, so the address handed to BindHost stays valid after this function returns.
  static CRightTabStrips strips;
  BindHost<CRightTabHost>(&strips);
}
