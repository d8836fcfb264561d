/*
 * Runs a report bar: a quote grid above a row of tabs, with its own scroll bars and an optional
 * web pane. A tab's data points to a ReportTabRecord, which belongs either to m_records or is the
 * shared m_temporary. Choosing a tab leads through OnTabChanged to ShowScope, which turns the
 * record's item into a scope for the grid; ShowItem goes the other way, from an item to its tab,
 * and ends in the same ShowScope. LoadTabs rebuilds strip and records from definition lines. The
 * grid can vanish with its window, so code goes through LiveReport before touching m_pReport.
 */
#include "tabs/TableBaseWnd.h"

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "formula/ColorSetting.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/table/QvGridTable.h"
#include "market/MarketTable.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "pages/ViewCutPage.h"
#include "tabs/SectorMenus.h"
#include "tabs/TabManageSet.h"

IMPLEMENT_DYNCREATE(CTableBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CTableBaseWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnTabChanged)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnTabRButtonUp)
END_MESSAGE_MAP()

namespace {

// The strip of the report: dark, along the bottom, with the tab-list arrow and the settings button.
constexpr DWORD kStripStyle = COOLTAB_BOTTOM | 0x20308000;
constexpr UINT kGridId = 100;
constexpr int kReportType = 0x82;
constexpr int kRankingType = 0x110;
// Children of one group beyond this count are deleted by AddTabEntry instead of being added.
constexpr int kMaxChildren = 64;
constexpr UINT kHorzScrollId = 257;
constexpr UINT kVertScrollId = 258;
constexpr int kVertScrollWidth = 16;
constexpr UINT kQuoteViewId = 10163;
const char kQuoteWebKey[] = "报价是否使用超文本";
CString FilterMenuPath() { return GetSpecialPath(SF_SETTING) + "FilterMenu.cfg"; }
constexpr int kSplitterWidth = 5;
constexpr int kForeignIndexMarket = 0x5110;
constexpr int kForeignMarketKinds = 0x8100;

// The item types a report grid shows: quotes, rankings and the other report kinds.
BOOL HasReportGrid(int type) { return type == 0x82 || type == 0x84 || type == 0x85 || type == kRankingType; }

// What the grid shows for a tab's item: a market or kind, or the stocks of a sector by name.
ReportScope ScopeOfItem(const StockItemInfo& item) {
  // The market is the item's own, else the first non-zero one of its twelve listed types, else
  // 0x1101. Sectors replace kind 0x100 with their class and are identified by the name.
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  WORD market = item.code.wMarketType;
  for (int i = 0; !market && i < 12; ++i) market = item.marketTypes[i];
  scope.code.wMarketType = market ? market : 0x1101;
  const DWORD kind = KindClass(item);
  if (kind == KIND_CLASS_SYSTEM_SECTOR || kind == KIND_CLASS_USER_SECTOR) scope.kind = (WORD)kind;
  scope.name = item.GetName();
  return scope;
}

// Gives null for a null report as well as for a report of another class, so callers need one test.
CQvGridTable* GridOf(IReportTable* report) { return dynamic_cast<CQvGridTable*>(report); }

void SetItemName(StockItemInfo& item, LPCSTR name) {
  // The whole field is cleared first, so no tail of a longer earlier name remains; a null name
  // leaves it empty.
  memset(item.name, 0, sizeof item.name);
  if (name) CopyGbkPrefix(item.name, name, sizeof item.name);
}

// The length is bounded by size because a name that fills its field has no terminating zero.
CString TrimmedName(const char* text, int size) { return CString(text, (int)strnlen(text, size)).Trim(); }

// "上海Ａ股": the market's name and its own name of the kind.
CString MarketKindName(WORD type) {
  // The low four bits are the kind and the rest is the market: 0x1102 asks market 0x1100 for its
  // kind 2. A kind beyond the market's count gives the market's name alone.
  const MarketInfo* info = GetMarketInfo((WORD)(type & 0xFFF0));
  if (!info) return CString();
  const int kind = type & 0xF;
  CString name = TrimmedName(info->szName, 20);
  if (kind < min<int>(info->nTypeCount, MAX_STOCK_TYPES)) name += KindNameOfMarket(info, kind);
  return name;
}

// The foreign index and quote markets show their twelve kinds at once.
void FillForeignMarketList(StockItemInfo& item) {
  memset(item.marketTypes, 0, sizeof item.marketTypes);
  const WORD market = item.code.wMarketType;
  if (market != 0x5110 && market != 0x5210) return;
  // For 0x5110 this lists 0x5110, 0x5120 and so on up to 0x51C0. Other markets leave with the list
  // cleared.
  for (int i = 0; i < 12; ++i) item.marketTypes[i] = (WORD)(market + 0x10 * i);
}

// Sectors are the same set when class and name agree, ignoring case. Other items compare by
// market, and two items with no market of their own compare by their lists of types.
BOOL SameSet(const StockItemInfo& a, const StockItemInfo& b) {
  const DWORD kind = KindClass(a);
  if (kind != KindClass(b)) return FALSE;
  if (kind == KIND_CLASS_SYSTEM_SECTOR || kind == KIND_CLASS_USER_SECTOR)
    return a.GetName().CompareNoCase(b.GetName()) == 0;
  if (a.code.wMarketType != b.code.wMarketType) return FALSE;
  return a.code.wMarketType != 0 || memcmp(a.marketTypes, b.marketTypes, sizeof a.marketTypes) == 0;
}

}  // namespace

// m_temporary is a member that is not put in m_records, so clearing the records does not delete
// it.
CTableBaseWnd::CTableBaseWnd() : m_tabs(kStripStyle) { m_temporary.owner = this; }

// The grid goes first, while the bar's members still exist. An owned grid that still has a window
// at the end is not deleted.
CTableBaseWnd::~CTableBaseWnd() {
  // The grid deletes itself with its window, which may have gone with this one's.
  if (IReportTable* report = LiveReport()) report->GetTableWnd()->DestroyWindow();
  m_pReport = nullptr;
  ClearTabs(FALSE);
  // An analysis grid whose window went with this one's is deleted here.
  if (m_pOwnedGrid && !::IsWindow(m_pOwnedGrid->m_hWnd)) FreeOwnedGrid();
}

// Ordinary grids leave this pointer null, which makes the call harmless for them.
void CTableBaseWnd::FreeOwnedGrid() {
  delete m_pOwnedGrid;
  m_pOwnedGrid = nullptr;
}

// The test uses the saved window handle, not the grid pointer, because a grid that deleted itself
// with its window must not be dereferenced. A dead grid is forgotten here, so later calls see
// null.
IReportTable* CTableBaseWnd::LiveReport() {
  if (m_pReport && !::IsWindow(m_hReport)) m_pReport = nullptr;
  return m_pReport;
}

BOOL CTableBaseWnd::CreateTable(const StockItemInfo* target, const RECT& rect, CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd, (HMENU)(UINT_PTR)id))
    return FALSE;
  m_pOwnerView = parent;
  m_tabs.CreateStrip(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, (UINT)-1);
  m_tabs.AddGroupTabs(m_dwGroupFlags, nullptr);
  StockItemInfo item{};
  if (target) item = *target;
  // LoadTabs turns away categories other than 0x82 and 0x110, so an item without one is made a
  // plain report first.
  if (!item.category) item.category = kReportType;
  LoadTabs(&item, 0, "", nullptr, nullptr);
  // Without a grid for the item the bar shows its placeholder until one comes.
  if (target)
    SetTarget(target, TRUE);
  else
    CreateOwnerGrid(item);
  Relayout();
  return TRUE;
}

// A grid that is already alive is returned whatever the item's type; the type matters only when
// one has to be made.
IReportTable* CTableBaseWnd::CreateOwnerGrid(const StockItemInfo& item) {
  if (LiveReport()) return m_pReport;
  // Other types have no grid here: the bar keeps its placeholder.
  if (!HasReportGrid(item.category)) return nullptr;
  return AdoptGrid(CreateReportTable("CGridTableReport")) ? m_pReport : nullptr;
}

// Takes over the grid: if its window cannot be created, the object is deleted here and the caller
// must not use it again.
BOOL CTableBaseWnd::AdoptGrid(IReportTable* grid) {
  if (!grid) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!grid->CreateTable(this, client, kGridId)) {
    delete dynamic_cast<CWnd*>(grid);
    return FALSE;
  }
  m_pReport = grid;
  // Saved while the window surely exists; LiveReport relies on it later.
  m_hReport = grid->GetTableWnd()->m_hWnd;
  // The grid scrolls with the bar's scroll bars.
  if (auto* ctrl = dynamic_cast<CQvGridCtrl*>(grid->GetTableWnd()))
    ctrl->SetSheetScrollBars(GetSheetScrollBar(0, ctrl), GetSheetScrollBar(1, ctrl));
  // Analysis grids outlive their window (their job may still report): the bar deletes them.
  if (dynamic_cast<CGridReportAnalysisBase*>(grid)) m_pOwnedGrid = grid->GetTableWnd();
  // The page's report takes the pushed quotes of its page.
  if (CQvGridTable* table = GridOf(grid)) TakePushedAnswers(table);
  return TRUE;
}

// TRUE means that no grid is left, including when there was none. On FALSE both m_pReport and
// m_hReport stay set, so the grid remains usable. The failure test reads the saved handle, since a
// destroyed grid may already have deleted its object. The line argument goes only into the log.
BOOL CTableBaseWnd::DropGrid(LPCSTR failureText, int line) {
  if (!LiveReport()) return TRUE;
  // A grid whose calculation cannot stop keeps its window: it is left alive, never deleted under
  // the job that still reports to it.
  if (!m_pReport->GetTableWnd()->DestroyWindow() && ::IsWindow(m_hReport)) {
    WriteRunLog(FormatErrorReport("Corvanex", ".\\TableBaseWnd", line, failureText));
    return FALSE;
  }
  m_pReport = nullptr;
  m_hReport = nullptr;
  // Comes after the window is destroyed, for the analysis grids that do not delete themselves.
  FreeOwnedGrid();
  return TRUE;
}

// The refresh argument changes nothing: the target is shown with reload on, so another market
// category can bring its own tabs.
void CTableBaseWnd::SetTarget(const StockItemInfo* target, BOOL refresh) {
  if (!target) return;
  ShowItem(target, 0, TRUE);
  (void)refresh;
}

// Returns 1 when a grid shows the item, 0 when there is none. With no grid the tab, the title and
// m_target are still updated.
int CTableBaseWnd::ShowItem(const StockItemInfo* itemIn, int mode, BOOL reload) {
  if (!itemIn) return 0;
  // A copy, because the pointer may lead into m_target, which ShowScope overwrites, or into a
  // record that LoadTabs deletes.
  StockItemInfo item = *itemIn;
  // Another market category brings its own tab set; sectors show on the tabs there are.
  const DWORD kind = KindClass(item);
  if (reload && m_bHasTarget && kind != KIND_CLASS_SYSTEM_SECTOR && kind != KIND_CLASS_USER_SECTOR &&
      ((m_target.code.wMarketType ^ item.code.wMarketType) & 0xF000) && item.code.wMarketType) {
    // Emptied so that LoadTabs takes the section from the new market and not the one remembered.
    // Going from 0x1101 to 0x2103 gets here, as the top four bits differ; going from 0x1101 to
    // 0x1201 does not.
    m_strSection.Empty();
    StockItemInfo copy = item;
    LoadTabs(&copy, 0, "", nullptr, nullptr);
  }
  // A grid that refuses to make way (its calculation runs) leaves everything as it was.
  if (!CreateOwnerGrid(item) && LiveReport()) return 0;
  int index = FindTabOfItem(item);
  if (index >= 0) {
    m_tabs.SetCurSel(index, TRUE);
    if (ReportTabRecord* record = GetRecordOfTab(index)) {
      // The tab keeps its own category: a record of 0x110 stays 0x110 when an item of 0x82
      // arrives. One without a category takes the item's.
      const int category = record->item.category;
      record->item = item;
      if (category) record->item.category = category;
    }
  } else {
    // Named after the set; never after the current tab, whose record would be taken over.
    CString name = GetItemTitle(item);
    // SelectOrAddTab refuses an empty name, so there are two fallbacks behind the title.
    if (name.IsEmpty()) name = MarketKindName(item.code.wMarketType);
    if (name.IsEmpty()) name = "自选板块";
    SelectOrAddTab(name, &item, &index);
  }
  m_tabs.Invalidate(FALSE);
  SetWindowText(GetItemTitle(item));
  ShowScope(item, FALSE);
  (void)mode;
  Relayout();
  if (!LiveReport()) return 0;
  // GetHtmlPane creates the page with no size; the second Relayout gives it its half of the bar.
  if (IsHyperTextQuote()) {
    GetHtmlPane(ReadProfileStringCopy("选项", "报价htm", "report.htm", FilterMenuPath()));
    Relayout();
  }
  if (!m_bStartTabChosen) {
    // Set before the call, so the start tab is tried once in the life of the bar and later items
    // keep their own tab.
    m_bStartTabChosen = TRUE;
    ChooseStartTab(item);
  }
  ChooseMarketTab(item);
  return 1;
}

void CTableBaseWnd::ChooseMarketTab(const StockItemInfo& item) {
  const WORD market = item.code.wMarketType;
  if (m_tabs.GetItemCount() == 0 || (market != kForeignMarketKinds && market != kForeignIndexMarket)) return;
  int index = 0;
  if (market == kForeignIndexMarket) index = ReadProfileIntDefault("5000", "默认外指板块索引", 0, GetReportTabIniPath());
  m_tabs.SetCurSel(index, TRUE);
  // Posted: the notice lives in the bar, not on this stack.
  m_postedNotice = CoolTabNotify{COOLTAB_CHOSEN, &m_tabs};
  PostMessage(g_nMsgChangeActiveTab, 0, (LPARAM)&m_postedNotice);
  // RemoveTab selects the tab before the one it takes, which is index again, so the choice holds.
  // If index is the last tab, nothing is removed.
  if (market == kForeignIndexMarket) RemoveTab(index + 1);
}

void CTableBaseWnd::ChooseStartTab(const StockItemInfo& item) {
  // "FilterMenu.cfg" may name the tab the start report opens on, for the start market only.
  const CString file = GetSpecialPath(SF_SETTING) + "FilterMenu.cfg";
  // The market is written as hex digits: "1101" matches an item of market 0x1101. Both keys must
  // be filled in, and the tab text must match exactly.
  const CString market = ReadProfileStringCopy("启动首页", "报价类别", "", file);
  const CString tab = ReadProfileStringCopy("启动首页", "自选版块", "", file);
  if (market.IsEmpty() || tab.IsEmpty() || (WORD)strtoul(market, nullptr, 16) != item.code.wMarketType) return;
  for (int i = 0; i < m_tabs.GetItemCount(); ++i) {
    if (m_tabs.GetItemPtr(i)->text != tab) continue;
    m_tabs.SetCurSel(i, TRUE);
    // Posted: the notice lives in the bar, not on this stack.
    m_postedNotice = CoolTabNotify{COOLTAB_CHOSEN, &m_tabs};
    PostMessage(g_nMsgChangeActiveTab, (WPARAM)i, (LPARAM)&m_postedNotice);
    return;
  }
}

void CTableBaseWnd::ShowScope(const StockItemInfo& item, BOOL force) {
  // The target is stored even without a grid, so it is known to LoadTabSet and the tab handler
  // later.
  m_target = item;
  m_bHasTarget = TRUE;
  if (!LiveReport()) return;
  const ReportScope scope = ScopeFor(item);
  const int loaded = m_pReport->SetScope(scope, force ? SCOPE_FORCE_RELOAD : 0);
  CQvGridTable* grid = GridOf(m_pReport);
  if (grid && !m_bRanked && scope.kind == 0x100) {
    // A market report opens ranked by the day's rise, highest first.
    m_bRanked = TRUE;
    const int col = grid->FindColumnById(kDefaultRankColumn);
    if (col >= 0) {
      grid->OnFixedRowClick(CQvCellId(0, col), 0);
      return;
    }
  }
  // Posted, so the grid handles it after the current message is done; a result of 3 from SetScope
  // leaves it out.
  if (loaded != 3) m_pReport->GetTableWnd()->PostMessage(WM_USER + 100, 1, 0);
  m_pReport->GetTableWnd()->Invalidate(FALSE);
}

// The temporary tab is passed over because its record is reused for different sets; SelectOrAddTab
// finds that tab by its text instead.
int CTableBaseWnd::FindTabOfItem(const StockItemInfo& item) const {
  for (int i = 0; i < m_tabs.GetItemCount(); ++i) {
    auto* record = reinterpret_cast<ReportTabRecord*>(m_tabs.GetItemPtr(i)->data);
    if (record && record != &m_temporary && SameSet(record->item, item)) return i;
  }
  return -1;
}

// A tab with the same text, ignoring case and outer spaces, is selected and its record takes over
// the item. Otherwise the one temporary tab is used: showing sector A and then B, neither on the
// strip, renames that tab from A to B. The record returned stays the bar's own.
ReportTabRecord* CTableBaseWnd::SelectOrAddTab(LPCSTR nameIn, const StockItemInfo* item, int* index) {
  const CString name = CString(nameIn ? nameIn : "").Trim();
  if (name.IsEmpty() || !item) return nullptr;
  if (index) *index = -1;
  for (int i = 0; i < m_tabs.GetItemCount(); ++i) {
    CoolTabItem* tab = m_tabs.GetItemPtr(i);
    if (CString(tab->text).Trim().CompareNoCase(name) != 0) continue;
    ReportTabRecord* record = GetRecordOfTab(i);
    m_tabs.SetCurSel(i, TRUE);
    if (record) {
      record->item = *item;
      if (!record->item.category) record->item.category = kReportType;
    }
    if (index) *index = i;
    return record;
  }
  m_temporary.item = *item;
  // The name is set before the strip is touched, because both the new tab and the renamed one take
  // their text from the record.
  m_temporary.SetName(name);
  int tab = m_tabs.FindItemByData((LPARAM)&m_temporary);
  if (tab < 0) {
    tab = m_tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, m_tabs.GetItemCount(), m_temporary.name, 0x31, (LPARAM)&m_temporary);
  } else {
    TCITEM text{};
    text.mask = TCIF_TEXT;
    text.pszText = m_temporary.name;
    text.cchTextMax = (int)strnlen(m_temporary.name, sizeof m_temporary.name);
    m_tabs.SetItem(tab, &text);
  }
  m_tabs.SetCurSel(tab, TRUE);
  if (index) *index = tab;
  return &m_temporary;
}

// Finds a tab by category and class, not by name: a sector item matches the first tab of its
// category and sector class, whatever sector that tab showed. Categories 0x99 and 0x83 have looser
// rules, the low four flag bits and the market. With no match a record is added to m_records, but
// no tab is put on the strip.
ReportTabRecord* CTableBaseWnd::FindOrAddRecord(const StockItemInfo* item, int* index, LPCSTR name) {
  if (!item) return nullptr;
  if (index) *index = -1;
  const DWORD kind = KindClass(*item);
  for (int i = 0; i < m_tabs.GetItemCount(); ++i) {
    ReportTabRecord* record = GetRecordOfTab(i);
    if (!record) continue;
    const StockItemInfo& own = record->item;
    BOOL match;
    if (own.category == 0x99)
      match = (own.flags & 0xF) == (item->flags & 0xF);
    else if (own.category == 0x83)
      match = own.code.wMarketType == item->code.wMarketType;
    else
      match = own.category == item->category && KindClass(own) == kind &&
              (kind == KIND_CLASS_SYSTEM_SECTOR || kind == KIND_CLASS_USER_SECTOR ||
               (kind == 0x100 && own.code.wMarketType == item->code.wMarketType));
    if (!match) continue;
    m_tabs.SetCurSel(i, TRUE);
    record->item = *item;
    if (index) *index = i;
    return record;
  }
  // This category gets no record of its own; the first one serves, or null when there are none.
  if (item->category == 0x83) return m_records.GetSize() ? static_cast<ReportTabRecord*>(m_records[0]) : nullptr;
  auto* record = new ReportTabRecord;
  record->owner = this;
  record->item = *item;
  record->SetName(name ? name : "");
  m_records.Add(record);
  return record;
}

// Frees the record without touching the strip, so RemoveTab deletes the tab first.
int CTableBaseWnd::RemoveRecordAt(int index) {
  if (index < 0 || index >= m_records.GetSize()) return 0;
  delete static_cast<ReportTabRecord*>(m_records[index]);
  m_records.RemoveAt(index);
  return 1;
}

int CTableBaseWnd::GetTabItem(TCITEM* item, int index) {
  if (index == -1) index = m_tabs.GetCurSel();
  if (!item || index < 0 || index >= m_tabs.GetItemCount()) return 0;
  return m_tabs.GetItem(index, item) ? 1 : 0;
}

// With a window it asks whether that window exists; with null it asks the same of the grid.
BOOL CTableBaseWnd::HasOwner(CWnd* window) {
  if (window) return ::IsWindow(window->m_hWnd);
  return LiveReport() != nullptr;
}

ReportTabRecord* CTableBaseWnd::GetRecordOfTab(int index) {
  CoolTabItem* tab = m_tabs.GetItemPtr(index);
  if (!tab || !tab->data) return nullptr;
  auto* record = reinterpret_cast<ReportTabRecord*>(tab->data);
  if (record == &m_temporary) return record;
  // Only a record the bar still owns; a tab never hands out one that was freed.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i] == record) return record;
  return nullptr;
}

// The tab is read from the strip, not from wParam, so callers must call SetCurSel first. A message
// without a notice counts as a choice.
LRESULT CTableBaseWnd::OnTabChanged(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CoolTabNotify*>(lParam);
  const int code = notice ? notice->code : COOLTAB_CHOSEN;
  if (code == COOLTAB_HOVER || code == COOLTAB_GROUP_CLICK || code == COOLTAB_GROUP_RCLICK || code == COOLTAB_DBLCLK)
    return 0;
  if (LiveReport()) m_pReport->GetTableWnd()->SetFocus();
  const int current = m_tabs.GetCurSel();
  ReportTabRecord* record = GetRecordOfTab(current);
  if (!record) return 0;
  // The text on the strip wins, since a tab can be renamed without its record.
  record->SetName(m_tabs.GetItemPtr(current)->text);
  const DWORD kind = KindClass(record->item);
  // A sector's scope is found by name, so the item has to carry the tab's current name.
  if (kind == KIND_CLASS_SYSTEM_SECTOR || kind == KIND_CLASS_USER_SECTOR) SetItemName(record->item, record->name);
  FillForeignMarketList(record->item);
  StockItemInfo item = record->item;
  // The kind of report on show survives a change of tab: with a target of 0x110, a tab of 0x82 is
  // shown as 0x110. Only the local copy changes; the record keeps its category.
  if (m_bHasTarget && m_target.category && (item.category == kReportType || !item.category))
    item.category = m_target.category;
  SetWindowText(record->name);
  if (LiveReport()) m_pReport->SetTabName(record->name);
  ShowScope(item, FALSE);
  // The page view shows what its table shows (its title, the page file, the sector commands).
  if (CViewCutPage* view = GetParentCutPage()) view->SetItem(&m_target);
  Relayout();
  return 0;
}

LRESULT CTableBaseWnd::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CoolTabNotify*>(lParam);
  const int code = notice ? notice->code : COOLTAB_RCLICK_NOWHERE;
  if ((int)wParam == COOLTAB_RCLICK_NOWHERE && code == COOLTAB_RCLICK_NOWHERE) return 0;
  // Selected first, because OnTabChanged works on the strip's current tab.
  m_tabs.SetCurSel((int)wParam, FALSE);
  if ((int)wParam != code) OnTabChanged(wParam, lParam);
  return 0;
}

// The last tab cannot be removed.
int CTableBaseWnd::RemoveTab(int index) {
  if (m_tabs.GetItemCount() <= 1 || index < 0 || index >= m_tabs.GetItemCount()) return 0;
  // Fetched before DeleteItem, after which the index belongs to the next tab.
  ReportTabRecord* record = GetRecordOfTab(index);
  m_tabs.DeleteItem(index);
  // The tab's own record goes with it (the record list's order is not the strip's).
  for (INT_PTR i = 0; record && record != &m_temporary && i < m_records.GetSize(); ++i)
    if (m_records[i] == record) {
      RemoveRecordAt((int)i);
      break;
    }
  // Removing tab 2 selects tab 1; removing tab 0 selects the one that moved into its place.
  // OnTabChanged is called directly, so the grid has changed before this returns.
  m_tabs.SetCurSel(index > 0 ? index - 1 : 0, TRUE);
  m_postedNotice = CoolTabNotify{COOLTAB_CHOSEN, nullptr};
  OnTabChanged(0, (LPARAM)&m_postedNotice);
  return 1;
}

void CTableBaseWnd::ClearTabs(BOOL destroyGrid) {
  // The tabs go before the records, so no tab is left pointing at a freed record.
  m_tabs.DeleteAllItems();
  m_tabs.RemoveAllGroupTabs();
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete static_cast<ReportTabRecord*>(m_records[i]);
  m_records.RemoveAll();
  // The report grid deletes itself with its window.
  if (destroyGrid) DropGrid("删除表格错误", 961);
  m_definitions.RemoveAll();
}

// An empty result means that the class has no title or that the settings gave none; ShowItem then
// falls back to the market's name.
CString CTableBaseWnd::GetItemTitle(const StockItemInfo& item) {
  CString name;
  if (CPublicData* settings = GetPublicData()) name = settings->GetCategoryBlockName(&item);
  name.Trim();
  if (name == "贵金属") name = "上海黄金";
  if (name == "LIBOR") name = "现货黄金";
  switch (KindClass(item)) {
    case 0x100: return name;
    case 0x200:
    case 0x300: return item.GetName();
    case 0x700: return "条件选股";
    case 0xA00: return "股本权息";
    case 0xB00: return "财务数据";
    case 0xC00: return "财务指标";
    case 0xD00: return "基金周报";
    default: return CString();
  }
}

void CTableBaseWnd::RefreshTabText(const StockItemInfo* item, int index) {
  if (index == -1) index = m_tabs.GetCurSel();
  if (!item || index < 0) return;
  const CString title = GetItemTitle(*item);
  TCITEM text{};
  text.mask = TCIF_TEXT;
  text.pszText = const_cast<LPSTR>((LPCSTR)title);
  text.cchTextMax = title.GetLength();
  m_tabs.SetItem(index, &text);
}

CString CTableBaseWnd::GetTabItemName() {
  CoolTabItem* tab = m_tabs.GetItemPtr(m_tabs.GetCurSel());
  return tab ? tab->text : CString();
}

// Passes both numbers to the grid's MoveRow and returns its answer; 0 without a grid.
int CTableBaseWnd::ForwardGridQuery(int a, int b) {
  IReportTable* report = LiveReport();
  auto* grid = report ? DYNAMIC_DOWNCAST(CQvGridCtrl, report->GetTableWnd()) : nullptr;
  return grid ? grid->MoveRow(a, b) : 0;
}

int CTableBaseWnd::SaveTabAsSector() {
  // The tab's text names the sector (as the strip reads it, 127 bytes at most).
  CoolTabItem* tab = m_tabs.GetItemPtr(m_tabs.GetCurSel());
  IReportTable* report = LiveReport();
  if (!tab || !report) return 0;
  // Zero-filled and copied with one byte to spare, so the text ends in a zero even when it is cut.
  // The function returns 0 whether or not a sector was saved.
  char text[128] = {};
  CopyGbkPrefix(text, tab->text, sizeof text - 1);
  if (text[0]) report->SaveRowsAsSector(text);
  return 0;
}

ReportScope CTableBaseWnd::ScopeFor(const StockItemInfo& item) { return ScopeOfItem(item); }

// ---- definitions

BOOL CTableBaseWnd::IsDuplicateTabName(LPCSTR name) const {
  // Groups are left out, so a group and a plain tab may share a name. The record being checked
  // must not be in m_records yet, or it would find itself.
  if (!name) return FALSE;
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    auto* record = static_cast<ReportTabRecord*>(m_records[i]);
    if (!(record->flags & REPORTTAB_GROUP) && TrimmedName(record->name, 32).CompareNoCase(name) == 0) return TRUE;
  }
  return FALSE;
}

// Makes a tab, a group or a child of a group from one definition. The record is returned only for
// a tab or group on the strip; a child gives null even when it was added to its parent, so null is
// not proof of a failure.
ReportTabRecord* CTableBaseWnd::AddTabEntry(LPCSTR name, LPCSTR value, ReportTabRecord* parent) {
  ReportTabFields fields;
  if (!name || !*name || !ParseReportTabValue(value, fields)) return nullptr;
  auto* record = new ReportTabRecord;
  record->owner = this;
  record->SetName(name);
  ApplyReportTabFields(fields, *record);
  // The name is a placeholder here: with market 0x1102 the tab is called what market 0x1100 calls
  // its kind 2.
  if (strstr(name, "市场名")) {
    // The market's own name of the kind; a market without one gives no tab.
    const WORD market = fields.market;
    const MarketInfo* info = GetMarketInfo((WORD)(market & 0xFFF0));
    const int kindIndex = market & 0xF;
    // An entry without a name inside the count is a gap in the market's kinds, not a kind.
    const CString kindName =
        !info || kindIndex >= min<int>(info->nTypeCount, MAX_STOCK_TYPES) ? CString() : CString(KindNameOfMarket(info, kindIndex)).Trim();
    if (kindName.IsEmpty()) {
      delete record;
      return nullptr;
    }
    record->SetName(kindName);
  }
  if (parent) {
    if (parent->children.GetSize() < kMaxChildren)
      parent->children.Add(record);
    else
      delete record;
    return nullptr;
  }
  const int key = fields.group ? fields.key : 0;
  if (key == REPORTTAB_KEY_CHILDREN && !fields.childSection.IsEmpty()) {
    // The recursion goes one level deep, because a call with a parent returns before it reaches
    // this step.
    CStringArray keys, values;
    ReadReportTabSection(fields.childSection, keys, values);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) AddTabEntry(keys[i], values[i], record);
  }
  UINT mask = TCIF_TEXT | TCIF_PARAM;
  // A group skips the duplicate check that plain tabs have to pass.
  if (fields.group) {
    record->flags |= REPORTTAB_GROUP;
    mask |= COOLTAB_GROUP;
  } else if (IsDuplicateTabName(TrimmedName(record->name, 32))) {
    delete record;
    return nullptr;
  }
  m_records.Add(record);
  m_tabs.InsertItem(mask, m_tabs.GetItemCount(), TrimmedName(record->name, 32), key, (LPARAM)record);
  return record;
}

// Fills the strip from saved lines when both saved and savedIndex are given, else from a named
// section. Returns 0, with the old tabs untouched, for an item that is neither 0x82 nor 0x110. The
// saved array must not be m_definitions itself, which ClearTabs empties before the lines are read.
int CTableBaseWnd::LoadTabs(StockItemInfo* item, int mode, LPCSTR section, const CStringArray* saved,
                            const int* savedIndex) {
  if (item && item->category != kReportType && item->category != kRankingType) return 0;
  ClearTabs(FALSE);
  if (saved && savedIndex) {
    for (INT_PTR i = 0; i < saved->GetSize(); ++i) {
      const CString& line = saved->GetAt(i);
      // A line "A=1=2" gives name "A" and value "1"; what follows the second equals sign is not
      // parsed. Lines without a name are skipped.
      const int equals = line.Find('=');
      if (equals <= 0) continue;
      const int second = line.Find('=', equals + 1);
      const CString value = second < 0 ? line.Mid(equals + 1) : line.Mid(equals + 1, second - equals - 1);
      AddTabEntry(line.Left(equals), value, nullptr);
    }
    // The lines are kept whole, with the part after the second equals sign and those that gave no
    // tab, so the definitions dialog can list them again.
    m_definitions.Copy(*saved);
    if (m_tabs.GetItemCount() == 0) return 1;
    int index = *savedIndex;
    // The saved index may come from a longer strip, as some lines can yield no tab; the first tab
    // is used then.
    if (index < 0 || index >= m_tabs.GetItemCount()) index = 0;
    m_tabs.SetCurSel(index, TRUE);
    ReportTabRecord* record = GetRecordOfTab(index);
    if (record && item) {
      *item = record->item;
      const DWORD kind = KindClass(*item);
      if (kind == KIND_CLASS_SYSTEM_SECTOR || kind == KIND_CLASS_USER_SECTOR) SetItemName(*item, record->name);
    }
    // In mode 2 the tab is treated as chosen, so the grid changes at once; other modes only select
    // it.
    if (mode == 2 && record) {
      m_postedNotice = CoolTabNotify{COOLTAB_CHOSEN, &m_tabs};
      OnTabChanged((WPARAM)index, (LPARAM)&m_postedNotice);
    }
    Relayout();
    return 1;
  }
  // A section passed in is remembered and used again by later calls without one. Failing both, the
  // item's market decides, and "1000" serves when there is no item.
  CString name = section ? section : "";
  if (!name.IsEmpty())
    m_strSection = name;
  else
    name = !m_strSection.IsEmpty() ? m_strSection : item ? ReportTabSectionOf(*item) : CString("1000");
  CStringArray keys, values;
  ReadReportTabSection(name, keys, values);
  ReportTabRecord* first = nullptr;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    ReportTabRecord* record = AddTabEntry(keys[i], values[i], nullptr);
    if (record && !first && !(record->flags & REPORTTAB_GROUP)) first = record;
    CString line;
    line.Format("%s=%s", (LPCSTR)keys[i], (LPCSTR)values[i]);
    m_definitions.Add(line);
  }
  if (!first && m_records.GetSize()) first = static_cast<ReportTabRecord*>(m_records[0]);
  // The item gives way to the first tab's when it has no name and its market differs above the low
  // four bits. An item of 0x1102 stays beside a tab of 0x1101, but 0x2101 is replaced.
  if (mode != 0 && item && first && ((first->item.code.wMarketType ^ item->code.wMarketType) & 0xFFF0) &&
      item->GetName().IsEmpty())
    *item = first->item;
  Relayout();
  return 1;
}

void CTableBaseWnd::LoadTabSet(LPCSTR section) {
  StockItemInfo item = m_bHasTarget ? m_target : StockItemInfo{};
  if (!item.category) item.category = kReportType;
  // Worked out before LoadTabs, which overwrites m_strSection with the new section.
  const CString previous = !m_strSection.IsEmpty() ? m_strSection : ReportTabSectionOf(item);
  // Without a name the item can be replaced by the new set's first one in LoadTabs.
  SetItemName(item, "");
  if (!LoadTabs(&item, 1, section, nullptr, nullptr)) return;
  // A set with no tab for this terminal's markets would take the strip (and the way back) away.
  if (m_tabs.GetItemCount() == 0) {
    LoadTabs(&item, 1, previous, nullptr, nullptr);
    if (m_bHasTarget) {
      const StockItemInfo shown = m_target;
      ShowItem(&shown, 0, FALSE);
    }
    return;
  }
  // The first tab of the set is shown.
  for (int i = 0; i < m_tabs.GetItemCount(); ++i)
    if (GetRecordOfTab(i)) {
      m_tabs.SetCurSel(i, TRUE);
      m_postedNotice = CoolTabNotify{COOLTAB_CHOSEN, &m_tabs};
      OnTabChanged((WPARAM)i, (LPARAM)&m_postedNotice);
      break;
    }
}

// ---- the page

CViewCutPage* CTableBaseWnd::GetParentCutPage() { return DYNAMIC_DOWNCAST(CViewCutPage, GetParent()); }

// Returns 0 when the parent is not a cut page or has no frame; an active view is left alone.
int CTableBaseWnd::ActivateOwnerView() {
  CViewCutPage* view = GetParentCutPage();
  CFrameWnd* frame = view ? view->GetPageFrame() : nullptr;
  if (!view || !frame) return 0;
  if (frame->GetActiveView() != view) frame->SetActiveView(view, FALSE);
  return 1;
}

// ---- window

BOOL CTableBaseWnd::TestPageStyle() {
  CViewCutPage* view = GetParentCutPage();
  return view && view->TestStyle(HOSTSTYLE_SPLIT_PAGE) != 0;
}

// Hands out the horizontal bar for 0, the vertical for 1 and null otherwise, and ties the bar to
// the grid it will scroll.
CSheetScrollBar* CTableBaseWnd::GetSheetScrollBar(int bar, CWnd* grid) {
  CSheetScrollBar* scroll = bar == 0 ? &m_hScroll : bar == 1 ? &m_vScroll : nullptr;
  if (scroll) scroll->SetOwner(grid ? grid->m_hWnd : nullptr);
  return scroll;
}

int CTableBaseWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Both bars are created without size and wait for Relayout. They exist before AdoptGrid passes
  // them to a grid.
  m_hScroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, kHorzScrollId);
  m_vScroll.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, kVertScrollId);
  return 0;
}

// A height of 0 makes Relayout hide the strip. A split page keeps the row even with no tabs in it;
// elsewhere there must be a tab, or a group tab if groupsCount is set.
int CTableBaseWnd::TabRowHeight(BOOL groupsCount) {
  if (!m_bShowTabs || !::IsWindow(m_tabs.m_hWnd)) return 0;
  const BOOL any = m_tabs.GetItemCount() > 0 || (groupsCount && m_tabs.GetGroupTabCount() > 0);
  if (!TestPageStyle() && !any) return 0;
  CRect tabs(0, 0, 0, 0);
  m_tabs.CalcTabsRect(0, &tabs);
  return tabs.Height();
}

// One set of hooks is shared by all bars; while createQuoteView is unset, GetHtmlPane gives null.
QuoteWebHooks& GetQuoteWebHooks() {
  static QuoteWebHooks hooks;
  return hooks;
}

// Once a web pane exists the setting is no longer read, so changing it does not take the pane away
// from a bar that has one.
BOOL CTableBaseWnd::IsHyperTextQuote() {
  IReportTable* report = LiveReport();
  if (!report || report->HasOwnQuoteHandling()) return FALSE;
  if (!m_pQuoteView && atoi(ReadProfileStringCopy("选项", kQuoteWebKey, "0", FilterMenuPath())) == 0) return FALSE;
  CWnd* grid = report->GetTableWnd();
  return grid && IsKindOfClassName(grid, "CGridTableReport");
}

// The page name counts only when the pane is created; a living pane is returned whatever page is
// asked for.
CWnd* CTableBaseWnd::GetHtmlPane(LPCSTR page) {
  if (m_pQuoteView && ::IsWindow(m_pQuoteView->m_hWnd)) return m_pQuoteView;
  m_pQuoteView = nullptr;
  auto create = GetQuoteWebHooks().createQuoteView;
  if (!create || !::IsWindow(m_hWnd)) return nullptr;
  m_pQuoteView = create(this, kQuoteViewId, page);
  if (m_pQuoteView) m_pQuoteView->MoveWindow(0, 0, 0, 0);
  return m_pQuoteView;
}

// Example without a web page: a client of 1000 by 600, a tab row of 20, m_nScrollWidth 200 and
// both bars visible. The grid gets 984 by 580 and the vertical bar the 16 beside it. In the bottom
// row the tabs run to 795, the splitter to 800 and the horizontal bar to 1000.
void CTableBaseWnd::Relayout() {
  if (!::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  if (IsHyperTextQuote()) {
    // The web page takes the right half; the grid and tabs share the left one.
    const int half = (client.right - client.left) / 2;
    if (m_pQuoteView && ::IsWindow(m_pQuoteView->m_hWnd))
      m_pQuoteView->MoveWindow(half, client.top, client.right - half, client.Height());
    client.right = half;
  }
  const BOOL pageStyle = TestPageStyle();
  const int h = TabRowHeight(TRUE);
  m_rcSplitter.SetRectEmpty();
  // IsWindowVisible is also false while a parent window is hidden, so a layout made then gives the
  // horizontal bar no width until the next Relayout.
  const BOOL hVisible = ::IsWindow(m_hScroll.m_hWnd) && m_hScroll.IsWindowVisible();
  const BOOL vVisible = ::IsWindow(m_vScroll.m_hWnd) && m_vScroll.IsWindowVisible();
  const int hw = pageStyle || !hVisible ? 0 : min(m_nScrollWidth, (int)client.Width());
  const int vw = pageStyle ? 0 : kVertScrollWidth;
  int rowTop = client.bottom - h;
  // Without a grid the scroll bars are not moved, and the tabs still take the bottom row.
  if (LiveReport()) {
    const int gridBottom = client.bottom - h;
    const int gridRight = vVisible ? client.right - vw : client.right;
    m_pReport->GetTableWnd()->MoveWindow(client.left, client.top, gridRight - client.left, max(gridBottom - client.top, 0));
    m_hScroll.MoveWindow(client.right - hw, gridBottom, hw, h);
    if (hVisible) m_rcSplitter.SetRect(client.right - hw - kSplitterWidth, gridBottom - 1, client.right - hw, gridBottom + h);
    m_vScroll.MoveWindow(gridRight, 0, vw, max(gridBottom - client.top, 0));
    rowTop = gridBottom;
  }
  if (::IsWindow(m_tabs.m_hWnd)) {
    const int right = hVisible ? client.right - hw - kSplitterWidth : client.right - hw;
    m_tabs.MoveWindow(client.left, rowTop, max(right - client.left, 0), client.bottom - rowTop);
    m_tabs.ShowWindow(h > 0 ? SW_SHOW : SW_HIDE);
  }
  Invalidate(FALSE);
}

void CTableBaseWnd::NarrowScrollBar() {
  // The least the splitter allows: twice the row's height (a bar without a tab row keeps its width).
  const int h = TabRowHeight(TRUE);
  if (h <= 0) return;
  m_nScrollWidth = 2 * h;
  Relayout();
}

void CTableBaseWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The page view also sends a bare WM_SIZE when it shows the table: the client area decides.
  Relayout();
}

BOOL CTableBaseWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Notices of the children (the grid, the strip) have a window in lParam.
  if (lParam != 0 || !LiveReport()) return CWnd::OnCommand(wParam, lParam);
  // The column id before and after shows whether the rank menu took the command; if it did not
  // change, the command goes on to the grid.
  const int before = m_pReport->GetRankColumnId();
  m_pReport->OnRankMenuCommand(LOWORD(wParam));
  if (m_pReport->GetRankColumnId() == before) m_pReport->GetTableWnd()->SendMessage(WM_COMMAND, wParam, 0);
  return TRUE;
}

void CTableBaseWnd::OnSetFocus(CWnd*) {
  if (LiveReport()) m_pReport->GetTableWnd()->SetFocus();
}

void CTableBaseWnd::OnPaint() {
  // Constructed even when nothing is drawn: it validates the window, and without that WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (!m_rcSplitter.IsRectEmpty()) {
    CRect splitter = m_rcSplitter;
    dc.FillSolidRect(&splitter, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&splitter, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    splitter.DeflateRect(1, 1);
    dc.Draw3dRect(&splitter, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  if (LiveReport()) return;
  CRect client;
  GetClientRect(&client);
  CPublicData* settings = GetPublicData();
  ColorSetting* back = settings ? settings->GetColorItem(4) : nullptr;
  dc.FillSolidRect(&client, back ? back->color : RGB(0, 0, 0));
  client.top += 18;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.DrawText("鼠标单击加载报价...", &client, DT_CENTER | DT_VCENTER);
}

void CTableBaseWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (LiveReport() && !m_rcSplitter.IsRectEmpty() && m_rcSplitter.PtInRect(point)) {
    m_bDragging = TRUE;
    m_dragPoint = point;
    // With the mouse captured, the drag goes on when the pointer leaves the narrow splitter or the
    // bar.
    SetCapture();
    return;
  }
  // A bar still without a grid opens its tab definitions.
  if (!LiveReport()) {
    EditDefinitions();
    return;
  }
  CWnd::OnLButtonDown(flags, point);
}

// The dialog edits a copy, so cancelling leaves the tabs alone. Returns 1 only when the new
// definitions were loaded.
int CTableBaseWnd::EditDefinitions() {
  CPakTabManageSet dialog(this);
  dialog.m_mode = TABSET_LIST;
  dialog.m_entries.Copy(m_definitions);
  if (dialog.DoModal() != IDOK) return 0;
  CViewCutPage* view = GetParentCutPage();
  if (!view) return 0;
  StockItemInfo item = *view->GetItem();
  // The strip may have no current tab, and LoadTabs is then given index 0.
  const int current = max(m_tabs.GetCurSel(), 0);
  if (!LoadTabs(&item, 2, "", &dialog.m_entries, &current)) return 0;
  Relayout();
  return 1;
}

void CTableBaseWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (m_bDragging) {
    m_bDragging = FALSE;
    ReleaseCapture();
  }
  CWnd::OnLButtonUp(flags, point);
}

void CTableBaseWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) {
    // Positive when the mouse moves left, which widens the scroll bar: from x 795 to 780 a width
    // of 200 becomes 215. The point is renewed with each move, so dx is one step and not the whole
    // drag.
    const int dx = m_dragPoint.x - point.x;
    m_dragPoint = point;
    CRect client;
    GetClientRect(&client);
    const int h = TabRowHeight(FALSE);
    // At least twice the row's height, at most all but 50 pixels of the bar (applied last).
    m_nScrollWidth = min(max(m_nScrollWidth + dx, 2 * h), (int)client.Width() - 50);
    Relayout();
    UpdateWindow();
  }
  CWnd::OnMouseMove(flags, point);
}

BOOL CTableBaseWnd::OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (!m_rcSplitter.IsRectEmpty() && m_rcSplitter.PtInRect(point)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    // TRUE ends the handling here; the default would set the cursor back.
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hit, message);
}

// Reading creates no tabs, so the strip must be loaded beforehand; texts and items go to the tabs
// by position.
void CTableBaseWnd::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const int count = m_tabs.GetItemCount();
    ar << count;
    for (int i = 0; i < count; ++i) {
      ar << CString(m_tabs.GetItemPtr(i)->text);
      ReportTabRecord* record = GetRecordOfTab(i);
      // A tab without a record writes an empty item, so the reader finds the same fields for each
      // tab.
      StockItemInfo item = record ? record->item : StockItemInfo{};
      item.Serialize(ar);
    }
    return;
  }
  try {
    int count = 0;
    ar >> count;
    // A count no strip could hold is a damaged record.
    if (count < 0 || count > 4096) return;
    for (int i = 0; i < count; ++i) {
      CString text;
      ar >> text;
      StockItemInfo item{};
      item.Serialize(ar);
      // Entries past the tabs there are are read and dropped.
      if (i >= m_tabs.GetItemCount()) continue;
      TCITEM tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = const_cast<LPSTR>((LPCSTR)text);
      tab.cchTextMax = text.GetLength();
      m_tabs.SetItem(i, &tab);
      if (ReportTabRecord* record = GetRecordOfTab(i)) {
        record->item = item;
        // The grid was showing the current tab's old item and has to follow the one just read.
        if (LiveReport() && m_tabs.GetCurSel() == i) ShowScope(item, FALSE);
      }
    }
  } catch (CException* e) {
    // A damaged record ends the reading: what was read stays.
    e->Delete();
  }
}

void CTableBaseWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Puts repeat count and flags back into the low and high words of the lParam, as the key message
  // carried them.
  if (LiveReport()) m_pReport->GetTableWnd()->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

void CTableBaseWnd::OnDestroy() {
  // Done while the child windows still exist: a parent gets WM_DESTROY before its children are
  // destroyed, so the grid can be dropped in an orderly way.
  ClearTabs(TRUE);
  if (m_pQuoteView && ::IsWindow(m_pQuoteView->m_hWnd)) m_pQuoteView->DestroyWindow();
  m_pQuoteView = nullptr;
  CWnd::OnDestroy();
}

// Appends the grid's packets and lengths to the two arrays, which run in parallel, and returns the
// number of rows. The main packet is put in front of both. The caller takes over the buffers;
// count comes back as 0, so the arrays tell how many there are. Only the low byte of serial is
// used.
INT_PTR CTableBaseWnd::BuildTableRequests(int serial, SHORT* count, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (count) *count = 0;
  if (!LiveReport() || !packets || !lengths) return 0;
  int rows = 0;
  SHORT length = 0;
  BYTE* main = m_pReport->BuildRequests(&rows, (BYTE)serial, &length, -1, nullptr, packets, lengths);
  if (main && length > 0) {
    packets->InsertAt(0, main);
    lengths->InsertAt(0, length);
  } else {
    // A buffer without length is not handed over, so it is freed here.
    delete[] main;
  }
  return rows;
}

void CTableBaseWnd::RefreshTable(int, int, int redraw, int) {
  if (LiveReport() && redraw) m_pReport->GetTableWnd()->Invalidate(FALSE);
}

CWnd* CTableBaseWnd::GetTableGrid() { return LiveReport() ? m_pReport->GetTableWnd() : nullptr; }

void CTableBaseWnd::SerializeColumns(CArchive& ar) {
  // Older page files have no column record, not even the flag byte, so nothing may be read or
  // written for them.
  if (GetPageFileVersion() < 4) return;
  CQvGridTable* grid = GridOf(LiveReport());
  if (ar.IsStoring()) {
    ar << (BYTE)(grid ? 1 : 0);
    if (grid) grid->SerializeColumns(ar);
    return;
  }
  BYTE hasGrid = 0;
  ar >> hasGrid;
  // The flag tells what the file holds, not whether this bar has a grid now.
  if (!hasGrid) return;
  // Without a grid the record is still read, so that what follows it is found.
  if (grid)
    grid->SerializeColumns(ar);
  else
    CQvGridTable::SkipColumns(ar);
}

int CTableBaseWnd::ExportTable(LPCSTR path, int kind, CWnd*) {
  // The grid writes its rows as they show: tab-separated text for text and Excel, its picture
  // for kind 2.
  CQvGridTable* grid = GridOf(LiveReport());
  // Without a grid or a path nothing is written and the result is 0.
  return grid && path && *path ? grid->SaveGridText(path, kind) : 0;
}

CStockInfo* CTableBaseWnd::GetFocusStock() {
  CQvGridTable* grid = GridOf(LiveReport());
  return grid ? grid->GetFocusStock() : nullptr;
}
