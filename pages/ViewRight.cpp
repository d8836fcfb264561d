/*
 * Runs the panel area beside a chart: a number picks a panel, which the right manager draws or a
 * child window covers. Tab clicks, the plus and minus keys and a loaded page all go through
 * OnPanelCommand, which records the number, moves the tab, switches the manager and then places
 * the child windows. Those windows are made on first showing, kept by number and owned by the
 * view. The tab list, current tab and panel number are shared state that must agree after each
 * stock change. Two free functions at the end turn ex-rights records into text.
 */
#include "pages/ViewRight.h"

#include <algorithm>
#include <iterator>

#include "chartbase/CutRMainManager.h"
#include "chartbase/PaneFactory.h"
#include "pages/ChartPageOps.h"
#include "chartbase/PublicData.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/ExRights.h"
#include "market/MarketType.h"
#include "pageframe/HostRoles.h"
#include "pages/PageMenus.h"

namespace {

// The panels of the right-panel menu, in its order.
const UINT kPanels[] = {40001, 40002, 40003, 40004, 40034, 40030, 40031, 40032, 40008};
// A Hong Kong stock's panels (ticks, text quote, queues, brokers by seat and by name, related
// codes, static data, values) and a futures contract's (ticks, quote, long/short, averages, ladder).
const UINT kHongKongPanels[] = {40001, 40012, 40013, 40014, 40015, 40016, 40017, 40018, 40019, 40020};
const UINT kFuturesPanels[] = {40025, 40026, 40028, 40024, 40002};
// 成本分布 and the display switch that says it is shown.
constexpr int kCostPanel = 40008;
constexpr DWORD kRightCostShownSwitch = 0x400000;

// The pane map is keyed by decimal text, so 40001 is stored as "40001". Lookups and the comparison
// in PlacePanes must build their keys here too.
CString Key(int command) {
  CString key;
  key.Format("%i", command);
  return key;
}

// The window goes before its object. The object is deleted here, so a pane class must not delete
// itself when its window is destroyed.
void ClosePane(CWnd* pane) {
  if (!pane) return;
  if (pane->m_hWnd && ::IsWindow(pane->m_hWnd)) pane->DestroyWindow();
  delete pane;
}

}  // namespace

IMPLEMENT_DYNCREATE(CViewRight, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewRight, CViewCutPage)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(40000, 40041, OnPanelMenuCommand)
  ON_UPDATE_COMMAND_UI_RANGE(40000, 40041, OnUpdatePanelCommand)
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnPanelTabChosen)
END_MESSAGE_MAP()

CViewRight::CViewRight() {
  SetKind(PAGE_RIGHT_MANAGER);
  for (UINT command : kPanels) m_tabs.Add(command);
}

CViewRight::~CViewRight() {
  DestroyPanes();
  // The strip is the view's own (made through the tab role for it).
  delete m_pTabWindow;
  m_pTabWindow = nullptr;
}

// Emptying the map makes a second call harmless: OnDestroy runs this while the view's window still
// exists, and the destructor runs it again for a view that never got that far.
void CViewRight::DestroyPanes() {
  for (POSITION pos = m_panes.GetStartPosition(); pos;) {
    CString key;
    void* pane = nullptr;
    m_panes.GetNextAssoc(pos, key, pane);
    ClosePane(static_cast<CWnd*>(pane));
  }
  m_panes.RemoveAll();
}

void CViewRight::OnDestroy() {
  DestroyPanes();
  CViewCutPage::OnDestroy();
}

// Null until the container of that panel has been made. A pane found here may have lost its
// window, hence the IsWindow tests at the callers.
CWnd* CViewRight::FindPane(int command) {
  void* pane = nullptr;
  return m_panes.Lookup(Key(command), pane) ? static_cast<CWnd*>(pane) : nullptr;
}

// Takes ownership whatever the result: a second pane for the same number is closed and deleted,
// and 0 returned, so the caller must not touch it afterwards.
int CViewRight::AttachPaneObject(int command, CWnd* pane) {
  if (!pane) return 0;
  if (FindPane(command)) {
    ClosePane(pane);
    return 0;
  }
  m_panes.SetAt(Key(command), pane);
  return 1;
}

void CViewRight::OnInitialUpdate() {
  // Sets the map mode with an empty scroll range, so the view itself has nothing to scroll.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  OpenRightManager(GetStock());
  UpdateTabsForStock(GetStock());
}

LRESULT CViewRight::OnPanelTabChosen(WPARAM index, LPARAM notice) {
  // Only a tab made current; hovering and double clicks leave the panel as it is.
  const int code = notice ? *reinterpret_cast<const int*>(notice) : -1;
  if (code != -1 || !m_pTabWindow) return 0;
  const int page = Host<CRightTabHost>().RightTabPage(m_pTabWindow, (int)index);
  // A number below 40000 is no panel of this view, and a negative one means there is no such tab.
  // The panel then stays, though the notice still counts as handled.
  if (page >= 40000) OnPanelCommand(page);
  return 1;
}

// A tab height of zero means no strip. Otherwise it takes the bottom rows: a client bottom of 600
// and a height of 22 put its top at 578.
void CViewRight::PlaceTabStrip() {
  if (!m_pTabWindow || !::IsWindow(m_pTabWindow->m_hWnd) || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_nTabHeight <= 0) {
    m_pTabWindow->ShowWindow(SW_HIDE);
    return;
  }
  m_pTabWindow->MoveWindow(0, client.bottom - m_nTabHeight, client.Width(), m_nTabHeight, TRUE);
  m_pTabWindow->ShowWindow(SW_SHOWNA);
}

// Moves the index only and ignores one out of range; the panel changes when OnPanelCommand is
// called.
void CViewRight::SelectTab(int index) {
  if (index < 0 || index >= m_tabs.GetSize()) return;
  m_nCurrentTab = index;
}

// Copies the strip's pages into m_tabs, asking index by index until a negative answer marks the
// end. m_nCurrentTab ends at the tab of the current panel or at -1. Callers must mend a -1,
// because the key and wheel handlers index m_tabs with it unchecked. Needs an existing strip.
void CViewRight::ReadStripTabs() {
  m_tabs.RemoveAll();
  for (int i = 0;; ++i) {
    const int page = Host<CRightTabHost>().RightTabPage(m_pTabWindow, i);
    if (page < 0) break;
    m_tabs.Add((UINT)page);
  }
  m_nCurrentTab = -1;
  for (INT_PTR i = 0; i < m_tabs.GetSize(); i++)
    if ((int)m_tabs[i] == m_nPanelCommand) m_nCurrentTab = (int)i;
}

// The number is recorded first because ReadStripTabs and PlacePanes work from m_nPanelCommand, not
// from an argument.
void CViewRight::OnPanelCommand(int command) {
  m_nPanelCommand = command;
  for (INT_PTR i = 0; i < m_tabs.GetSize(); i++)
    if ((int)m_tabs[i] == command) SelectTab((int)i);
  if (m_pTabWindow && m_nTabHeight > 0) {
    // The strip adds the tab of a page it did not offer: the tab list follows it.
    Host<CRightTabHost>().SelectRightTab(m_pTabWindow, command);
    const int kept = m_nCurrentTab;
    ReadStripTabs();
    // Without a tab for the panel the former index is kept within the new list: 6 in a list of
    // four becomes 3, and an empty list gives 0.
    if (m_nCurrentTab < 0) m_nCurrentTab = std::clamp(kept, 0, std::max(0, (int)m_tabs.GetSize() - 1));
  }
  // A container the strip made before there was a stock gets the current one with its command.
  if (command >= 40030 && command <= 40034)
    if (CWnd* pane = FindPane(command); pane && ::IsWindow(pane->m_hWnd)) {
      Host<CRightPaneHost>().SetRightPaneStock(pane, GetStock());
      pane->SendMessage(WM_COMMAND, command, 0);
    }
  // The manager switches before the panes are placed, since PlacePanes asks its bottom panel
  // whether a window is wanted and where.
  if (CCutRMainManager* manager = GetRightManager()) manager->SwitchPanelByCommand(command);
  PlacePanes();
  if (m_hWnd) Invalidate();
  if (command == kCostPanel) {
    // The cost figure shows the day of the K-line page's cursor bar from now on.
    GetPublicData()->AddSwitches(kRightCostShownSwitch, 0);
    if (m_pPeerView && ::IsWindow(m_pPeerView->m_hWnd))
      if (auto* kline = dynamic_cast<CKLinePageOps*>(m_pPeerView->GetKLinePane(4))) kline->SyncCursorBar(0, -1);
  }
}

// Shows at most one container, that of the current panel, and hides the others. When the bottom
// panel asks for no window area, all of them are hidden and the manager's own drawing stays
// visible.
void CViewRight::PlacePanes() {
  CCutRMainManager* manager = GetRightManager();
  auto* bottom = manager ? dynamic_cast<CRightBottomPanel*>(manager->GetBottomPanel()) : nullptr;
  RECT area{};
  const BOOL windowed = bottom && bottom->GetWindowArea(&area) && m_hWnd;
  if (windowed) {
    // A container stays inside the view and above the tab strip, so neither cuts the other.
    CRect client;
    GetClientRect(&client);
    if (m_nTabHeight > 0) client.bottom -= m_nTabHeight;
    area.left = std::max(area.left, client.left);
    area.top = std::max(area.top, client.top);
    area.right = std::min(area.right, client.right);
    // The outer max keeps the height from going negative: with a top of 500 and a client bottom of
    // 480 the bottom becomes 500, an empty area.
    area.bottom = std::max(area.top, std::min(area.bottom, client.bottom));
  }
  if (windowed && !FindPane(m_nPanelCommand)) {
    // The container of a grid pane is made the first time its pane is shown.
    if (CWnd* pane = Host<CRightPaneHost>().CreateRightPane(m_nPanelCommand, this)) {
      AttachPaneObject(m_nPanelCommand, pane);
      // A container made just now has missed earlier stock changes, so it gets the current stock
      // at once.
      Host<CRightPaneHost>().SetRightPaneStock(pane, GetStock());
    }
  }
  for (POSITION pos = m_panes.GetStartPosition(); pos;) {
    CString key;
    void* value = nullptr;
    m_panes.GetNextAssoc(pos, key, value);
    auto* pane = static_cast<CWnd*>(value);
    if (!pane || !::IsWindow(pane->m_hWnd)) continue;
    if (windowed && key == Key(m_nPanelCommand)) {
      pane->MoveWindow(&area, TRUE);
      pane->ShowWindow(SW_SHOW);
    } else {
      pane->ShowWindow(SW_HIDE);
    }
  }
}

// The containers come last, so that the bottom panel's area is read after the base class has
// handled the new size.
void CViewRight::OnSize(UINT type, int cx, int cy) {
  PlaceTabStrip();
  CViewCutPage::OnSize(type, cx, cy);
  PlacePanes();
}

// Without a manager the menu entries are disabled; the check mark follows the recorded number, not
// the tab index.
void CViewRight::OnUpdatePanelCommand(UINT id, CCmdUI* ui) {
  CCutRMainManager* manager = GetRightManager();
  ui->Enable(manager && manager->CanShowPanel((int)id));
  ui->SetCheck((int)id == m_nPanelCommand);
}

// Works in two ways. With a strip, the strip decides the pages and m_tabs is read back from it.
// Without one, because the view has no window yet or the host made none, the fixed tables above
// are chosen by market.
void CViewRight::UpdateTabsForStock(const CStockInfo* stock) {
  if (!m_pTabWindow && m_hWnd) m_pTabWindow = Host<CRightTabHost>().CreateRightTabs(this);
  if (m_pTabWindow) {
    // The strip decides the pages: by the kind of the chart beside the view and the stock's market.
    const WORD market = stock ? stock->m_code.wMarketType : 0x1000;
    const BOOL index = stock && IsDomesticIndexType(market);
    // The chart beside the view decides the kind; the view's own kind serves only when there is no
    // such chart.
    const int kind = GetPeerView() ? GetPeerView()->GetPageKind() : GetPageKind();
    const int height = Host<CRightTabHost>().ShowRightTabs(m_pTabWindow, index, kind, market);
    // The layout is redone only when the height changes, so a stock change with the same strip
    // height costs no recalculation.
    if (height != m_nTabHeight) {
      m_nTabHeight = height;
      if (height > 0)
        SetStyle(HOSTSTYLE_TAB_SHOWN, 0);
      else
        ClearStyle(HOSTSTYLE_TAB_SHOWN, 0);
      PlaceTabStrip();
      if (m_hWnd) RecalcLayout(CRect(0, 0, 0, 0), -1);
    }
    ReadStripTabs();
    // A panel with neither tab nor container falls back to the first tab. One with a container
    // keeps -1 for now and is handled below.
    if (m_nCurrentTab < 0 && m_tabs.GetSize() && !FindPane(m_nPanelCommand)) m_nCurrentTab = 0;
    if (m_nCurrentTab >= 0) {
      Host<CRightTabHost>().SelectRightTab(m_pTabWindow, (int)m_tabs[m_nCurrentTab]);
    } else if (m_tabs.GetSize()) {
      // A container page the new set lacks stays shown: its tab comes back with it.
      Host<CRightTabHost>().SelectRightTab(m_pTabWindow, m_nPanelCommand);
      ReadStripTabs();
    }
    // Even with an empty list the index ends at 0, never at -1.
    if (m_nCurrentTab < 0) m_nCurrentTab = 0;
    return;
  }
  const WORD category = stock ? (WORD)(stock->m_code.wMarketType & 0xF000) : 0;
  const UINT* tabs = kPanels;
  size_t count = std::size(kPanels);
  if (category == 0x2000) tabs = kHongKongPanels, count = std::size(kHongKongPanels);
  if (category == 0x4000 || category == 0x5000) tabs = kFuturesPanels, count = std::size(kFuturesPanels);
  // Length and first entry are enough to recognise a set: the three tables hold 9, 10 and 5
  // panels. An unchanged set keeps the user's current tab.
  if ((size_t)m_tabs.GetSize() == count && (count == 0 || m_tabs[0] == tabs[0])) return;
  m_tabs.RemoveAll();
  for (size_t i = 0; i < count; ++i) m_tabs.Add(tabs[i]);
  // A panel of the old market's own gives way to the first of the new (the pane did the same).
  m_nCurrentTab = -1;
  for (INT_PTR i = 0; i < m_tabs.GetSize(); i++)
    if ((int)m_tabs[i] == m_nPanelCommand) m_nCurrentTab = (int)i;
  // The range spans the panels found only in the Hong Kong and futures tables. Going from Hong
  // Kong to the default set, 40014 gives way to 40001, while a panel outside the range, such as
  // 40030, stays recorded even if the new set has no tab for it.
  if (m_nCurrentTab < 0 && m_nPanelCommand >= 40012 && m_nPanelCommand <= 40028) m_nPanelCommand = (int)m_tabs[0];
  if (m_nCurrentTab < 0) m_nCurrentTab = 0;
}

// Turns the view into a single panel for one past day. With a stock given, its code replaces the
// one in the target, so item and stock agree. The caller passes first once, to run the initial
// update that otherwise comes from the framework.
void CViewRight::ShowHistoryTarget(const StockItemInfo& target, int, CStockInfo* stock, BOOL first) {
  // Bits of the panel's objects: a past day (tables take only its answers), embedded.
  constexpr int kHistoryDay = 0x800000, kEmbedded = 0x4000;
  SetMode(2);
  StockItemInfo copy = target;
  if (stock) copy.code = stock->m_code;
  SetItem(&copy);
  // The first update takes the view's default stock: the day's stock is set again after it.
  if (first) {
    OnInitialUpdate();
    SetItem(&copy);
  }
  CCutRMainManager* manager = GetRightManager();
  // The manager may still be absent here; it is then opened with the day's stock, and without one
  // nothing more can be shown.
  if (!manager && stock && OpenRightManager(stock)) manager = GetRightManager();
  if (!manager) return;
  // Another day of the same stock skips this, so the manager does not choose its panel afresh.
  if (stock && (!manager->GetStock() || manager->CompareStock(stock) != 0)) {
    manager->SetStock(stock);
    manager->SelectPanelForStock(stock);
  }
  // One panel only: the strip has nothing to pick.
  m_tabs.RemoveAll();
  // Must follow the initial update, which fills the tab list for the stock and would undo the
  // single entry.
  m_tabs.Add(40000);
  m_nCurrentTab = 0;
  m_nTabHeight = 0;
  ClearStyle(HOSTSTYLE_TAB_SHOWN, 0);
  PlaceTabStrip();
  manager->SetStyleBits(kHistoryDay | kEmbedded);
  CCutBase* bottom = manager->GetBottomPanel();
  if (bottom) bottom->SetStyleBits(kHistoryDay);
  // The tables the pane holds now (those it makes later take the bit from it).
  for (POSITION pos = GetPaneList()->GetHeadPosition(); pos;)
    if (auto* object = static_cast<CQvBase*>(GetPaneList()->GetNext(pos)); object && object != manager)
      object->SetStyleBits(kHistoryDay);
  manager->SetPanelMode(3);
  OnPanelCommand(40000);
  if (bottom) {
    bottom->SetStock(stock);
    bottom->OnStockChange(stock);
  }
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (m_hWnd) Invalidate(FALSE);
}

// A table page, a missing stock or a domestic index leaves the manager's panel as it is.
void CViewRight::SetPanelStock(CStockInfo* stock) {
  if (IsTablePage() || !stock || IsDomesticIndexType(stock->m_code.wMarketType)) return;
  if (CCutRMainManager* manager = GetRightManager()) manager->SelectPanelForStock(stock);
}

// The base class goes first so that GetStock returns the new stock for the tabs and the container.
// A panel asked for in the item is opened last, on the list already rebuilt.
SHORT CViewRight::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  const SHORT result = CViewCutPage::ChangeStock(item, lookUp, notify, extra, forceTrend);
  UpdateTabsForStock(GetStock());
  if (CWnd* pane = FindPane(m_nPanelCommand))
    if (::IsWindow(pane->m_hWnd)) Host<CRightPaneHost>().SetRightPaneStock(pane, GetStock());
  if (item && notify) {
    // The low word of the flags may carry a panel number: 0x19C42 gives 0x9C42, which is 40002.
    // Values outside 40000 to 40041 are no panel request.
    const int kind = (int)(item->flags & 0xFFFF);
    if (kind >= 40000 && kind <= 40041) OnPanelCommand(kind);
  }
  // The strip stays while it has tabs: it is how the user picks the panel.
  if (m_nTabHeight <= 0) ClearStyle(HOSTSTYLE_TAB_SHOWN, 0);
  return result;
}

// Plus and minus refresh the tabs first, so that the step is counted on the list that fits the
// current stock.
int CViewRight::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key != VK_ADD && key != VK_SUBTRACT) return CViewCutPage::OnKeyDown(key, repeat, flags);
  UpdateTabsForStock(GetStock());
  return HandleViewKey(key, repeat, flags);
}

int CViewRight::HandleViewKey(UINT key, UINT repeat, UINT flags) {
  // The parent gets plus and minus as well, before the view steps its own tab.
  if ((key == VK_ADD || key == VK_SUBTRACT) && GetParent()) GetParent()->SendMessage(WM_KEYDOWN, key, 0);
  // F1 to F24 go straight to the base class, whether or not there are tabs.
  if (key >= VK_F1 && key <= VK_F1 + 23) return CViewCutPage::OnKeyDown(key, repeat, flags);
  const int count = (int)m_tabs.GetSize();
  if (count) {
    switch (key) {
      case VK_UP:
      case VK_DOWN: {
        CWnd* pane = FindPane((int)m_tabs[m_nCurrentTab]);
        // An existing container takes the arrow keys, because it covers the area the manager would
        // otherwise scroll.
        if (pane && ::IsWindow(pane->m_hWnd)) return (int)pane->SendMessage(WM_KEYDOWN, key, 0);
        if (CCutRMainManager* manager = GetRightManager()) return manager->OnKeyInput(key, repeat, flags);
        return 0;
      }
      case VK_ADD:
        // Wraps at both ends: with nine tabs, plus on index 8 goes to 0 and minus on 0 goes to 8.
        SelectTab(m_nCurrentTab + 1 >= count ? 0 : m_nCurrentTab + 1);
        OnPanelCommand((int)m_tabs[m_nCurrentTab]);
        return 1;
      case VK_SUBTRACT:
        SelectTab(m_nCurrentTab - 1 < 0 ? count - 1 : m_nCurrentTab - 1);
        OnPanelCommand((int)m_tabs[m_nCurrentTab]);
        return 1;
      default:
        break;
    }
  }
  return CViewCutPage::HandleViewKey(key, repeat, flags);
}

// Inside a page frame the base class does the work. Otherwise the current pane is offered the
// click in logical coordinates, and the view takes the focus only if the pane declines or the hold
// word is set.
void CViewRight::OnLButtonDown(UINT flags, CPoint point) {
  if (GetPageFrame()) {
    CViewCutPage::OnLButtonDown(flags, point);
    return;
  }
  if (InContextHelp()) return;
  CPoint logical = point;
  DPtoLP(&logical);
  CCutBase* page = GetCurrentPane();
  if (page && GetHoldWord() == 0 && page->OnLButtonDown(flags, logical.x, logical.y, nullptr)) return;
  SetFocus();
}

BOOL CViewRight::OnMouseWheel(UINT flags, short delta, CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  CWnd* pane = m_tabs.GetSize() ? FindPane((int)m_tabs[m_nCurrentTab]) : nullptr;
  if (pane && ::IsWindow(pane->m_hWnd)) {
    CRect rect;
    pane->GetWindowRect(&rect);
    // Both the wheel point and the window rectangle are in screen coordinates, so they compare
    // directly. Outside the container the wheel is routed on.
    if (!rect.PtInRect(point)) return RouteMouseWheel(flags | 0xF000, delta, point);
    // One line per notch.
    for (int notches = delta / 120; notches > 0; notches--) pane->SendMessage(WM_KEYDOWN, VK_UP, 0);
    for (int notches = delta / 120; notches < 0; notches++) pane->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    return TRUE;
  }
  // Without a container the manager gets the wheel in client coordinates, and what it leaves is
  // routed on.
  if (CCutRMainManager* manager = GetRightManager())
    if (manager->OnMouseWheel(flags, delta, client.x, client.y)) return TRUE;
  return RouteMouseWheel(flags, delta, point);
}

// The container builds the packet and returns its address as the result of the message. Null means
// no record, no container for that panel or no window.
BYTE* CViewRight::BuildPaneRequests(PaneRequestRecord* record) {
  if (!record) return nullptr;
  CWnd* pane = FindPane((int)record->command);
  if (!pane || !::IsWindow(pane->m_hWnd)) return nullptr;
  return reinterpret_cast<BYTE*>(pane->SendMessage(g_nMsgParent, (WPARAM)record->command, (LPARAM)record));
}

BOOL CViewRight::OnSetCursor(CWnd* window, UINT hit, UINT message) {
  if (hit == HTCLIENT)
    if (CCutRMainManager* manager = GetRightManager()) {
      CPoint point;
      ::GetCursorPos(&point);
      ScreenToClient(&point);
      // The manager may set its own cursor inside the client area; borders and whatever it
      // declines fall to the base class.
      if (manager->OnSetCursor(0, point.x, point.y)) return TRUE;
    }
  return CViewCutPage::OnSetCursor(window, hit, message);
}

// The panel number follows the base class's figures in the archive, and reading must keep that
// order. It is applied only after the figures are loaded, since switching needs the manager among
// them.
void CViewRight::SerializeFigures(CArchive& ar) {
  CViewCutPage::SerializeFigures(ar);
  if (ar.IsStoring()) {
    ar << (int)m_nPanelCommand;
    return;
  }
  int command = 0;
  ar >> command;
  OnPanelCommand(command);
}

// ---- ex-rights lines

CString FormatExRightsLine(const ExRightsItem& item) {
  CString line;
  // The day is a yyyymmdd number: 20240315 gives 24, 3 and 15, written as 24/03/15.
  line.Format("%02d/%02d/%02d", item.nDay / 10000 % 100, item.nDay / 100 % 100, item.nDay % 100);
  const struct {
    float value;
    float factor;
    const char* prefix;
    const char* after;
  } pieces[] = {
      {item.fBonus, 10.0f, " 10送", ""},
      {item.fRights, 10.0f, " 10配", ""},
      {item.fPrice, 1.0f, " 配价", "元"},
      {item.fCash, 10.0f, " 10派", "元"},
  };
  // Zero parts are left out. Shares and cash are held per share and shown per ten: a bonus of 0.3
  // becomes 3.000 before trimming, while the rights price keeps its factor of 1.
  for (const auto& piece : pieces) {
    if (piece.value == 0.0f) continue;
    CString number;
    number.Format("%.3f", (double)piece.value * piece.factor);
    line += piece.prefix + TrimNumberText(number) + piece.after;
  }
  return line;
}

// Replaces whatever the array held. Null entries are skipped, so the returned count is that of the
// lines, not of the records.
int ListExRightsLines(const CodeInfo* code, CStringArray& lines) {
  lines.RemoveAll();
  CExRightsList items;
  GetExRights(code, items);
  for (INT_PTR i = 0; i < items.GetSize(); i++)
    if (const ExRightsItem* item = items[i]) lines.Add(FormatExRightsLine(*item));
  return (int)lines.GetSize();
}
