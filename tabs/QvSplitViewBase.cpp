#include "tabs/QvSplitViewBase.h"

#include <algorithm>
#include <map>
#include <vector>
#include <memory>

#include "app/MainFrm.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/PageEditPermission.h"
#include "pageframe/QvChildFrame.h"
#include "pages/QvSplitterWnd.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"
#include "pages/ViewInfo.h"
#include "pages/ViewRight.h"
#include "resources/Resource.h"
#include "tabs/CoolTab.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvIEView.h"
#include "tabs/ViewNewSplit.h"
#include "tabs/TabRight.h"
#include "tabs/TevSplitViewInfo.h"
#include "tabs/TableBaseWndDetail.h"
#include "win32/Dialogs.h"

namespace {

using namespace platform::menu_flags;

const platform::MenuEntry kUnitMenu[] = {
    {P, 0, "__CutPage__"},
    {T, ID_BACK, "返回\tEsc"},
    {S, 0, nullptr},
    {P, 0, "单元操作"},
    {T, ID_BOX_INSERT_LEFT, "左插入"},
    {T, ID_BOX_INSERT_RIGHT, "右插入"},
    {T, ID_BOX_INSERT_ABOVE, "上插入"},
    {T, ID_BOX_INSERT_BELOW, "下插入"},
    {S, 0, nullptr},
    {T, ID_BOX_REMOVE, "删除单元"},
    {S, 0, nullptr},
    {T, ID_BOX_ZOOM, "放大/缩小单元"},
    {T, ID_SPLIT_LOCK_WIDTH, "锁定宽度"},
    {T, ID_SPLIT_LOCK_HEIGHT, "锁定高度"},
    {S, 0, nullptr},
    {T, ID_SPLIT_LINKS, "关联设置..."},
    {T, ID_SPLIT_LOCK_UNIT, "锁定单元"},
    {T, ID_SPLIT_LINK_CODES, "代码联动"},
    {E, 0, nullptr},
    {E, 0, nullptr},
};

const platform::MenuEntry kTabViewMenu[] = {
    {P, 0, "TabView"},
    {T, ID_BACK, "返回\tEsc"},
    {S, 0, nullptr},
    {T, ID_TABS_ON_TOP, "标签顶部显示"},
    {T, ID_SPLIT_CLOSE, "关闭当前页面"},
    {E, 0, nullptr},
};

constexpr int kColumnEntries = 15;
constexpr int kTitleBandHeight = 21;

// The process-wide content table (interface thread only).
struct ContentTable {
  std::map<UINT, std::unique_ptr<ChartTabRecord>> items;
  CMenu content;    // "插入内容"
  CMenu unitMenu;   // "__CutPage__"
  CMenu copy;       // the last copy handed out for a context menu
  BOOL built = FALSE;
  // The content popup sits in the unit menu and goes with it.
  ~ContentTable() {
    if (unitMenu.m_hMenu) content.Detach();
  }
};

ContentTable& Table() {
  static ContentTable table;
  return table;
}

CRuntimeClass* ViewClass(LPCSTR name) { return CRuntimeClass::FromName(name); }

StockItemInfo Target(int kind, DWORD id, WORD marketType, LPCSTR code) {
  StockItemInfo target;
  target.category = kind;
  target.flags = id;
  target.code.wMarketType = marketType;
  memcpy(target.code.szCode, code, strnlen(code, sizeof target.code.szCode));
  return target;
}

StockItemInfo QuickCodeTarget(int quick, WORD marketType) {
  StockItemInfo target;
  TranslateQuickCode(&target, quick);
  if (marketType) target.code.wMarketType = marketType;
  return target;
}

ChartTabRecord* AddItem(UINT id, LPCSTR caption, LPCSTR pageClass, const StockItemInfo& target) {
  auto record = std::make_unique<ChartTabRecord>();
  record->commandId = (int)id;
  record->shortId = (SHORT)(id & 0xFFFF);
  record->caption = caption;
  record->target = target;
  record->pageClass = pageClass ? ViewClass(pageClass) : nullptr;
  ChartTabRecord* raw = record.get();
  Table().items[id] = std::move(record);
  return raw;
}

void AppendToContent(UINT flags, UINT_PTR id, LPCSTR text) {
  CMenu& content = Table().content;
  const int count = content.GetMenuItemCount();
  if (count > 0 && count % kColumnEntries == 0) flags |= MF_MENUBREAK;
  content.AppendMenu(flags, id, text);
}

// A submenu of right-panel contents: the items first, then its entry in the content popup.
void AddPanelSubmenu(LPCSTR caption, UINT first, std::initializer_list<int> pages, LPCSTR entryCode) {
  auto submenu = std::make_unique<CMenu>();
  submenu->CreatePopupMenu();
  UINT id = first;
  for (int page : pages) {
    AddItem(id, GetRightPanelPageName(page, FALSE), "CViewRight", Target(0, (DWORD)page, 0x1101, "000001"));
    submenu->AppendMenu(MF_STRING, id, GetRightPanelPageName(page, FALSE));
    ++id;
  }
  (void)entryCode;  // the entry is a popup and opens nothing of its own
  AppendToContent(MF_POPUP, (UINT_PTR)submenu->Detach(), caption);  // the content popup owns it
}

BOOL IsContentCommand(UINT id) { return id >= ID_SPLIT_COMMAND_FIRST && id <= ID_SPLIT_COMMAND_LAST; }

// A right-panel content's tab shows the panel's short name, any other its caption.
CString TabCaptionOf(const ChartTabRecord* item) {
  CString caption = GetRightPanelPageName((int)item->target.flags, TRUE);
  if (item->target.category != 0 || caption.IsEmpty()) caption = item->caption;
  return caption;
}

// A tab made by the page-file restore before its page's caption was known.
BOOL IsUnnamedTab(const CString& text) {
  static const CString unknown = "未知";
  if (text == unknown) return TRUE;
  if (text.Left(unknown.GetLength() + 1) != unknown + ":") return FALSE;
  const CString digits = text.Mid(unknown.GetLength() + 1);
  return !digits.IsEmpty() && digits.SpanIncluding("0123456789") == digits;
}

}  // namespace

BOOL ChartTabRecord::HasKey(DWORD key) const {
  if (key == 0) return TRUE;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i)
    if (keys[i] == key) return TRUE;
  return FALSE;
}

void BuildContentTable() {
  ContentTable& table = Table();
  if (table.built) return;
  table.built = TRUE;
  table.content.CreatePopupMenu();
  if (table.unitMenu.LoadMenu(IDR_UNIT_MENU))
    if (CMenu* first = table.unitMenu.GetSubMenu(0)) first->AppendMenu(MF_POPUP, (UINT_PTR)table.content.m_hMenu, "插入内容");

  auto quotes = std::make_unique<CMenu>();
  quotes->CreatePopupMenu();
  const struct {
    UINT id;
    LPCSTR caption;
    WORD market;
  } kQuoteReports[] = {{40591, "沪深报价", 0x1101}, {40592, "港股报价", 0x210B}, {40593, "期货报价", 0x4201},
                       {40594, "外盘报价", 0x5100}, {40595, "外汇报价", 0x8100}};
  for (const auto& report : kQuoteReports) {
    AddItem(report.id, report.caption, "CViewReport", QuickCodeTarget(1, report.market));
    quotes->AppendMenu(MF_STRING, report.id, report.caption);
  }
  AppendToContent(MF_POPUP, (UINT_PTR)quotes->Detach(), "行情报价表");
  AddItem(40531, "行情报价表", "CViewReport", QuickCodeTarget(1, 0));
  AddItem(40532, "排名报价表", "CViewReport", QuickCodeTarget(61, 0));

  const struct {
    UINT id;
    LPCSTR caption;
    LPCSTR pageClass;
    StockItemInfo target;
    bool inMenu;
  } kPages[] = {
      {40533, "走势图", "CViewQuote", Target(96, 48, 0x1101, "000001"), true},
      {40534, "多日分时图", "CViewQuote", Target(115, 48, 0x1101, "000001"), true},
      {40536, "日线图", "CViewQuote", Target(105, 6, 0x1101, "000001"), true},
      {40537, "大盘分析", "CViewQuote", Target(17, 0, 0x1101, "1A0001"), true},
      {40538, "资讯索引", "CViewInfoIndex", Target(163, 0, 0, "000001"), false},
      {40539, "个股资料", "CViewInfo", Target(80, 96, 0x1101, "000001"), true},
      {40584, "成交明细表", "CViewDetail", Target(0, 0, 0x1101, "000001"), true},
      {40585, "分价表", "CViewDetail", Target(0, 0, 0x1101, "000001"), false},
      {40586, "浏览器", "CViewInfo", Target(80, 28490, 0x1101, ""), true},
  };
  for (const auto& page : kPages) {
    ChartTabRecord* record = AddItem(page.id, page.caption, page.pageClass, page.target);
    if (page.id == 40584) MapDetailKind(&record->target, VK_F1);
    if (page.id == 40585) MapDetailKind(&record->target, VK_F2);
    if (page.inMenu) AppendToContent(MF_STRING, page.id, page.caption);
  }
  AddPanelSubmenu("股票信息", 40541, {40000, 40010, 40002, 40003, 40004, 40030, 40031, 40032, 40008, 40034, 40039, 40040},
                  "000001");
  AddPanelSubmenu("港股信息", 40554, {40012, 40010, 40002, 40003, 40013, 40014, 40015, 40016, 40017, 40018, 40019, 40020},
                  "0001");
  AddPanelSubmenu("股证信息", 40566, {40021, 40010, 40002, 40003, 40022, 40023}, "9001");
  AddPanelSubmenu("期货信息", 40572, {40026, 40025, 40002, 40003, 40024, 40028}, "9001");
  AddPanelSubmenu("外汇信息", 40579, {40027, 40010, 40003}, "9001");
}

ChartTabRecord* FindContentItem(UINT commandId) {
  auto& items = Table().items;
  const auto found = items.find(commandId);
  return found == items.end() ? nullptr : found->second.get();
}

CMenu* BuildContentPopupMenu() {
  ContentTable& table = Table();
  if (!table.built || !table.content.m_hMenu) return nullptr;
  if (table.copy.m_hMenu) table.copy.DestroyMenu();
  table.copy.CreatePopupMenu();
  CopyPopupMenu(&table.copy, &table.content);
  return &table.copy;
}

CMenu* GetUnitMenu() {
  ContentTable& table = Table();
  return table.unitMenu.m_hMenu ? table.unitMenu.GetSubMenu(0) : nullptr;
}

void FreeContentMenus() {
  ContentTable& table = Table();
  // The content popup sits in the unit menu: it goes with it.
  if (table.unitMenu.m_hMenu) {
    table.unitMenu.DestroyMenu();
    table.content.Detach();
  } else if (table.content.m_hMenu) {
    table.content.DestroyMenu();
  }
  if (table.copy.m_hMenu) table.copy.DestroyMenu();
  table.items.clear();
  table.built = FALSE;
}

int FlattenMenu(CArray<FlatMenuRecord, const FlatMenuRecord&>& out, int* count, CMenu* menu, SHORT parent,
                BOOL skipDisabled) {
  if (!menu || !menu->m_hMenu) return 0;
  int added = 0;
  for (int i = 0; i < (int)menu->GetMenuItemCount(); ++i) {
    FlatMenuRecord record{};
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      strcpy(record.text, "-");
      out.Add(record);
      ++added;
      continue;
    }
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    lstrcpyn(record.text, text, sizeof record.text);
    record.state = state;
    if (CMenu* sub = menu->GetSubMenu(i)) {
      record.commandId = -1;
      record.parent = -1;
      out.Add(record);
      ++added;
      // Entries of a submenu name it by its 1-based place in this menu.
      int inner = 0;
      FlattenMenu(out, &inner, sub, (SHORT)(i + 1), FALSE);
      added += inner;
      continue;
    }
    if (skipDisabled && (state & (MF_GRAYED | MF_DISABLED))) continue;
    record.commandId = (int)menu->GetMenuItemID(i);
    record.parent = parent;
    out.Add(record);
    ++added;
  }
  if (count) *count += added;
  return 1;
}

// ---- the unit

IMPLEMENT_DYNCREATE(CQvSplitViewBase, CQvTabManagerView)

BEGIN_MESSAGE_MAP(CQvSplitViewBase, CQvTabManagerView)
  ON_WM_CREATE()
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnTabRButtonUp)
END_MESSAGE_MAP()

namespace {
SHORT g_nextUnitId = 1;  // interface thread only
}  // namespace

CQvSplitViewBase::CQvSplitViewBase() : m_nUnitId(g_nextUnitId++) { m_nStyle = 0x20; }

int CQvSplitViewBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CQvTabManagerView::OnCreate(lpcs) == -1) return -1;
  m_nUnitId = NextUnitId();
  // With floating titles on, the unit's title bar waits hidden for the mouse at the unit's top edge;
  // its tool bar follows the page the unit shows.
  if (CPublicData* settings = GetPublicData(); settings && settings->TestSwitch(kFloatingTitleSwitch)) {
    m_pFloatingTitle = new CSuperTitle(this, IDD_SUPERTITLE, TITLE_FLOATING);
    if (!::IsWindow(m_pFloatingTitle->m_hWnd)) {
      delete m_pFloatingTitle;
      m_pFloatingTitle = nullptr;
    }
  }
  return 0;
}

CQvSplitViewBase::~CQvSplitViewBase() { delete m_pFloatingTitle; }

SHORT CQvSplitViewBase::NextUnitId() {
  SHORT most = m_nUnitId;
  CPtrArray* views = GetPageViews();
  for (INT_PTR i = 0; views && i < views->GetSize(); ++i) {
    auto* unit = dynamic_cast<CQvSplitViewBase*>(static_cast<CObject*>((*views)[i]));
    if (unit && unit != this && ::IsWindow(unit->m_hWnd) && unit->m_nUnitId > most) most = unit->m_nUnitId;
  }
  return (SHORT)(most + 1);
}

int CQvSplitViewBase::HasEmbeddedSplitter() { return HasSplitter(); }

int CQvSplitViewBase::IsWidthLocked() { return TestStyle(UNIT_WIDTH_LOCKED) && !HasEmbeddedSplitter() ? 1 : 0; }

int CQvSplitViewBase::IsHeightLocked() { return TestStyle(UNIT_HEIGHT_LOCKED) && !HasEmbeddedSplitter() ? 1 : 0; }

int CQvSplitViewBase::IsSizeLocked() { return TestStyle(UNIT_WIDTH_LOCKED | UNIT_HEIGHT_LOCKED) ? 1 : 0; }

void CQvSplitViewBase::ToggleStyle(int bit) {
  if (TestStyle(bit)) ClearStyle(bit, 1);
  else SetStyle(bit, 1);
}

void CQvSplitViewBase::RunLinkSettings() {
  // Every unit shows its title band while the dialog runs, this one highlighted, so that the
  // names in the lists can be found on the page.
  std::vector<CViewCutPage*> views;
  CStringArray names;
  CDWordArray ids;
  if (CPtrArray* all = GetPageViews())
    for (INT_PTR i = 0; i < all->GetSize(); ++i) {
      auto* view = dynamic_cast<CViewCutPage*>(static_cast<CObject*>((*all)[i]));
      if (!view || !::IsWindow(view->m_hWnd)) continue;
      views.push_back(view);
      if (auto* unit = dynamic_cast<CQvSplitViewBase*>(view)) {
        CString name;
        name.Format("分析单元：%i", (int)unit->m_nUnitId);
        names.Add(name);
        // The record keeps the units by their place in the page (the number the page's stock
        // linkage reads and the page file keeps); the unit id is renumbered in every run.
        ids.Add((DWORD)unit->GetUnitIndex());
      }
    }
  if (std::find(views.begin(), views.end(), this) == views.end()) views.push_back(this);
  for (CViewCutPage* view : views) {
    view->SetStyle(UNIT_TITLE_BAND | UNIT_LINKING, 1);
    view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    // A unit's page steps below the band for the while, so that the band is seen.
    auto* unit = dynamic_cast<CQvSplitViewBase*>(view);
    CView* shown = unit ? unit->GetActivePage() : nullptr;
    if (shown && ::IsWindow(shown->m_hWnd)) {
      CRect area;
      unit->GetPageRect(&area);
      area.top = min(area.top + kTitleBandHeight, area.bottom);
      shown->MoveWindow(&area, TRUE);
    }
  }
  SetStyle(UNIT_TITLE_HIGHLIGHT, 1);
  CString owner;
  owner.Format("分析单元：%i", (int)m_nUnitId);
  HWND self = m_hWnd;
  Host<CSettingsHost>().ShowRelatedPagesDialog(this, owner, GetUnitIndex(), names, ids);
  // The page may have closed under the dialog.
  if (!::IsWindow(self)) return;
  ClearStyle(UNIT_TITLE_HIGHLIGHT, 1);
  for (CViewCutPage* view : views) {
    if (!::IsWindow(view->m_hWnd)) continue;
    view->ClearStyle(UNIT_TITLE_BAND, 0);
    view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    if (auto* unit = dynamic_cast<CQvSplitViewBase*>(view)) unit->SendPageSize();
    view->ClearStyle(UNIT_LINKING, 1);
  }
}

void CQvSplitViewBase::RefreshSplit() {
  if (m_hWnd) Invalidate(FALSE);
}

void CQvSplitViewBase::OnSplitCommand(UINT id, int, int) {
  switch (id) {
    case ID_SPLIT_CLOSE:
      ClearStyle(UNIT_WIDTH_LOCKED | UNIT_HEIGHT_LOCKED, 0);
      CloseActivePage();
      RefreshSplit();
      return;
    case ID_SPLIT_LINKS:
      RunLinkSettings();
      return;
    case ID_SPLIT_LOCK_UNIT:
      ToggleStyle(UNIT_LOCKED);
      return;
    case ID_SPLIT_LOCK_WIDTH:
      ToggleStyle(UNIT_WIDTH_LOCKED);
      return;
    case ID_SPLIT_LOCK_HEIGHT:
      ToggleStyle(UNIT_HEIGHT_LOCKED);
      return;
    case ID_SPLIT_LINK_CODES:
      ToggleStyle(TABVIEW_CODE_LINKAGE);
      return;
    case ID_TABS_ON_TOP:
      UpdateTabStrip(TABVIEW_TABS_TOP);
      if (CView* page = GetActivePage()) page->Invalidate(FALSE);
      return;
    default:
      break;
  }
  if (IsContentCommand(id)) InsertContent(id, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
}

// Before the user chose any stock: the first of the default codes that the stock tables know,
// as the page requests take it (the content table's own "000001" names no stock in every market).
CStockInfo* CQvSplitViewBase::FirstKnownDefaultStock() {
  for (LPCSTR code : {"000001", "0001", "1A0001"})
    if (CStockInfo* stock = FindStockByTextAnyMarket(code, FIND_CODE)) return stock;
  return nullptr;
}

// The stock the user looks at: the unit's page's, the page's active view's, that of the page
// the user came from, else whatever this page names.
CStockInfo* CQvSplitViewBase::CurrentStock() {
  if (CViewCutPage* page = GetSourceView())
    if (CStockInfo* stock = page->GetStock()) return stock;
  auto* own = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame());
  auto* active = own ? DYNAMIC_DOWNCAST(CViewCutPage, own->GetActiveView()) : nullptr;
  if (active && active != this && !dynamic_cast<CQvSplitViewBase*>(active))
    if (CStockInfo* stock = active->GetStock()) return stock;
  auto* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  HWND client = main ? main->m_hWndMDIClient : nullptr;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, CWnd::FromHandlePermanent(child));
    if (frame && frame != own)
      if (CStockInfo* stock = frame->GetCurrentStock()) return stock;
  }
  return own ? own->GetCurrentStock() : GetStock();
}

int CQvSplitViewBase::InsertContent(UINT id, BOOL add) {
  BuildContentTable();
  ChartTabRecord* item = FindOwnContentItem(id);
  if (!item) item = FindContentItem(id);
  if (!item || !item->pageClass) return 0;
  // Taken before the shown page goes (its stock record may be the page's own copy); a new page
  // names no stock of its own yet.
  CStockInfo* stock = CurrentStock();
  // A stock the tables do not know (the stand-in record of an unknown code) was never chosen.
  if (!stock || !FindStockByCode(&stock->m_code, FALSE)) stock = FirstKnownDefaultStock();
  const BOOL haveCurrent = stock != nullptr;
  const CodeInfo current = stock ? stock->m_code : CodeInfo{};
  if (GetActivePage() && !add) CloseActivePage();
  CViewCutPage* page = CreatePageWithTab(item->pageClass, TabCaptionOf(item), 1, -1);
  if (!page) return 0;
  page->ResetFigures();
  StockItemInfo target = item->target;
  page->SetStyle(HOSTSTYLE_SPLIT_PART, 0);
  if (target.category != 130 && target.category != 17 && haveCurrent) target.code = current;
  page->SetItem(&target);
  page->ChangeStock(&target, 1, 1, 0, 0);
  // The page was put in front before it knew its kind.
  if (page == GetActivePage()) ShowPageTools();
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  // The page took its place before its stock made its figures: they are laid out in it now.
  page->RecalcLayout(CRect(0, 0, 0, 0), -1);
  page->Invalidate(FALSE);
  if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame())) frame->RequestPageData();
  return 1;
}

// ---- delegation to the active page

BYTE* CQvSplitViewBase::CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers,
                                            CPtrArray* packets, CShortArray* lengths) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, GetActivePage());
  if (page && page != this) {
    BYTE* main = page->CollectPageRequests(extra, serial, length, receivers, packets, lengths);
    // The right panel opened for the page links to the unit: it asks beside the unit's page.
    CViewCutPage* panel = UnitPanel();
    if (panel && panel != page->GetPeerView() && packets && lengths) panel->AddRequestsTo(serial, *packets, *lengths);
    return main;
  }
  if (HasSplitter()) return CViewCutPage::CollectPageRequests(extra, serial, length, receivers, packets, lengths);
  if (length) *length = 0;
  return nullptr;
}

CViewCutPage* CQvSplitViewBase::UnitPanel() {
  CViewCutPage* panel = GetPeerView();
  return panel && panel != this && panel->IsLinkedView() && ::IsWindow(panel->m_hWnd) ? panel : nullptr;
}

LRESULT CQvSplitViewBase::DispatchAnswer(WPARAM wParam, CommNotice* notice) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, GetActivePage());
  if (page && page != this) {
    const LRESULT result = page->DispatchAnswer(wParam, notice);
    // The right panel linked to the unit or to its page asked with it: its answers come this way.
    for (CViewCutPage* panel : {UnitPanel(), page->GetPeerView()})
      if (panel && panel != this && panel != page && panel->IsLinkedView() && ::IsWindow(panel->m_hWnd)) {
        panel->DispatchAnswer(wParam, notice);
        break;
      }
    return result;
  }
  if (HasSplitter()) return CViewCutPage::DispatchAnswer(wParam, notice);
  return (LRESULT)-1;
}

void CQvSplitViewBase::SerializeFigures(CArchive& ar) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, GetActivePage());
  if (!page || page == this) {
    CQvTabManagerView::SerializeFigures(ar);
    return;
  }
  page->SerializeFigures(ar);
  if (!SerializeStripPart(ar) || ar.IsStoring()) return;
  // The pages came back as "未知"; the shown one's caption is not in the file, its content names it.
  if (CTevCoolTab* strip = GetTabStrip())
    for (int i = 0; i < strip->GetItemCount(); ++i) {
      CoolTabItem* item = strip->GetItemPtr(i);
      CWnd* window = item ? reinterpret_cast<CWnd*>(item->data) : nullptr;
      auto* shown = window && FindPageIndex(window) >= 0 ? DYNAMIC_DOWNCAST(CViewCutPage, window) : nullptr;
      if (!shown || !IsUnnamedTab(item->text)) continue;
      const CString caption = ContentCaptionOf(shown);
      if (!caption.IsEmpty()) SetPageCaption(caption, shown);
    }
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
}

CString CQvSplitViewBase::ContentCaptionOf(CViewCutPage* page) {
  if (!page) return CString();
  BuildContentTable();
  const StockItemInfo* shown = page->GetItem();
  for (UINT id = ID_SPLIT_COMMAND_FIRST; id <= ID_SPLIT_COMMAND_LAST; ++id) {
    ChartTabRecord* item = FindOwnContentItem(id);
    if (!item) item = FindContentItem(id);
    if (!item || item->pageClass != page->GetRuntimeClass()) continue;
    if (item->target.category == shown->category && item->target.flags == shown->flags) return TabCaptionOf(item);
  }
  return CString();
}

CWnd* CQvSplitViewBase::CreateHostedPage(CRuntimeClass* pageClass, LPCSTR title, int activate) {
  CViewCutPage* page = CreatePageWithTab(pageClass, title, activate, -1);
  if (!page) return nullptr;
  page->ResetFigures();
  page->SetStyle(HOSTSTYLE_SPLIT_PART, 0);
  // The page shows what the unit's record names (read just before the page's own part).
  StockItemInfo target = *GetItem();
  if (target.category != 0) {
    page->SetItem(&target);
    page->ChangeStock(&target, 1, 1, 0, 0);
  }
  // The page was put in front before it knew its kind.
  if (page == GetActivePage()) ShowPageTools();
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  return page;
}

// A unit cut into two hands its pages to the first half and keeps none of its own.
void CQvSplitViewBase::HandOverToFirstBox(CViewCutPage* first) {
  auto* unit = dynamic_cast<CQvTabManagerView*>(first);
  if (!unit || unit == this || GetPageCount() == 0) return;
  MovePagesTo(unit);
  if (CTevCoolTab* strip = GetTabStrip(); strip && ::IsWindow(strip->m_hWnd)) strip->ShowWindow(SW_HIDE);
  ClearStyle(TABVIEW_STRIP_SHOWN, 0);
}

// ---- drawing

void CQvSplitViewBase::OnDraw(CDC* dc) {
  if (HasSplitter()) return;
  CRect client;
  GetClientRect(&client);
  if (!GetActivePage()) {
    dc->DPtoLP(&client);
    ColorSetting* back = PainterColor(4);
    const COLORREF background = back ? back->color : RGB(0, 0, 0);
    dc->FillSolidRect(&client, background);
    const COLORREF oldColour = dc->SetTextColor(background ^ 0xFFFFFF);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText("请用鼠标右键选择分析单元！", &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    return;
  }
  if (!TestStyle(UNIT_TITLE_BAND)) return;
  CRect band(client.left, client.top, client.right, client.top + kTitleBandHeight);
  dc->DPtoLP(&band);
  const BOOL highlight = TestStyle(UNIT_TITLE_HIGHLIGHT) != 0;
  ColorSetting* back = PainterColor(4);
  ColorSetting* text = PainterColor(46);
  dc->FillSolidRect(&band, highlight ? ::GetSysColor(COLOR_INFOBK) : back ? back->color : RGB(0, 0, 0));
  const COLORREF oldColour =
      dc->SetTextColor(highlight ? ::GetSysColor(COLOR_INFOTEXT) : text ? text->color : RGB(192, 192, 192));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(GetTitleText(), &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

CString CQvSplitViewBase::GetTitleText() {
  if (!GetActivePage()) return CString();
  CString text;
  if (TestStyle(UNIT_TITLE_BAND)) {
    text.Format("分析单元：%i", (int)m_nUnitId);
    return text;
  }
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, GetActivePage());
  return page && page != this ? page->GetTitleText() : CString();
}

// ---- menus

void CQvSplitViewBase::ShowContentMenu(CPoint point) {
  BuildContentTable();
  CMenu* menu = GetUnitMenu();
  if (!menu) return;
  if (m_hWnd) SetFocus();
  menu->EnableMenuItem(ID_SPLIT_LINKS,
                       MF_BYCOMMAND | (Host<CSettingsHost>().HasRelatedPagesDialog() ? MF_ENABLED : MF_GRAYED));
  CFrameWnd* frame = GetParentFrame();
  const UINT chosen = TrackFrameworkPopupMenu(frame ? (CWnd*)frame : this, menu, point.x, point.y, 0xE81);
  if (chosen == 0) return;
  if (IsContentCommand(chosen) || (chosen >= ID_SPLIT_CLOSE && chosen <= ID_SPLIT_LINK_CODES))
    OnSplitCommand(chosen, 0, 0);
  else if (frame)
    frame->SendMessage(WM_COMMAND, chosen, 0);
}

void CQvSplitViewBase::OnContextMenuView(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) GetCursorPos(&point);
  ShowContentMenu(point);
}

void CQvSplitViewBase::OnRButtonUp(UINT, CPoint point) {
  if (HasSplitter()) return;
  ClientToScreen(&point);
  ShowContentMenu(point);
}

int CQvSplitViewBase::ShowStripMenu() {
  CMenu resource;
  if (!resource.LoadMenu(IDR_TAB_VIEW_MENU)) return 0;
  CMenu* menu = resource.GetSubMenu(0);
  if (!menu) return 0;
  BuildContentTable();
  BOOL inserted = FALSE;
  if (CMenu* content = BuildContentPopupMenu())
    inserted = menu->InsertMenu(2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)content->m_hMenu, "插入内容");
  menu->CheckMenuItem(ID_TABS_ON_TOP, MF_BYCOMMAND | (TestStyle(TABVIEW_TABS_TOP) ? MF_CHECKED : MF_UNCHECKED));
  CPoint at;
  GetCursorPos(&at);
  const UINT chosen = TrackFrameworkPopupMenu(this, menu, at.x, at.y, 0xE81);
  // The copy belongs to the content table: take it out before the resource menu goes.
  if (inserted) menu->RemoveMenu(2, MF_BYPOSITION);
  if (chosen == ID_TABS_ON_TOP) {
    UpdateTabStrip(TABVIEW_TABS_TOP);
    if (CView* page = GetActivePage()) page->Invalidate(FALSE);
  } else if (chosen != 0) {
    OnSplitCommand(chosen, 0, 0);
    if (!IsContentCommand(chosen) && chosen != ID_SPLIT_CLOSE)
      if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, chosen, 0);
  }
  return 1;
}

LRESULT CQvSplitViewBase::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  if (CQvTabManagerView::OnTabRButtonUp(wParam, lParam)) return 1;
  CPoint at;
  GetCursorPos(&at);
  ShowContentMenu(at);
  return 1;
}

// ---- registration

void RegisterTabViews() {
  AfxClassInit(RUNTIME_CLASS(CQvTabManagerView));
  AfxClassInit(RUNTIME_CLASS(CQvSplitViewBase));
  AfxClassInit(RUNTIME_CLASS(CQvHtmlManView));
  AfxClassInit(RUNTIME_CLASS(CQvIEView));
  AfxClassInit(RUNTIME_CLASS(CViewNewSplit));
  AfxClassInit(RUNTIME_CLASS(CTevSplitViewInfo));
  // The contents' page classes are found by name.
  AfxClassInit(RUNTIME_CLASS(CViewQuote));
  AfxClassInit(RUNTIME_CLASS(CViewReport));
  AfxClassInit(RUNTIME_CLASS(CViewInfo));
  AfxClassInit(RUNTIME_CLASS(CViewDetail));
  AfxClassInit(RUNTIME_CLASS(CViewRight));
  if (!::FindResource(nullptr, MAKEINTRESOURCE(IDR_UNIT_MENU), RT_MENU)) platform::RegisterMenu(IDR_UNIT_MENU, kUnitMenu);
  if (!::FindResource(nullptr, MAKEINTRESOURCE(IDR_TAB_VIEW_MENU), RT_MENU))
    platform::RegisterMenu(IDR_TAB_VIEW_MENU, kTabViewMenu);
}
