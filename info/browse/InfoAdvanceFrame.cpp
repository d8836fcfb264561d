/*
 * Runs a page frame whose four tabbed panes share one current stock. OnCreateClient builds the
 * nested splitters and fills m_panes, on which the lookups by pane key or page id rely;
 * OnPageOpened then restores the pages, hands out the stock and requests data. Later changes
 * arrive as module operations, drag data or commands, and end in GiveStockToPage, a forwarded
 * message or a splitter toggle. Pages get a new stock before the data request goes out. OnDestroy
 * stores the splitter states and the last formula name.
 */
#include "info/browse/InfoAdvanceFrame.h"

#include <algorithm>

#include "info/browse/InfoText.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/QvViewObj.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "info/browse/InfoAdvanceViewBase.h"
#include "info/browse/InfoQuotePages.h"
#include "info/browse/ViewTrees.h"
#include "market/StockFind.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewInfo.h"

namespace {

constexpr int kLeftColumnWidth = 176;
// CollectActivePages walks the panes in this order, so stocks and commands reach the left panes
// before the right ones.
constexpr int kPaneKeys[] = {MODULE_PANE_LEFT_TOP, MODULE_PANE_LEFT_BOTTOM, MODULE_PANE_RIGHT_TOP, MODULE_PANE_RIGHT_BOTTOM};


// Shared by the module frames. Empty means not loaded, so GetLastFinFormula goes to the profile;
// SaveLastFinFormula empties it again after writing.
CString g_lastFinFormula;

// A code names a share in one exchange and an index in the other ("000001"): the module follows
// shares, so a share of the code comes first.
CStockInfo* FindModuleStock(LPCSTR code) {
  CStockInfo* index = nullptr;
  // A share ends the search at once, while an index is only remembered so that a later market can
  // still supply a share. With an index under 0x1201 and a share under 0x1101 the share is
  // returned; with no share at all, the first index found.
  for (WORD market : {(WORD)0x1201, (WORD)0x1101, (WORD)0}) {
    CStockInfo* stock = FindStock(code, market, FIND_CODE, FALSE);
    if (stock && !IsDomesticIndexType(stock->m_code.wMarketType)) return stock;
    if (stock && !index) index = stock;
  }
  return index;
}

}  // namespace

// Each pane has a block of ten page ids: 30765 is still left top, 30766 already left bottom. An id
// outside 30756 to 30795 gives 0, which FindAndForward also takes as "no pane".
int PaneOfPage(int pageId) {
  if (pageId >= 30756 && pageId <= 30765) return MODULE_PANE_LEFT_TOP;
  if (pageId >= 30766 && pageId <= 30775) return MODULE_PANE_LEFT_BOTTOM;
  if (pageId >= 30776 && pageId <= 30785) return MODULE_PANE_RIGHT_TOP;
  if (pageId >= 30786 && pageId <= 30795) return MODULE_PANE_RIGHT_BOTTOM;
  return 0;
}

CString GetLastFinFormula() {
  if (g_lastFinFormula.IsEmpty())
    if (LPCSTR file = InfoProfileFile()) ReadProfileString("UserData", "LastFinFormula", g_lastFinFormula, file);
  return g_lastFinFormula;
}

void SetLastFinFormula(LPCSTR name) { g_lastFinFormula = name ? name : ""; }

void SaveLastFinFormula() {
  // With no name in memory the stored one is left alone instead of being overwritten by an empty
  // text.
  if (g_lastFinFormula.IsEmpty()) return;
  if (LPCSTR file = InfoProfileFile()) WriteProfileStringValue("UserData", "LastFinFormula", g_lastFinFormula, file);
  g_lastFinFormula.Empty();
}

// Takes a null stock or a page without a window quietly, so callers can pass on the result of
// GetStock untested. Only the code in the copy of the page's item is replaced; the rest of the
// record stays as the page had it.
void GiveStockToPage(CViewCutPage* page, CStockInfo* stock) {
  if (!page || !stock || !::IsWindow(page->m_hWnd)) return;
  StockItemInfo item = *page->GetItem();
  item.code = stock->m_code;
  page->ChangeStock(&item, 1, 1, 0, 0);
  // The page took its place before its stock made its figures: they are laid out in it now.
  page->RecalcLayout(CRect(0, 0, 0, 0), -1);
  page->Invalidate(FALSE);
}

CInfoAdvanceFrame* GetActiveInfoModuleFrame() { return DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetActivePageFrame()); }

IMPLEMENT_DYNCREATE(CInfoAdvanceFrame, CChildFrame)

BEGIN_MESSAGE_MAP(CInfoAdvanceFrame, CChildFrame)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgInfoModuleOperate, OnInfoModuleOperate)
  ON_COMMAND_RANGE(ID_MODULE_FIRST, ID_MODULE_LAST, OnModuleCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_MODULE_FIRST, ID_MODULE_LAST, OnUpdateModuleCommand)
END_MESSAGE_MAP()

CInfoAdvanceFrame::CInfoAdvanceFrame() = default;

// Only the pointers are dropped; the pane views are child windows of the splitters and are not
// deleted here.
CInfoAdvanceFrame::~CInfoAdvanceFrame() { m_panes.clear(); }

BOOL CInfoAdvanceFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  SetPageStyle(PAGE_STYLE_TABSPLIT);
  // No page file names the module: it carries its own name (never registered, never saved).
  m_page.m_strName = kInfoModulePageName;
  m_page.m_nPageId = kInfoModulePageId;
  // The caller's context is copied because the view class is changed for these panes only.
  CCreateContext own;
  if (context) own = *context;
  own.m_pNewViewClass = RUNTIME_CLASS(CInfoAdvanceViewBase);
  // The main splitter is the frame's first pane: the frame's layout stretches it over the client.
  if (!m_main.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  const struct {
    ST_SplitterWnd& splitter;
    int column, firstHeight, keys[2];
  } columns[] = {{m_left, 0, 500, {MODULE_PANE_LEFT_TOP, MODULE_PANE_LEFT_BOTTOM}},
                 {m_right, 1, 355, {MODULE_PANE_RIGHT_TOP, MODULE_PANE_RIGHT_BOTTOM}}};
  for (const auto& c : columns) {
    // The inner splitter must carry the child id of the cell it fills, since the main splitter
    // finds its panes by that id.
    if (!c.splitter.CreateStatic(&m_main, 2, 1, WS_CHILD | WS_VISIBLE, m_main.IdFromRowCol(0, c.column))) return FALSE;
    for (int row = 0; row < 2; ++row) {
      // The first heights only serve until LayoutPanes shares out the real client height.
      if (!c.splitter.CreateView(row, 0, RUNTIME_CLASS(CInfoAdvanceViewBase), CSize(0, row == 0 ? c.firstHeight : 0), &own))
        return FALSE;
      auto* view = DYNAMIC_DOWNCAST(CInfoAdvanceViewBase, c.splitter.GetPane(row, 0));
      if (!view) return FALSE;
      view->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
      m_panes[c.keys[row]] = view;
      AddViewToList(view);
    }
  }
  // All four keys are in the map by now, so the index operator finds a view each time and does not
  // insert a null one.
  for (int key : kPaneKeys) m_panes[key]->BuildPaneTabs(key);
  m_main.RestoreState();
  m_left.RestoreState();
  m_right.RestoreState();
  return TRUE;
}

CString CInfoAdvanceFrame::GetListedName(const CString& registered) {
  return registered.IsEmpty() ? CString(kInfoModulePageName) : registered;
}

// Sizing and layout calls can arrive before OnCreateClient is through or after the splitters are
// gone. Layout, toggles, commands and the saving of states test this first.
BOOL CInfoAdvanceFrame::SplittersReady() const {
  return m_panes.size() == 4 && ::IsWindow(m_main.m_hWnd) && ::IsWindow(m_left.m_hWnd) && ::IsWindow(m_right.m_hWnd);
}

// A left pane can be hidden in two ways, with its whole column or by its own row, and both are
// tested. The right column is never toggled as a whole here, so only the row counts.
BOOL CInfoAdvanceFrame::IsPaneShown(int paneKey) const {
  if (paneKey == MODULE_PANE_LEFT_TOP || paneKey == MODULE_PANE_LEFT_BOTTOM)
    return IsLeftColumnShown() && !m_left.IsPaneHidden(paneKey == MODULE_PANE_LEFT_TOP ? 0 : 1);
  return !m_right.IsPaneHidden(paneKey == MODULE_PANE_RIGHT_TOP ? 0 : 1);
}

void CInfoAdvanceFrame::OnSize(UINT type, int cx, int cy) {
  CChildFrame::OnSize(type, cx, cy);
  // True only for a size of 0 by 0, as a minimised window reports; the panes then keep their
  // sizes.
  if (std::abs(cx) + std::abs(cy) < 1) return;
  LayoutPanes();
}

void CInfoAdvanceFrame::RecalcLayout(BOOL notify) {
  CChildFrame::RecalcLayout(notify);
  LayoutPanes();
}

void CInfoAdvanceFrame::LayoutPanes() {
  if (!SplittersReady()) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (w < 1 || h < 1) return;
  // The left column keeps its width and the rows their shares (left 57 to 43, right 33 to 67),
  // whatever was dragged before.
  m_main.SetPaneSize(0, w, kLeftColumnWidth, false);
  // The right column gets the rest of the width: 824 of a client 1000 wide.
  m_main.SetPaneSize(1, w, w - kLeftColumnWidth, false);
  m_main.RecalcLayout();
  int right = 0;
  m_main.GetPaneSize(1, &right);
  // Without any width for the right column the row heights stay as they are.
  if (right < 1) return;
  // The casts drop the fraction, so the two rows can come out a pixel short of the client: a
  // height of 601 gives 342 and 258 on the left, 198 and 402 on the right.
  m_left.SetPaneSize(0, h, (int)(h * 0.57), true);
  m_left.SetPaneSize(1, h, (int)(h * 0.43), true);
  m_left.RecalcLayout();
  m_right.SetPaneSize(0, h, (int)(h * 0.33), true);
  m_right.SetPaneSize(1, h, (int)(h * 0.67), true);
  m_right.RecalcLayout();
}

// WM_DESTROY reaches the frame before its child windows, so the splitters still exist and their
// states can be read.
void CInfoAdvanceFrame::OnDestroy() {
  // Hidden panes come back as they were left.
  if (SplittersReady()) {
    m_main.SaveState();
    m_left.SaveState();
    m_right.SaveState();
  }
  SaveLastFinFormula();
  CChildFrame::OnDestroy();
}

CStockInfo* CInfoAdvanceFrame::GetStock() {
  // The stock is kept by its code: a record of the market tables may be replaced while we hold it.
  if (m_pStock) {
    if (CStockInfo* found = FindStockByCode(&m_pStock->m_code, FALSE)) return m_pStock = found;
  }
  // Reached when no stock is held or its code is no longer found. The code comes from the entry
  // ChangeStockFrom writes, then 000001 is tried, then the terminal's default stock.
  CString code = "000001";
  if (LPCSTR file = InfoProfileFile()) ReadProfileString("UserData", "LastCode", code, file);
  CStockInfo* stock = FindModuleStock(code);
  if (!stock) stock = FindModuleStock("000001");
  if (!stock) stock = GetDefaultStock();
  m_pStock = stock;
  return stock;
}

// The held stock changes only when at least one page is in front to take it, so a refusal leaves
// the old one. No data is requested here; OnPageOpened does that afterwards.
int CInfoAdvanceFrame::SetStock(CStockInfo* stock) {
  if (!stock || IsDomesticIndexType(stock->m_code.wMarketType)) return 0;
  CPtrArray pages;
  if (CollectActivePages(pages) == 0) return 0;
  m_pStock = stock;
  for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
    GiveStockToPage(static_cast<CViewCutPage*>(pages[i]), stock);
  }
  return 1;
}

int CInfoAdvanceFrame::OnPageOpened() {
  // The second value is the page RestoreLastPage falls back to. Left top goes first because a tree
  // page brings other pages forward when activated; the panes restored after it then put their own
  // last pages in front.
  const std::pair<int, int> order[] = {{MODULE_PANE_LEFT_TOP, PAGE_SECRET_TREE},
                                       {MODULE_PANE_RIGHT_TOP, PAGE_INFO_INDEX},
                                       {MODULE_PANE_RIGHT_BOTTOM, PAGE_INFO_BROWSE},
                                       {MODULE_PANE_LEFT_BOTTOM, PAGE_LITTLE_TREND}};
  for (const auto& [key, page] : order)
    if (CInfoAdvanceViewBase* view = GetPaneView(key)) view->RestoreLastPage(page);
  // SetStock serves only the pages in front, so it has to follow the restoring, and the data
  // request has to follow the new stock.
  SetStock(GetStock());
  RequestModuleData();
  SayHowToFillTheBrowser();
  return 1;
}

void CInfoAdvanceFrame::SayHowToFillTheBrowser() {
  // The browser page has nothing to show until a line of the index is opened: it says how.
  if (auto* browser = DYNAMIC_DOWNCAST(CViewInfo, FindPageByCommand(PAGE_INFO_BROWSE, FALSE, FALSE)))
    if (!browser->IsWebMode() && browser->GetContentText(nullptr).IsEmpty()) browser->ShowInfoPage(kBrowseHintText, -1, nullptr);
}

int CInfoAdvanceFrame::RefreshViews() {
  // Each pane passes the refresh on to all its pages, including those behind other tabs.
  for (auto& [key, view] : m_panes)
    if (view && ::IsWindow(view->m_hWnd)) view->RefreshContent(0, 0);
  return 1;
}

void CInfoAdvanceFrame::RequestModuleData() { RequestPageData(); }

void CInfoAdvanceFrame::ApplyFinFormula(LPCSTR name) {
  // An unknown name returns before SetLastFinFormula, so the remembered formula stays valid.
  CExpression* formula = name && *name ? FindFormula(name, 1) : nullptr;
  if (!formula) return;
  SetLastFinFormula(name);
  // Both right panes are asked for all four ids, and FindPage gives null for a page the pane does
  // not hold. Pages behind other tabs get the formula too, and none is brought forward.
  for (int key : {MODULE_PANE_RIGHT_TOP, MODULE_PANE_RIGHT_BOTTOM})
    if (CInfoAdvanceViewBase* view = GetPaneView(key))
      for (int id : {PAGE_GRAPH_ANALYSE, PAGE_FINANCE_ANALYSE, PAGE_SAME_INDUSTRY, PAGE_SECTOR_COMPARE})
        if (CViewCutPage* page = view->FindPage(id, FALSE, FALSE))
          page->SendMessage(g_nMsgCompileDragData, kApplyFinFormula, (LPARAM)formula);
  RequestModuleData();
}

LRESULT CInfoAdvanceFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) { return ApplyDragData((int)wParam, lParam); }

int CInfoAdvanceFrame::ApplyDragData(int kind, LPARAM record) {
  switch (kind) {
    case 0x1000: {
      CViewCutPage* trend = FindPageByCommand(PAGE_LITTLE_TREND, TRUE, TRUE);
      const int result = (int)CChildFrame::OnCompileDragData(kind, record);
      // A typed code moves the whole module, as a stock chosen in one of its pages does (an index
      // stays with the small trend).
      const auto* scope = reinterpret_cast<const StockScope*>(record);
      CStockInfo* stock = scope && scope->code.wMarketType != 0 ? FindStockByCode(&scope->code, FALSE) : nullptr;
      if (stock && trend && ::IsWindow(trend->m_hWnd) && ::IsWindow(m_hWnd) &&
          !IsDomesticIndexType(stock->m_code.wMarketType) && GetActiveInfoModuleFrame() == this) {
        // Poses as Enter pressed in the small trend: ChangeStockFrom insists on a page as sender,
        // and VK_RETURN lets that page take the stock along with the others.
        InfoModuleOperation op;
        op.sender = trend->m_hWnd;
        op.wParam = VK_RETURN;
        op.lParam = reinterpret_cast<LPARAM>(stock);
        ChangeStockFrom(op);
      }
      return result;
    }
    case 0x1002:
    case 0x1004: {
      // Both kinds reach the pages as 0x1002; 0x1004 only brings the formula tree forward first.
      // The pages are collected after that, as the activation can change which ones are in front.
      CView* remembered = GetDataView();
      if (kind == 0x1004) FindPageByCommand(PAGE_FORMULA_TREE, TRUE, TRUE);
      CPtrArray pages;
      CollectActivePages(pages);
      for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
        auto* page = static_cast<CViewCutPage*>(pages[i]);
        const int pageId = ModulePageIdOf(page);
        if (pageId == PAGE_SH_INDEX || pageId == PAGE_SZ_INDEX || !::IsWindow(page->m_hWnd)) continue;
        // The page frame hands a dropped object to its current view only.
        SetCurrentView(page);
        SetActiveView(page, FALSE);
        CChildFrame::OnCompileDragData(0x1002, record);
      }
      // The loop leaves the last page it served as current and active, so the view that was
      // current before gets its place back if its window still exists.
      if (remembered && ::IsWindow(remembered->m_hWnd)) {
        SetCurrentView(remembered);
        SetActiveView(remembered, FALSE);
      }
      return 0;
    }
    case 0x100B: {
      // The formula tree is looked up without being activated, so the message works on it even
      // while another tab covers it.
      CInfoAdvanceViewBase* view = GetPaneView(MODULE_PANE_LEFT_TOP);
      auto* trees = DYNAMIC_DOWNCAST(CViewTrees, view ? view->FindPage(PAGE_FORMULA_TREE, FALSE, FALSE) : nullptr);
      return trees ? trees->OnPageActivated() : 0;
    }
    default:
      return (int)CChildFrame::OnCompileDragData(kind, record);
  }
}

// Accepts either a pane itself or a page inside one. A null view, or one that belongs to no pane,
// gives -1.
int CInfoAdvanceFrame::FindPaneOfView(CView* view) {
  if (!view) return -1;
  for (auto& [key, pane] : m_panes) {
    if (pane == view) return key;
    if (pane && pane->PageIdOf(view) != -1) return key;
  }
  return -1;
}

CInfoAdvanceViewBase* CInfoAdvanceFrame::GetPaneView(int paneKey) {
  // The index operator would add a null entry for an unknown key, and SplittersReady, which counts
  // exactly four panes, would then fail for good.
  auto it = m_panes.find(paneKey);
  return it == m_panes.end() ? nullptr : it->second;
}

// Empties the array first and adds at most one page per pane. Pages of hidden panes are included,
// so callers that want visible ones test IsWindowVisible themselves.
int CInfoAdvanceFrame::CollectActivePages(CPtrArray& pages) {
  pages.RemoveAll();
  for (int key : kPaneKeys) {
    CInfoAdvanceViewBase* view = GetPaneView(key);
    auto* page = view ? DYNAMIC_DOWNCAST(CViewCutPage, view->GetActivePage()) : nullptr;
    if (page) pages.Add(page);
  }
  return (int)pages.GetSize();
}

CViewCutPage* CInfoAdvanceFrame::FindPageByCommand(int pageId, BOOL create, BOOL activate) {
  CInfoAdvanceViewBase* view = GetPaneView(PaneOfPage(pageId));
  return view ? view->FindPage(pageId, create, activate) : nullptr;
}

void CInfoAdvanceFrame::OnModuleCommand(UINT id) {
  if (!SplittersReady()) return;
  if (id == ID_MODULE_TOGGLE_LEFT) {
    // TogglePane takes an operation that names no pane as a request for the left column.
    InfoModuleOperation op;
    op.sender = m_hWnd;
    SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_TOGGLE_PANE, (LPARAM)&op);
    return;
  }
  CPtrArray pages;
  CollectActivePages(pages);
  for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
    auto* page = static_cast<CWnd*>(pages[i]);
    // A page takes the command through its own command map when it has an entry for it.
    if (page->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) return;
  }
}

void CInfoAdvanceFrame::OnUpdateModuleCommand(UINT, CCmdUI* ui) {
  if (!SplittersReady()) return;
  if (ui->m_nID == ID_MODULE_TOGGLE_LEFT) {
    ui->Enable(TRUE);
    ui->SetCheck(IsLeftColumnShown());
    return;
  }
  // The pages are asked in the same order as for the command itself; an item that none of them
  // answers for is greyed.
  CPtrArray pages;
  CollectActivePages(pages);
  for (INT_PTR i = 0; i < pages.GetSize(); ++i)
    if (static_cast<CWnd*>(pages[i])->OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui, nullptr)) return;
  ui->Enable(FALSE);
}

LRESULT CInfoAdvanceFrame::OnInfoModuleOperate(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  // The operation is read through the sender's pointer, often to a local variable, so this message
  // must be sent and not posted.
  const auto& op = *reinterpret_cast<const InfoModuleOperation*>(lParam);
  switch ((int)wParam) {
    case MODULE_OP_TOGGLE_PANE:
      return TogglePane(reinterpret_cast<CInfoAdvanceViewBase*>(op.lParam));
    case MODULE_OP_CHANGE_STOCK:
      return ChangeStockFrom(op);
    default:
      return FindAndForward(op);
  }
}

int CInfoAdvanceFrame::TogglePane(CInfoAdvanceViewBase* view) {
  // Stays -1 for a null or unknown view, which leads to the default case and toggles the whole
  // left column.
  int key = -1;
  for (auto& [k, pane] : m_panes)
    if (pane == view) key = k;
  if (!SplittersReady()) return 0;
  std::vector<int> revealed;
  switch (key) {
    case MODULE_PANE_LEFT_TOP:
    case MODULE_PANE_LEFT_BOTTOM:
    case MODULE_PANE_RIGHT_TOP:
    case MODULE_PANE_RIGHT_BOTTOM: {
      // The pane takes its whole column: its sibling's row is hidden, or shown again.
      const bool left = key == MODULE_PANE_LEFT_TOP || key == MODULE_PANE_LEFT_BOTTOM;
      const bool top = key == MODULE_PANE_LEFT_TOP || key == MODULE_PANE_RIGHT_TOP;
      ST_SplitterWnd& column = left ? m_left : m_right;
      const int siblingRow = top ? 1 : 0;
      const int sibling = left ? (top ? MODULE_PANE_LEFT_BOTTOM : MODULE_PANE_LEFT_TOP)
                               : (top ? MODULE_PANE_RIGHT_BOTTOM : MODULE_PANE_RIGHT_TOP);
      // Has to be tested before the toggle, which reverses the state. For the button of right top
      // with right bottom hidden, right bottom is noted as revealed and its row 1 is shown again.
      if (column.IsPaneHidden(siblingRow)) revealed.push_back(sibling);
      column.TogglePane(siblingRow);
      break;
    }
    default:
      // When the column comes back, only the rows not hidden on their own become visible, so only
      // those are noted.
      if (!IsLeftColumnShown()) {
        if (!m_left.IsPaneHidden(1)) revealed.push_back(MODULE_PANE_LEFT_BOTTOM);
        if (!m_left.IsPaneHidden(0)) revealed.push_back(MODULE_PANE_LEFT_TOP);
      }
      m_main.TogglePane(0);
      break;
  }
  // The revealed panes need their new size before GiveStockToPage lays out the figures in them.
  LayoutPanes();
  RefreshRevealed(revealed);
  return 1;
}

void CInfoAdvanceFrame::RefreshRevealed(const std::vector<int>& panes) {
  if (panes.empty()) return;
  // ChangeStockFrom passes over pages that are not visible, so a revealed page may still show an
  // earlier stock and catches up here.
  CStockInfo* stock = GetStock();
  for (int key : panes) {
    CInfoAdvanceViewBase* view = GetPaneView(key);
    auto* page = view ? DYNAMIC_DOWNCAST(CViewCutPage, view->GetActivePage()) : nullptr;
    if (page && page->IsWindowVisible()) GiveStockToPage(page, stock);
  }
  RequestModuleData();
}

int CInfoAdvanceFrame::ChangeStockFrom(const InfoModuleOperation& op) {
  auto* stock = reinterpret_cast<CStockInfo*>(op.lParam);
  // Only a window that already has its own C++ object is found; any other sender fails the
  // downcast and the operation returns 0.
  CWnd* sender = op.sender ? CWnd::FromHandlePermanent(op.sender) : nullptr;
  auto* senderPage = DYNAMIC_DOWNCAST(CViewCutPage, sender);
  if (!stock || !senderPage) return 0;
  CView* remembered = GetDataView();
  m_pStock = stock;
  // VK_RETURN gives the stock to each visible page in front, VK_NEXT to those other than the
  // sender. With any other key the pages are left alone, but the stock is still held and its code
  // stored.
  if (op.wParam == VK_RETURN || op.wParam == VK_NEXT) {
    CPtrArray pages;
    CollectActivePages(pages);
    for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
      auto* page = static_cast<CViewCutPage*>(pages[i]);
      if (!page->IsWindowVisible() || (page == senderPage && op.wParam == VK_NEXT)) continue;
      GiveStockToPage(page, stock);
    }
    RequestModuleData();
    SayHowToFillTheBrowser();  // the new stock emptied it
  }
  senderPage->OnCompanyInfo(0);
  // GetStock and BuildPaneTabs read this code when the module is opened again.
  if (LPCSTR file = InfoProfileFile()) WriteProfileStringValue("UserData", "LastCode", stock->GetCode(), file);
  if (remembered && ::IsWindow(remembered->m_hWnd)) {
    SetActiveView(remembered, FALSE);
    remembered->SetFocus();
  }
  return 1;
}

LRESULT CInfoAdvanceFrame::FindAndForward(const InfoModuleOperation& op) {
  CViewCutPage* page = nullptr;
  // With a pane named, the page comes forward only on MODULE_ACTIVATE. Without one, the pane
  // follows from the page id and the page is always brought forward.
  if (op.pane != 0) {
    CInfoAdvanceViewBase* view = GetPaneView(op.pane);
    if (!view) return 0;
    page = view->FindPage(op.pageId, !(op.flags & MODULE_NO_CREATE), (op.flags & MODULE_ACTIVATE) != 0);
  } else {
    page = FindPageByCommand(op.pageId, !(op.flags & MODULE_NO_CREATE), TRUE);
  }
  if (!page || !::IsWindow(page->m_hWnd)) return 0;
  // Message 0 merely asks for the page, and its pointer is the result. A hidden page under
  // MODULE_SKIP_HIDDEN returns the same pointer and the message is not sent.
  if (op.message == 0 || ((op.flags & MODULE_SKIP_HIDDEN) && !page->IsWindowVisible())) return (LRESULT)page;
  return page->SendMessage(op.message, op.wParam, op.lParam);
}
