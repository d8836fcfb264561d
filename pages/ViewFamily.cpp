/*
 * Fills in the small differences between the page views of this family, most of them by running
 * the base page view's step and then adding one of their own. A stock change goes to the base
 * class first and only then reaches the information bar, the bottom tabs or the saved stock group,
 * because those read the state the base has just set. The block page gathers request packets from
 * its page's views, sends them as one batch and frees them. A static object near the end enters
 * the view classes in MFC's class list, so that they can be created by name.
 */
#include "pages/ViewFamily.h"

#include "chartbase/IntradayDayPane.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/QvDrawObj.h"

#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "globals/Messages.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/QvChildFrame.h"
#include "pages/FLHomeView.h"
#include "pages/PageFrameLink.h"
#include "pages/SuperTitle.h"
#include "pages/ViewInfo.h"
#include "pages/ViewMenuPage.h"
#include "pages/ViewMulti.h"
#include "pages/ViewRight.h"

namespace {
constexpr WORD kInfoTabBarId = 4097;  // the page's information tab bar
}  // namespace

IMPLEMENT_DYNAMIC(CViewHundred, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewCompare, CViewQuote)
IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)
IMPLEMENT_DYNAMIC(CViewTitled, CViewHundred)
IMPLEMENT_DYNCREATE(CViewDetail, CViewTitled)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewTitled)
IMPLEMENT_DYNCREATE(CViewSearch, CViewHundred)
IMPLEMENT_DYNCREATE(CViewSpecial, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewVOVSmall, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewBlockPage, CViewCutPage)
IMPLEMENT_DYNCREATE(CXHSSmallPane, CWnd)

BEGIN_MESSAGE_MAP(CViewSpecial, CViewCutPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CViewTitled, CViewHundred)
  ON_WM_CREATE()
  ON_MESSAGE(WM_USER + 10, OnTitleCommand)
END_MESSAGE_MAP()

LRESULT CViewTitled::OnTitleCommand(WPARAM id, LPARAM extra) {
  // The title bar's buttons act on the table below it (its grid takes them).
  CWnd* table = GetTableWnd();
  return table && ::IsWindow(table->m_hWnd) ? table->SendMessage(WM_USER + 10, id, extra) : 0;
}

// The scroll size is set after the base step, so that 100 x 100 is the size that stays.
void CViewHundred::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, CSize(100, 100));
}

// The base class changes the stock first, so GetStock() below already gives the new one to the
// information bar. A hidden bar is not told.
SHORT CViewQuote::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  const SHORT result = CViewCutPage::ChangeStock(item, lookUp, notify, extra, forceTrend);
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame());
  CControlBar* bar = frame ? frame->GetPageBar(kInfoTabBarId) : nullptr;
  if (bar && ::IsWindow(bar->m_hWnd) && bar->IsWindowVisible())
    if (auto* link = dynamic_cast<CInfoTabBarLink*>(bar)) link->FollowStock(GetStock());
  UpdateBottomTabs();
  return result;
}

// The caller's lookUp and notify are not used: the quote view is called with 1 for both. The item
// itself is changed too, its category becoming 36 for a domestic index and 105 for anything else.
SHORT CViewCompare::ChangeStock(StockItemInfo* item, int, int, INT_PTR extra, int forceTrend) {
  if (!item) return 0;
  item->category = IsDomesticIndexType(item->code.wMarketType) ? 36 : 105;
  // A K-line page drops the view's stock group: the compared stocks page on through the group the
  // page had before the change.
  CPtrArray group;
  // Only the pointers are copied; the entries they point to are still shared with the page's own
  // list.
  if (CPtrArray* list = GetStockList()) group.Copy(*list);
  const SHORT result = CViewQuote::ChangeStock(item, 1, 1, extra, forceTrend);
  if (CCutBase* box = GetCurrentPane()) box->SetDisplayName("[图形分析]");
  RelayoutPage(CRect(0, 0, 0, 0), 0);
  // The saved group goes back only when it held something, so a page without a group does not get
  // an empty one.
  if (group.GetSize() > 0) SetStockList(item, &group, -1);
  if (CMainDataObject* data = GetDataObject()) data->RefreshView(this, 0);
  return result;
}

// Off the table page the state is a single space, not an empty string.
CString CViewReport::GetTableState() { return IsTablePage() ? CViewCutPage::GetTableState() : CString(" "); }

CViewTitled::~CViewTitled() { delete m_pTitle; }

// The title bar takes this view as its parent, so it is made after the view's own creation has
// succeeded. When that fails, m_pTitle stays null, which the destructor and GetOwnedItem both
// accept.
int CViewTitled::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  m_pTitle = new CSuperTitle(this, GetTitleTemplate(), TITLE_DOCKED_LEFT);
  return 0;
}

CWnd* CViewTitled::GetOwnedItem() { return m_pTitle && ::IsWindow(m_pTitle->m_hWnd) ? m_pTitle : nullptr; }

UINT CViewDetail::GetTitleTemplate() const { return IDD_SUPERTITLE; }
UINT CViewReportAnalysis::GetTitleTemplate() const { return IDD_SUPERTITLE_REPORT; }

// The part of the string resource before its first line break is the state: "A\nB" gives "A". A
// negative id, which is the default, or a missing string gives an empty text.
CString CViewSpecial::GetTableState() {
  CString text;
  if (m_nTitleId < 0 || !text.LoadString((UINT)m_nTitleId)) return "";
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Left(newline) : text;
}

void CViewSpecial::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  LayoutHosted(CRect(0, 0, 0, 0));
}

// An empty rectangle stands for the whole client area. For a client of 100 x 50 the window goes to
// (-4, -4) with a size of 106 x 56, so it reaches 4 pixels out at the left and top and 2 at the
// right and bottom.
void CViewSpecial::LayoutHosted(CRect rect) {
  if (!m_pHosted || !::IsWindow(m_pHosted->m_hWnd)) return;
  if (rect.IsRectEmpty()) GetClientRect(&rect);
  // The hosted window's border lies outside the view.
  m_pHosted->MoveWindow(-4, -4, rect.Width() + 6, rect.Height() + 6);
}

LRESULT CViewSpecial::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (wParam != g_nMsgTevCommData || !lParam) return CViewCutPage::OnCommData(wParam, lParam);
  // A forwarded message: the message at offset 6, its wParam at 10 and lParam at 14.
  const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
  UINT message = 0;
  WPARAM forwardedW = 0;
  LPARAM forwardedL = 0;
  // The fields lie at offsets that are not multiples of four, so they are copied out instead of
  // being read through a pointer.
  memcpy(&message, record + 6, 4);
  DWORD w = 0, l = 0;
  memcpy(&w, record + 10, 4);
  memcpy(&l, record + 14, 4);
  // wParam is widened without its sign and lParam with it: a stored 0xFFFFFFFF becomes -1 as
  // lParam in a 64-bit build too.
  forwardedW = w;
  forwardedL = (LPARAM)(LONG)l;
  if (message == WM_KEYDOWN && forwardedW == VK_ESCAPE) {
    SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    return 1;
  }
  if (message == WM_CHAR) {
    SendMessage(WM_CHAR, forwardedW, forwardedL);
    return 1;
  }
  if (message == g_nMsgZiXunDataRequest)
    if (CWnd* main = AfxGetMainWnd()) return main->SendMessage(message, forwardedW, forwardedL);
  return 0;
}

// The result is the number of views on the page in every mode, not the number of packets. With
// send 0 the packets are built and freed without going out.
int CViewBlockPage::LinkUnitsToStock(int mode, const CStockInfo*, int send) {
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  CPtrArray* views = link ? link->GetPageViews() : nullptr;
  const int count = views ? (int)views->GetSize() : 0;
  if (mode != 13 && mode != 34 && mode != 41) return count;
  const int serial = NextRequestSerial(1);
  CPtrArray packets;
  CShortArray lengths;
  auto collect = [&](CViewCutPage* view) {
    SHORT length = 0;
    // A view may add packets of its own to both arrays and also return one. Packets and lengths
    // must stay in step, since an entry's length is found by its position.
    if (BYTE* packet = view->BuildRequests(nullptr, serial, &length, &packets, &lengths)) {
      packets.Add(packet);
      lengths.Add(length);
    }
  };
  if (mode != 41)
    for (int i = 0; i < count; i++)
      if (CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(views->GetAt(i))))
        if (view != this) collect(view);
  if (mode != 13) collect(this);
  if (send && packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, nullptr, 513, this);
  for (INT_PTR i = 0; i < packets.GetSize(); i++) delete[] static_cast<BYTE*>(packets[i]);
  return count;
}

// A linked peer comes before the frame's own main view; without either the result is null.
CViewCutPage* CViewCutPage::GetMainView() {
  if (m_pPeerView) return m_pPeerView;
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  return link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
}

namespace {

// Page files and other folders find these views by class name.
const struct FamilyClassNames {
  // IMPLEMENT_DYNCREATE alone does not enter a class in the list that CRuntimeClass::FromName
  // searches. A new view that must be found by name has to be added here.
  FamilyClassNames() {
    for (CRuntimeClass* viewClass :
         {RUNTIME_CLASS(CViewQuote), RUNTIME_CLASS(CViewCompare), RUNTIME_CLASS(CViewReport), RUNTIME_CLASS(CViewDetail),
          RUNTIME_CLASS(CViewReportAnalysis), RUNTIME_CLASS(CViewSearch),
          RUNTIME_CLASS(CViewSpecial), RUNTIME_CLASS(CViewVOVSmall), RUNTIME_CLASS(CViewBlockPage),
          RUNTIME_CLASS(CViewMulti), RUNTIME_CLASS(CViewRight), RUNTIME_CLASS(CViewInfo), RUNTIME_CLASS(CViewMenuPage),
          RUNTIME_CLASS(CFLHomeView)})
      AfxClassInit(viewClass);
  }
} g_familyClassNames;

}  // namespace

void CViewQuote::ShowHistoryTarget(const StockItemInfo& target, int date, CStockInfo* stock, BOOL) {
  // The current pane is read after this call, because the change of page may put another pane in
  // place. A date of 0 or less leaves the pane's day alone.
  ShowHistoryDay(target, stock);
  if (auto* day = dynamic_cast<CIntradayDayPane*>(GetCurrentPane()); day && date > 0) day->SetHistoryDay(date);
}
