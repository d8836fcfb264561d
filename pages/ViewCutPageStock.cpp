// A page view's stock: taking a stock entry by the target's page type, multi-figure layouts and
// the automatic switching of pages on a timer.
#include "chartbase/CutRMainManager.h"
#include "chartbase/PublicData.h"
#include "foundation/CodeInfo.h"
#include "market/MarketType.h"
#include "pages/PageFrameLink.h"
#include "pages/PageLayouts.h"
#include "pages/QvSplitterWnd.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewMulti.h"

#include <cstring>
#include "resources/Resource.h"

namespace {

// Setting, stopping and testing the timer share this id. SetTimer with an id already running
// replaces that timer, so repeated starts do not add up.
constexpr UINT_PTR kAutoSwitchTimer = 29803;
constexpr int kOptionSwitchSeconds = 26165;
constexpr int kOptionMultiLayout = 26187;

}  // namespace

// Returns the figure kind, or 0 for a command without a layout. The grid is preset to 3 by 3, so
// rows and columns are filled in either case.
DWORD GetLayoutGrid(int command, LPCSTR option, int* rows, int* columns) {
  *rows = *columns = 3;
  switch (command) {
    case ID_SECTOR_NOTHING:
    case ID_CHOOSE_STOCKS:
      return FIGURES_SPECIAL;
    case ID_MULTI_PERIOD:
      *rows = 2;
      *columns = 4;
      return FIGURES_PERIODS;
    case ID_MULTI_STOCK: {
      // A missing option keeps the 3 by 3 preset, while an empty one counts as "2*2" and a text
      // without a star gives 2 by 3.
      if (!option) return FIGURES_STOCKS;
      const CString text = *option ? CString(option) : CString("2*2");
      const int star = text.Find('*');
      if (star < 0) {
        *rows = 2;
        *columns = 3;
        return FIGURES_STOCKS;
      }
      // Bounded: a layout option is a user's text, and every pane is a window.
      *rows = max(1, min(8, atoi(text.Left(star))));
      *columns = max(1, min(8, atoi(text.Mid(star + 1))));
      // A single pane is no multi layout, so "1*1" becomes 1 by 2. By the bounds above, "3*12"
      // gives 3 by 8 and "0*5" gives 1 by 5.
      if (*rows * *columns <= 1) {
        *rows = 1;
        *columns = 2;
      }
      return FIGURES_STOCKS;
    }
    default:
      return 0;
  }
}

// The current page type decides whether the entry's code is taken and whether category and flags
// change with it. Returns 0 for a table page or a null entry, else 1, even if the code was not
// taken.
int CViewCutPage::SetTargetStock(const void* entry, DWORD flags, INT_PTR, CPtrArray* group) {
  if (IsTablePage() || !entry) return 0;
  CodeInfo code;
  // The code starts 4 bytes into the entry, so the caller must supply at least 4 +
  // sizeof(CodeInfo) readable bytes.
  std::memcpy(&code, static_cast<const BYTE*>(entry) + 4, sizeof(code));
  StockItemInfo target = *GetItem();
  // The two halves of flags act separately: the high word steers the choice below and a nonzero
  // low word asks for a redraw. 0x00010000 gives high 1 and no redraw.
  const int high = (int)(flags >> 16);
  const int type = target.category;
  const BOOL index = IsDomesticIndexType(code.wMarketType);
  BOOL take = FALSE;
  auto toCategory = [&] {
    target.category = GetCategoryOfCode(&code);
    target.flags = 48;
    take = TRUE;
  };
  // These types keep their category and flags; just the code is replaced.
  if (type == 36 || type == 105 || type == 117) {
    take = TRUE;
  } else if (type == 96) {
    // Type 96 stays as it is for a code that is not an index. An index moves to the category of
    // its code, unless high is 1, which leaves the target unchanged.
    if (!index)
      take = TRUE;
    else if (high != 1)
      toCategory();
  } else if ((type >= 16 && type <= 34) || type == 40) {
    // An index is taken whatever high is; another code turns the page into type 96 unless high is
    // 1.
    if (index) {
      toCategory();
    } else if (high != 1) {
      target.category = 96;
      target.flags = 48;
      take = TRUE;
    }
  } else if (type >= 160 && type <= 163) {
    take = high == 0;
  } else if (type > 0) {
    target.category = 96;
    target.flags = 48;
    take = TRUE;
  } else if (type == 0) {
    toCategory();
  } else {
    take = high == 0;
  }
  // When nothing was taken, target is still a copy of the current item, and the steps below run on
  // that same stock again.
  if (take) target.code = code;
  SetItem(&target);
  ChangeStock(&target, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (flags & 0xFFFF) Redraw();
  (void)group;
  return 1;
}

void CViewCutPage::ReloadTarget() {
  StockItemInfo target = *GetItem();
  ChangeStock(&target, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Redraw();
}

// Replaces the view's splitter with a grid of paneClass views. The result is 0 on success too, so
// it cannot be used to detect failure.
int CViewCutPage::ApplyLayoutCommand(CRuntimeClass* paneClass, int command, INT_PTR argument, void* extra) {
  if (!paneClass) return 0;
  // The current view may be one of the panes about to be dropped, so the link lets go of it first.
  if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->SetCurrentView(nullptr);
  BeforeLayoutChange();
  DropSplitter();
  int rows = 3, columns = 3;
  CPublicData* settings = GetPublicData();
  COptionItem* option = settings ? settings->GetOptionItem(kOptionMultiLayout) : nullptr;
  const DWORD kind = GetLayoutGrid(command, option ? (LPCSTR)option->text : nullptr, &rows, &columns);
  if (!kind) return 0;
  // The view that is laid out keeps the kind word too (a multi page's mode).
  SetFigureKindWord(kind);
  m_pSplitter = new CQvSplitterWnd;
  if (!m_pSplitter->CreateStatic(this, rows, columns, 0x50000000, 0xE900)) {
    DropSplitter();
    return 0;
  }
  m_pSplitter->SetSplitMode(SPLITMODE_HISTORY, nullptr, 0xFFFFFF);
  CCreateContext context;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++) {
      // A pane that cannot be created is skipped and the rest of the grid is still filled.
      if (!m_pSplitter->CreateView(row, column, paneClass, CSize(0, 0), &context)) continue;
      if (CViewCutPage* pane = DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(row, column))) {
        // The kind word must be in place before the initial update reads it. MFC's CreateView
        // sends that update itself just when it gets no context, hence the direct call.
        pane->SetFigureKindWord(kind);
        pane->OnInitialUpdate();
      }
    }
  CRect content;
  GetPageRect(&content);
  // Integer division leaves a remainder: 700 pixels over 3 columns gives 233 each and 1 over.
  // These sizes are stored here and applied by RecalcLayout.
  for (int row = 0; row < rows; row++) m_pSplitter->SetRowInfo(row, content.Height() / rows, 0);
  for (int column = 0; column < columns; column++) m_pSplitter->SetColumnInfo(column, content.Width() / columns, 0);
  m_pSplitter->MoveWindow(&content);
  m_pSplitter->RecalcLayout();
  AfterLayoutChange(command, argument, command, extra);
  return 0;
}

// Without a current pane neither the flag nor the timer changes. Any value other than 1 stops the
// timer.
int CViewCutPage::SetAutoSwitchTimer(BYTE on) {
  if (!GetCurrentPane()) return 0;
  m_bAutoSwitch = on;
  if (on != 1) return KillTimer(kAutoSwitchTimer);
  CPublicData* settings = GetPublicData();
  COptionItem* option = settings ? settings->GetOptionItem(kOptionSwitchSeconds) : nullptr;
  // The text is in seconds and may have a fraction: "2.5" sets 2500 ms. The upper limit of 86400
  // gives 86,400,000 ms, which fits a UINT.
  const double seconds = option ? atof(option->text) : 0.0;
  // A silly option text (negative, huge, not a number) falls back to one second.
  if (option && seconds >= 0.001 && seconds <= 86400.0) return (int)SetTimer(kAutoSwitchTimer, (UINT)(seconds * 1000), nullptr);
  // The option itself is overwritten, so later reads find the interval that is really in use.
  if (option) option->text = "1";
  return (int)SetTimer(kAutoSwitchTimer, 1000, nullptr);
}

void CViewCutPage::OnTimer(UINT_PTR id) {
  if (id != kAutoSwitchTimer) {
    Default();
    return;
  }
  // The timer is stopped during the page switch and started again afterwards, so a slow switch is
  // not overtaken by the next tick. The restart reads the option again, so a changed interval
  // applies from then on.
  if (GetCurrentPane()) {
    m_bAutoSwitch = 0;
    KillTimer(kAutoSwitchTimer);
  }
  HandleViewKey(VK_NEXT, 1, 0);
  SetAutoSwitchTimer(1);
}

int CViewCutPage::OpenMultiFigurePage(INT_PTR argument) {
  CFrameWnd* frame = OpenTemplatePageFrame(29856, 0, 0, nullptr);
  CPageFrameLink* link = GetPageFrameLink(frame);
  CViewCutPage* view = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
  if (!view) return 0;
  // The grid is laid out in the page's root view, not in whichever view the link returned.
  view = view->GetPageRootView();
  CFrameWnd* active = ::GetActivePageFrameWnd();
  if (!active) return 0;
  if (active != frame) {
    // The opened page becomes the active one first; one that will not is left alone.
    link->ActivatePage(-1);
    if (::GetActivePageFrameWnd() != frame) return 0;
  }
  view->ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), ID_MULTI_STOCK, argument, nullptr);
  return 1;
}

namespace {
const char kDefaultStepSector[] = "黄金（综合）";
}  // namespace

CStockInfo* CViewCutPage::StepStock(CStockInfo* stock, BYTE forward) {
  if (!m_pStockList) m_pStockList = new CPtrArray;
  if (m_pStockList->GetSize() == 0) {
    // A page without a group of its own steps through the gold sector, from its fourth stock on.
    if (CPublicData* settings = GetPublicData())
      settings->LoadBlockFile(m_pStockList, kDefaultStepSector, FALSE, nullptr, nullptr, nullptr);
    // The step below is still applied to this position: with ten stocks loaded, forward returns
    // index 4 and back returns index 2.
    if (m_pStockList->GetSize() > 0) m_nStockPos = 3;
  }
  // -1 stands before the first stock: forward gives index 0 and back gives the last one.
  if (m_nStockPos < -1) m_nStockPos = -1;
  const int count = (int)m_pStockList->GetSize();
  if (count > 0) {
    // The list may be shorter than the stored position, so that is clamped first. Steps then wrap:
    // with 5 stocks, forward from 4 gives 0 and back from 0 gives 4.
    int position = m_nStockPos >= count ? count - 1 : m_nStockPos;
    if (forward)
      position = position + 1 >= count ? 0 : position + 1;
    else
      position = position - 1 < 0 ? count - 1 : position - 1;
    m_nStockPos = (SHORT)position;
    return static_cast<CStockInfo*>(m_pStockList->GetAt(position));
  }
  // Without a group the next stock is the code table's.
  return CQvViewObj::StepStock(stock, forward);
}

namespace {

// The panel manager and the panel it shows take the stock.
void GivePanelStock(CCutRMainManager* manager, CStockInfo* stock) {
  // The panel has its new stock set before OnStockChange is called, so the handler already finds
  // it there.
  manager->SetStock(stock);
  if (CCutBase* panel = manager->GetCurrentPanel()) {
    panel->SetStock(stock);
    panel->OnStockChange(stock);
  }
}

}  // namespace

// Makes view the frame's current one, then brings the right panel to the given kind and stock.
// Returns 1 if the stock was handed over or the panel already showed this kind on a stock page,
// else 0.
int CViewCutPage::SyncPeerPanel(int kind, CStockInfo* entry, int flag, CViewCutPage* view) {
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  if (link && view) {
    CView* old = link->GetCurrentView();
    link->SetCurrentView(view);
    auto* oldView = dynamic_cast<CQvBaseView*>(old);
    // Both windows must exist before the activation calls; the old view is deactivated before the
    // new one is activated.
    if (oldView && oldView != view && ::IsWindow(oldView->m_hWnd) && ::IsWindow(view->m_hWnd)) {
      oldView->OnActivateView(FALSE, view, oldView);
      view->OnActivateView(TRUE, view, oldView);
    }
  }
  if (!m_pPeerView) return 0;
  CViewCutPage* main = GetMainView();
  CCutRMainManager* manager = main ? main->GetRightManager() : nullptr;
  const int stockPage = HasStockPage();
  if (!manager) {
    if (!main) return 0;
    // The panel view starts over on the entry's stock.
    main->OnInitialUpdate();
    if (link) link->NotifyPageBar(kind, entry);
    if (entry) main->SetStock(entry);
    main->RecalcLayout(CRect(0, 0, 0, 0), -1);
    if (CCutBase* page = GetCurrentPane(); link && page && (IsSelectedFigure(page, 0) || IsSelectedFigure(page, 1)))
      link->NotifyPageBar(kind, entry);
    NotifyRightColumn(stockPage, 1, kind);
    // Asked for again because the initial update above may have created the manager.
    manager = main->GetRightManager();
    if (!manager) return 0;
    if (entry && (!manager->GetStock() || manager->CompareStock(entry) != 0)) GivePanelStock(manager, entry);
    // Kinds 4 and 5 are passed on as mode -1.
    manager->SetPanelMode(kind == 4 || kind == 5 ? -1 : kind);
    return 0;
  }
  CStockInfo* stock = entry ? entry : GetStock();
  // Another market category always lines the panel up again.
  const WORD market = stock ? stock->m_code.wMarketType : 0;
  int same;
  // The top four bits are compared: 0x1101 and 0x1206 match, 0x2101 does not. A mismatch clears
  // same, so the mode is set again even if the kind is unchanged; a market of 0 skips this test.
  if (market && (market & 0xF000) != (m_wPanelMarket & 0xF000)) {
    m_wPanelMarket = market;
    same = 0;
  } else {
    same = kind == manager->GetPanelMode();
  }
  if (link) link->NotifyPageBar(kind, entry);
  if (!same && stockPage) manager->SetPanelMode(kind);
  NotifyRightColumn(stockPage, 1, kind);
  // A nonzero flag holds the stock back, and a stock the manager already has is not sent again.
  if (!flag && stockPage && stock && (!manager->GetStock() || manager->CompareStock(stock) != 0)) {
    GivePanelStock(manager, stock);
    return 1;
  }
  return same && stockPage ? 1 : 0;
}
