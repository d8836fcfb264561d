// The bottom tab strips of the technical and intraday pages: one strip per kind of target, made on
// first use and filled again when the stock's market class changes, shown beneath the charts.
#include "chartbase/CommonIndicators.h"
#include "globals/Messages.h"
#include "pages/PageMenus.h"
#include "pages/TabList.h"
#include "pages/TitleStrip.h"
#include "pages/ViewFamily.h"

// The strips report through a registered message, so the route holds for a strip of any kind;
// OnBottomTabNotify sorts out which one spoke.
BEGIN_MESSAGE_MAP(CViewQuote, CViewCutPage)
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnBottomTabNotify)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kBottomTabStyle = 0x88000;
// Used when a strip reports no height of its own, so it never shrinks to an invisible line.
constexpr int kFallbackTabHeight = 20;

// The kinds that get a strip. FillBottomTab names 36, 96, 105, 113 and 115; 114 and 116 reach its
// default branch, so a kind added here alone gets the stock menu.
bool HasBottomTab(int kind) { return kind == 36 || kind == 96 || kind == 105 || (kind >= 113 && kind <= 116); }

CTabList* ListOf(void* value) { return static_cast<CTabList*>(value); }

}  // namespace

// The map owns its lists. m_pTabWindow merely points at the window of one of them, so it is
// cleared and not deleted.
CViewQuote::~CViewQuote() {
  for (POSITION pos = m_bottomTabs.GetStartPosition(); pos;) {
    WORD kind = 0;
    void* list = nullptr;
    m_bottomTabs.GetNextAssoc(pos, kind, list);
    delete ListOf(list);
  }
  m_bottomTabs.RemoveAll();
  m_pTabWindow = nullptr;
}

// Null without a target, and also until UpdateBottomTabs has made the strip for the target's kind;
// callers must test for it.
CTabList* CViewQuote::GetBottomTab() {
  void* list = nullptr;
  const StockItemInfo* item = GetItem();
  return item && m_bottomTabs.Lookup((WORD)item->category, list) ? ListOf(list) : nullptr;
}

// Items and strip tabs are emptied together, since a click is resolved by index and the two must
// stay in step.
void CViewQuote::FillBottomTab(int kind, CTabList* list) {
  list->items.clear();
  list->strip->DeleteAllItems();
  switch (kind) {
    case 36:
    case 105: {
      CWinApp* app = AfxGetApp();
      const CString names = app ? app->GetProfileString("日线分析", "底部技术指标列表", "") : CString();
      // The user's saved list wins; only when it yields no tab do all formulas with a name fill
      // the strip.
      if (FillTabFromNames(names, list) > 0) break;
      CStringArray common;
      for (int i = 0; i < GetFormulaMapCount(); ++i)
        if (const CString name = GetFormulaNameAt(i); !name.IsEmpty()) common.Add(name);
      FillTabFromFormulas(common, list);
      break;
    }
    case 96:
    case 113:
    case 115: FillTabFromMenu(IDR_TREND_TAB_MENU, list); break;
    default: FillTabFromMenu(IDR_STOCK_TAB_MENU, list); break;
  }
}

// Returns 1 when a strip serves the target's kind, even one that got no tabs, and 0 otherwise.
int CViewQuote::UpdateBottomTabs() {
  const StockItemInfo* item = GetItem();
  const int kind = item ? item->category : 0;
  CTabList* shown = nullptr;
  if (HasBottomTab(kind) && m_hWnd) {
    void* value = nullptr;
    if (!m_bottomTabs.Lookup((WORD)kind, value)) {
      auto* list = new CTabList;
      list->strip = CreateTitleStrip(kBottomTabStyle, CRect(0, 0, 80, 100), this);
      if (!list->strip) {
        delete list;
        return 0;
      }
      m_bottomTabs.SetAt((WORD)kind, list);
      value = list;
    }
    shown = ListOf(value);
    CStockInfo* stock = GetStock();
    // The top four bits are the class: types 0x1100 and 0x1200 both give 0x1000, so moving between
    // them keeps the tabs as they are.
    const WORD marketClass = stock ? (WORD)(stock->m_code.wMarketType & 0xF000) : 0;
    if (shown->items.empty() || shown->marketClass != marketClass) {
      shown->marketClass = marketClass;
      FillBottomTab(kind, shown);
    }
    shown->strip->SetCurSel(-1, FALSE);
  }
  // One strip shows at a time: the others are put away.
  for (POSITION pos = m_bottomTabs.GetStartPosition(); pos;) {
    WORD other = 0;
    void* value = nullptr;
    m_bottomTabs.GetNextAssoc(pos, other, value);
    if (ListOf(value) != shown && ListOf(value)->strip) ListOf(value)->strip->GetWnd()->ShowWindow(SW_HIDE);
  }
  // Window and style bit are settled before PlaceBottomTab, which reads the bit to decide between
  // showing and hiding.
  m_pTabWindow = shown ? shown->strip->GetWnd() : nullptr;
  if (shown && !shown->items.empty())
    m_nStyle |= HOSTSTYLE_TAB_SHOWN;
  else
    m_nStyle &= ~HOSTSTYLE_TAB_SHOWN;
  PlaceBottomTab();
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Invalidate(FALSE);
  return shown ? 1 : 0;
}

void CViewQuote::PlaceBottomTab() {
  CTabList* list = GetBottomTab();
  CWnd* strip = list && list->strip ? list->strip->GetWnd() : nullptr;
  if (!strip || !::IsWindow(strip->m_hWnd)) return;
  if (!(m_nStyle & HOSTSTYLE_TAB_SHOWN)) {
    strip->ShowWindow(SW_HIDE);
    return;
  }
  CRect client;
  GetClientRect(&client);
  int height = list->strip->GetNeededSize().cy;
  if (height <= 0) height = kFallbackTabHeight;
  // The strip hangs from the bottom edge: with a client bottom of 600 and a height of 20 it starts
  // at 580.
  strip->MoveWindow(client.left, client.bottom - height, client.Width(), height, TRUE);
  strip->ShowWindow(SW_SHOWNA);
  strip->EnableWindow(TRUE);
}

void CViewQuote::OnSize(UINT type, int cx, int cy) {
  PlaceBottomTab();
  CViewCutPage::OnSize(type, cx, cy);
}

LRESULT CViewQuote::OnBottomTabNotify(WPARAM wParam, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const TitleStripNotice*>(lParam);
  CTabList* list = GetBottomTab();
  // A notice counts only when it comes from the strip of the current target; one from another
  // kind's strip would index the wrong list.
  if (!notice || !list || !list->strip || notice->strip != list->strip->GetWnd()) return 0;
  return OnTabItemClicked((int)wParam, notice->code, list);
}
