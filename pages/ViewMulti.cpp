// The multi page: pane set-up by mode, stock paging through the panes, the ranking requests and the
// split of their answer, and the page-file record of the mode.
#include "pages/ViewMulti.h"

#include "chartbase/IntradayDayPane.h"
#include "chartbase/MinuteFigure.h"

#include <cstring>

#include "chartbase/QvDrawObj.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "globals/Messages.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/QvSplitterWnd.h"
#include "resources/Resource.h"

namespace {

// Wait between an accepted ranking answer and the follow-up request; ApplyRankingAnswer starts the
// timer and OnTimer stops it.
constexpr UINT kRankingRefreshMs = 5000;
constexpr int kMultiTitleFont = 2002;    // "菜单标题字体"
constexpr int kMultiTitleColour = 3;     // "菜单标题文本"
// Two separate sets of bits: these go into the first argument of AddSwitches and RemoveSwitches,
// the "Word" constants into the second. kAdjusted and kBackwardWord are both 0x40000 and must not
// be mixed up.
constexpr DWORD kAdjusted = 0x40000, kBackward = 0x80000;
constexpr DWORD kForwardWord = 0x20000, kBackwardWord = 0x40000;

// Assembles a little-endian word byte by byte, so the position in the packet needs no alignment:
// 0x34 0x12 reads as 0x1234. Callers cast to SHORT where the field is signed.
WORD ReadMultiWord(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

}  // namespace

IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewMulti, CViewCutPage)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgParent, OnParentMessage)
END_MESSAGE_MAP()

CViewMulti::CViewMulti() { InitRankingTable(m_ranking); }

CViewMulti::~CViewMulti() = default;

// ---- page file

CWnd* CViewMulti::LoadFigurePage(CArchive& ar, int) {
  // A multi page lays itself out from its mode; the stored class name is read and not applied.
  CString name;
  // The name has to be consumed even though it is dropped, or whatever is read next from the
  // archive would start at the wrong place.
  ar >> name;
  return nullptr;
}

// The record is the base page, the mode as a DWORD and, for MULTI_STOCKS alone, the saved stock.
// Loading must read in this order; the layout is rebuilt once the record is complete.
void CViewMulti::Serialize(CArchive& ar) {
  CViewCutPage::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (DWORD)m_nMode;
    if (m_nMode == MULTI_STOCKS) m_savedStock.Serialize(ar);
    return;
  }
  DWORD mode = 0;
  ar >> mode;
  m_nMode = (int)mode;
  if (m_nMode == MULTI_STOCKS) m_savedStock.Serialize(ar);
  // Laid out again from the page target by the mode.
  StockItemInfo target = *GetItem();
  // Compares the whole mode, unlike the bit tests elsewhere; modes without a case are restored but
  // not laid out here.
  switch (m_nMode) {
    case MULTI_RANKING:
      // If no grid class is available the ranking page stays without its layout.
      if (CRuntimeClass* grid = RankingGridClass())
        ApplyLayoutCommand(grid, ID_CHOOSE_STOCKS, (INT_PTR)&target, nullptr);
      break;
    case MULTI_STOCKS: {
      if (CString(m_savedStock.m_code.szCode, 6) == "000000") break;
      // The saved stock comes first again.
      target.code = m_savedStock.m_code;
      // The code travels in the target: AfterLayoutChange looks for it among the page's stocks and
      // starts the panes at its index.
      ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), ID_MULTI_STOCK, (INT_PTR)&target, nullptr);
      break;
    }
    case MULTI_PERIODS:
      ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), ID_MULTI_PERIOD, (INT_PTR)&target, nullptr);
      break;
    default:
      break;
  }
}

// ---- names

CString CViewMulti::GetTableState() {
  // Tests bits in this order, so the first match names the page; a mode with none of them gets the
  // general name at the end.
  if (m_nMode & MULTI_RANKING) {
    if (m_wRankingMarket == 0x1141) return "A股综合排名";
    StockItemInfo item{};
    item.code.wMarketType = m_wRankingMarket;
    CPublicData* settings = GetPublicData();
    // Without settings the block name is empty and the suffix stands alone.
    return (settings ? settings->GetCategoryBlockName(&item) : CString()) + "综合排名";
  }
  if (m_nMode & MULTI_STOCKS) return "多股票组合";
  if (m_nMode & MULTI_DAYS) return "多分时组合";
  if (m_nMode & MULTI_PERIODS) return "多周期组合";
  return "多图组合";
}

// ---- set-up

void CViewMulti::SetItems(const CodeInfo* codes, int count) {
  m_items.RemoveAll();
  for (int i = 0; i < count; i++) m_items.Add(codes[i]);
}

// Copies the page's own item and swaps the code, so panes inherit its category and flags. That is
// why AfterLayoutChange calls SetItem before ShowItemsFrom.
StockItemInfo CViewMulti::PaneTarget(const CodeInfo& code) const {
  StockItemInfo target = m_item;
  target.code = code;
  return target;
}

void CViewMulti::BeforeLayoutChange() {
  // Ranking and MULTI_SAME pages just stop the refresh timer and keep their pane list; the other
  // modes forget the panes and start again at the first stock. The pane windows are not deleted
  // here, as m_panes merely points to them.
  if ((m_nMode & (MULTI_RANKING | MULTI_SAME)) != 0) {
    if (m_nRefreshTimer) KillTimer(m_nRefreshTimer);
    m_nRefreshTimer = 0;
    return;
  }
  m_panes.RemoveAll();
  m_nFirstItem = 0;
}

void CViewMulti::DivideEvenly() {
  if (!m_pSplitter || !::IsWindow(m_pSplitter->m_hWnd)) return;
  CRect area;
  GetPageRect(&area);
  // Leaves room for the title strip, whose height DrawTop measures when it paints.
  if (m_nMode & MULTI_DAYS) area.top += m_nTitleHeight;
  // At least one row and one column, so the divisions below cannot divide by zero.
  const int rows = max(1, m_pSplitter->GetRowCount()), columns = max(1, m_pSplitter->GetColumnCount());
  // These calls merely record the wanted sizes; RecalcLayout applies them after the splitter has
  // been moved to its area.
  for (int r = 0; r < rows; r++) m_pSplitter->SetRowInfo(r, area.Height() / rows, 0);
  for (int c = 0; c < columns; c++) m_pSplitter->SetColumnInfo(c, area.Width() / columns, 0);
  m_pSplitter->MoveWindow(&area);
  m_pSplitter->RecalcLayout();
}

// Gives pane k the stock at (start + k) modulo the count. With 5 stocks, start 4 and 3 panes, the
// panes show items 4, 0 and 1; with fewer stocks than panes, stocks repeat. If "only" is given,
// all panes show that code and the list is not used.
void CViewMulti::ShowItemsFrom(int start, const CodeInfo* only) {
  const int m = (int)m_items.GetSize();
  for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
    CViewCutPage* pane = static_cast<CViewCutPage*>(m_panes[k]);
    // Guards the modulo below against an empty list.
    if (!only && m <= 0) break;
    StockItemInfo target = PaneTarget(only ? *only : m_items[(int)((start + k) % m)]);
    ShowOnPane(pane, target, 1);
  }
}

// A pane's new chart page takes the pane's area at once: the splitter has sized the pane before,
// so no size change would lay it out, and a page without an area paints nothing.
void CViewMulti::ShowOnPane(CViewCutPage* pane, StockItemInfo& target, int notify) {
  pane->SetItem(&target);
  pane->ChangeStock(&target, 1, notify, 0, 0);
  pane->RecalcLayout(CRect(0, 0, 0, 0), -1);
  pane->Invalidate(FALSE);
}

// The argument carries the address of a StockItemInfo and extra an optional array of CStockInfo
// pointers. Each mode binds its panes and fixes the page's item; the shared tail then sizes the
// splitter, lays the page out and sends the requests. That order matters, since the requests are
// collected from the panes bound here.
void CViewMulti::AfterLayoutChange(int, INT_PTR argument, int, void* extra) {
  const StockItemInfo* given = reinterpret_cast<const StockItemInfo*>(argument);
  if (!given || !m_pSplitter) return;
  // Works on a copy: the modes rewrite category and flags, while the given code is still needed
  // for the comparison further down.
  StockItemInfo target = *given;
  SetItem(&target);
  const int rows = m_pSplitter->GetRowCount(), columns = m_pSplitter->GetColumnCount();
  CPageFrameLink* link = GetPageFrameLink(GetActivePageFrameWnd());
  CPtrArray* group = static_cast<CPtrArray*>(extra);
  BOOL setUp = TRUE;
  m_panes.RemoveAll();
  // Collects panes row by row. Cells that hold no CViewCutPage are left out, so an index in
  // m_panes need not equal the cell number.
  auto collectPanes = [&] {
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++)
        if (CViewCutPage* pane = DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(r, c))) m_panes.Add(pane);
  };
  auto makeFirstCurrent = [&] {
    if (link && m_panes.GetSize()) link->SetCurrentView(static_cast<CView*>(m_panes[0]));
  };
  // The stocks of the page: the given group, else the code list of the target.
  auto fillItems = [&]() -> BOOL {
    m_items.RemoveAll();
    m_nFirstItem = 0;
    CPtrArray* source = group;
    // An absent or empty group makes the page build its own list from the target. Null entries are
    // skipped, and FALSE means no stock was found.
    if (!source || source->GetSize() == 0) {
      SetStockList(&target, nullptr, -1);
      source = GetStockList();
    }
    for (INT_PTR i = 0; source && i < source->GetSize(); i++)
      if (const CStockInfo* stock = static_cast<const CStockInfo*>(source->GetAt(i))) m_items.Add(stock->m_code);
    return m_items.GetSize() > 0;
  };
  if (m_nMode & MULTI_RANKING) {
    m_wRankingMarket = target.code.wMarketType;
    m_items.RemoveAll();
    // State 1 means waiting for an answer; ApplyRankingAnswer changes it to 2.
    m_byRankingState = 1;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++) {
        CWnd* pane = m_pSplitter->GetPane(r, c);
        // Cells are numbered row by row: with 2 columns, row 1 column 1 is list 3. Cells beyond
        // the ranking table get no entry.
        const int index = r * columns + c;
        if (index >= RANKING_LISTS) continue;
        if (CRankingSink* sink = dynamic_cast<CRankingSink*>(pane)) {
          // Links both ways: the sink learns its table entry, and the entry remembers the window
          // that builds its request and takes its answer. OnDestroy clears the second link.
          sink->SetRanking(&m_ranking[index]);
          m_ranking[index].grid = pane;
        }
      }
    if (link)
      if (CView* first = DYNAMIC_DOWNCAST(CView, m_pSplitter->GetPane(0, 0))) link->SetCurrentView(first);
  } else if (m_nMode & MULTI_SAME) {
    m_items.RemoveAll();
    // The category changes after the first SetItem, so the item is stored again before the panes
    // receive it.
    target.category = 132;
    SetItem(&target);
    collectPanes();
    for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
      ShowOnPane(static_cast<CViewCutPage*>(m_panes[k]), target, 0);
    }
    makeFirstCurrent();
  } else if (m_nMode & (MULTI_STOCKS | MULTI_PERIODS | MULTI_DAYS)) {
    // Stops when there is nothing to show; the code below indexes m_items without a further check.
    if (!fillItems()) return;
    collectPanes();
    if (m_nMode & MULTI_STOCKS) {
      // The current code, when the page shows one, comes first.
      for (INT_PTR i = 0; i < m_items.GetSize(); i++)
        if (std::memcmp(&m_items[i], &given->code, sizeof(CodeInfo)) == 0) {
          // The whole CodeInfo must match, not just the code characters. Without a match
          // m_nFirstItem stays 0 from fillItems.
          m_nFirstItem = (int)i;
          break;
        }
      // Kept for Serialize, which writes this stock to the page file.
      m_savedStock.m_code = m_items[m_nFirstItem];
      if (target.category == 105 || target.category == 36) {
        // The low byte is the period; 0 or a value above 9 falls back to 6. Flags ending in 5
        // become 0x20005, and ones ending in 0 become 0x20006.
        int period = target.flags & 0xFF;
        if (period == 0 || period > 9) period = 6;
        target.flags = 0x20000 + period;
      } else {
        target.category = 96;
        target.flags = 48;
      }
      SetItem(&target);
      ShowItemsFrom(m_nFirstItem, nullptr);
    } else if (m_nMode & MULTI_PERIODS) {
      target.category = 96;
      target.flags = 0x20030;
      // The first pane shows period 2 and each further pane the one NextPeriodIndex returns. If
      // that is not positive, the following pane repeats the current period.
      int period = 2;
      for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
        CViewCutPage* pane = static_cast<CViewCutPage*>(m_panes[k]);
        // Each pane gets its own copy, so the period of one does not leak into the page's target.
        StockItemInfo copy = target;
        copy.flags = 0x20000 + period;
        ShowOnPane(pane, copy, 1);
        const int next = pane->NextPeriodIndex((SHORT)period);
        if (next > 0) period = next;
      }
      // The page's own item differs from those of the panes: category 105, with the period left
      // over from the loop, which has already stepped past the last pane where a next one existed.
      target.category = 105;
      target.flags = 0x10000 + period;
      SetItem(&target);
    } else {
      target.category = 96;
      target.flags = 48;
      SetItem(&target);
      // Passing the code as "only" puts the same stock on all panes; they differ by the day set
      // below.
      ShowItemsFrom(0, &m_items[0]);
      // One day a pane, the last pane the latest day; each figure is a several-days figure.
      for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
          auto* pane = DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(r, c));
          CCutBase* page = pane ? pane->GetCurrentPane() : nullptr;
          if (!page) continue;
          if (CQvMinuteFigure* figure = page->GetCurrentFigure()) figure->SetStyleBits(0x200000);
          // Counts back from 0 at the last cell: in a grid of 2 rows and 3 columns the first cell
          // gets (0 - 2) * 3 + 0 + 1 = -5 and the last (1 - 2) * 3 + 2 + 1 = 0.
          if (auto* days = dynamic_cast<CIntradayDayPane*>(page)) days->SetHistoryDay((r - rows) * columns + c + 1);
        }
    }
    makeFirstCurrent();
  } else {
    // A mode without panes of its own is still sized, but asks for no data.
    setUp = FALSE;
  }
  DivideEvenly();
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (setUp) Redraw();
}

// ---- requests and answers

void CViewMulti::SendRankingRequests() {
  // Takes a new serial for the whole batch. ApplyRankingAnswer drops answers whose serial byte
  // differs from the current one.
  const BYTE serial = (BYTE)NextRequestSerial(1);
  CPtrArray packets;
  CShortArray lengths;
  CollectRankingRequests(serial, packets, lengths);
  if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, nullptr, 0, this);
  // The packets belong to this method and are freed after the batch call. The array stores void
  // pointers, so the cast back to BYTE is needed for delete[].
  for (INT_PTR i = 0; i < packets.GetSize(); i++) delete[] static_cast<BYTE*>(packets[i]);
}

void CViewMulti::CollectRankingRequests(BYTE serial, CPtrArray& packets, CShortArray& lengths) {
  // Bits 8 to 15 of the page's flags: 0x14A gives 1.
  const WORD kindByte = (WORD)(GetItem()->flags >> 8 & 0xFF);
  for (RankingEntry& entry : m_ranking) {
    if (!entry.grid || !::IsWindow(entry.grid->m_hWnd)) continue;
    CRankingSink* sink = dynamic_cast<CRankingSink*>(entry.grid);
    SHORT length = 0;
    BYTE* packet = sink ? sink->BuildRankingPacket(m_wRankingMarket, serial, &length) : nullptr;
    // A packet shorter than RankingRequest is freed and skipped, because writing kindByte could
    // run past its end.
    if (!packet || length < (SHORT)sizeof(RankingRequest)) {
      delete[] packet;
      continue;
    }
    reinterpret_cast<RankingRequest*>(packet)->kindByte = kindByte;
    packets.Add(packet);
    lengths.Add(length);
  }
}

// Picks who asks. A ranking page asks for its lists, a page with chart panes for all of them in
// one batch, and a pane inside such a page passes the call outward. Other pages use the base
// class.
void CViewMulti::Redraw() {
  if (m_nMode & MULTI_RANKING) {
    SendRankingRequests();
    return;
  }
  if (AsksForPanes()) {
    // Every pane's chart page asks at once, in one batch.
    const int serial = NextRequestSerial(1);
    CPtrArray packets;
    CShortArray lengths;
    CollectPaneRequests(serial, packets, lengths);
    if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW, this);
    for (INT_PTR i = 0; i < packets.GetSize(); i++) delete[] static_cast<BYTE*>(packets[i]);
    return;
  }
  if (CViewMulti* outer = OuterMulti()) {
    // Ends after one step outward: the outer page has a splitter, and OuterMulti returns null for
    // such a page.
    outer->Redraw();
    return;
  }
  CViewCutPage::Redraw();
  m_byRankingState = 1;
}

BOOL CViewMulti::AsksForPanes() const {
  // The splitter test separates the page from a pane of the same class, which has none.
  return (m_nMode & (MULTI_STOCKS | MULTI_DAYS | MULTI_PERIODS)) && m_pSplitter;
}

CViewMulti* CViewMulti::OuterMulti() {
  // A page with a splitter is itself the outer one. For a pane, the parent is the splitter and the
  // splitter's parent is the page.
  if (m_pSplitter) return nullptr;
  CWnd* parent = GetParent();
  return parent ? DYNAMIC_DOWNCAST(CViewMulti, parent->GetParent()) : nullptr;
}

void CViewMulti::CollectPaneRequests(int serial, CPtrArray& packets, CShortArray& lengths) {
  for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
    // Asks the pane's current chart page; a pane without one adds nothing to the batch.
    CCutBase* page = static_cast<CViewCutPage*>(m_panes[k])->GetCurrentPane();
    if (!page) continue;
    SHORT length = 0;
    const INT_PTR flags = (m_nMode & MULTI_STOCKS) ? 770 : 0;
    if (BYTE* packet = page->MakeRequests(nullptr, serial, &length, flags, 0, &packets, &lengths)) {
      // A pane may list the packet it returns as well: it leaves (and is freed) once.
      bool listed = false;
      for (INT_PTR i = 0; i < packets.GetSize() && !listed; i++) listed = packets[i] == packet;
      if (!listed) {
        packets.Add(packet);
        lengths.Add(length);
      }
    }
  }
  // The right panel linked to a pane asks with the panes.
  if (CViewCutPage* panel = LinkedPanel()) panel->AddRequestsTo(serial, packets, lengths);
}

// The page's request round, asked of its current view (a pane): the round has a new serial, so a
// round of that pane alone would leave the other panes' answers stale. Every pane asks in it.
BYTE* CViewMulti::CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers,
                                      CPtrArray* packets, CShortArray* lengths) {
  if ((m_nMode & MULTI_RANKING) && m_pSplitter && packets && lengths) {
    // The lists ask in the page's round too: the round after the login (or a reconnection, or
    // the page coming forward) is what fills a page whose first requests left before the link
    // was up, and its new serial would leave the answers to an older request unread.
    CollectRankingRequests((BYTE)serial, *packets, *lengths);
    if (extra) *extra = nullptr;
    if (length) *length = 0;
    return nullptr;
  }
  // The call may arrive at a pane, in which case the enclosing page collects for all its panes;
  // without such a page the base class answers.
  CViewMulti* page = AsksForPanes() ? this : OuterMulti();
  if (!page || !page->AsksForPanes() || !packets || !lengths)
    return CViewCutPage::CollectPageRequests(extra, serial, length, receivers, packets, lengths);
  page->CollectPaneRequests(serial, *packets, *lengths);
  // This view's own stock is returned through extra, so the loop below leaves this pane out and
  // adds the stocks of the others to the receivers.
  if (extra) *extra = GetChartStock();
  // The stocks of the other panes go with the round as well: their quotes are pushed.
  for (INT_PTR k = 0; receivers && k < page->m_panes.GetSize(); k++) {
    auto* pane = static_cast<CViewCutPage*>(page->m_panes[k]);
    CStockInfo* stock = pane != this && ::IsWindow(pane->m_hWnd) ? pane->GetChartStock() : nullptr;
    if (stock) receivers->Add(stock);
  }
  // Zero length and a null result say there is no single packet to send: everything is already in
  // the two arrays.
  if (length) *length = 0;
  return nullptr;
}

// Returns the first live linked panel found among the panes' peers, so a panel shared by several
// panes asks and is answered once per round.
CViewCutPage* CViewMulti::LinkedPanel() {
  for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
    auto* pane = static_cast<CViewCutPage*>(m_panes[k]);
    CViewCutPage* panel = ::IsWindow(pane->m_hWnd) ? pane->GetPeerView() : nullptr;
    if (panel && panel->IsLinkedView() && ::IsWindow(panel->m_hWnd)) return panel;
  }
  return nullptr;
}

LRESULT CViewMulti::DispatchAnswer(WPARAM wParam, CommNotice* notice) {
  // The base class result is dropped and 0 returned in its place.
  CViewCutPage::DispatchAnswer(wParam, notice);
  return 0;
}

// Checks stage, length, packet type and serial before anything is displayed, then gives each part
// of the answer to the grid whose mask it carries. A rejected answer leaves lists, timer and state
// untouched.
void CViewMulti::ApplyRankingAnswer(CommNotice* notice) {
  if (!notice || notice->nStage != 4 || !notice->pData) return;
  const int length = notice->nReceived;
  const BYTE* data = notice->pData;
  if (length < RANKING_HEAD || ReadMultiWord(data) != PACKET_RANKING) return;
  if ((char)data[2] != NextRequestSerial(0)) return;
  // Read as signed, so a word of 0x8000 or more counts as negative and ends the handling like 0
  // does.
  if ((SHORT)ReadMultiWord(data + 16) <= 0) return;
  SetRankingTitles(m_ranking, (SHORT)ReadMultiWord(data + 22));
  const WORD handed = SplitRankingAnswer(data, length, [&](WORD mask, const BYTE* part, int partLength) {
    // The part goes to entries whose mask is equal, not merely overlapping, and whose window still
    // exists.
    for (RankingEntry& entry : m_ranking)
      if (entry.mask == mask && entry.grid && ::IsWindow(entry.grid->m_hWnd))
        if (CRankingSink* sink = dynamic_cast<CRankingSink*>(entry.grid)) sink->FillFromRanking(part, partLength, entry.index);
  });
  // The splitter reports the masks it handed out; without 0x0100 among them the answer does not
  // count as complete for timer and state.
  if (!(handed & 0x0100)) return;
  // State 1 comes from AfterLayoutChange; the second test prevents a timer being started while one
  // runs. The object's address serves as the timer id, which OnTimer compares.
  if (m_byRankingState == 1 && !m_nRefreshTimer) m_nRefreshTimer = SetTimer((UINT_PTR)this, kRankingRefreshMs, nullptr);
  m_byRankingState = 2;
}

LRESULT CViewMulti::OnCommData(WPARAM wParam, LPARAM lParam) {
  CommNotice* notice = reinterpret_cast<CommNotice*>(lParam);
  // A ranking page consumes the notice itself and returns -2 whether or not it was applied; the
  // base class does not see it.
  if (m_nMode & MULTI_RANKING) {
    if (GetPageFrame()) ApplyRankingAnswer(notice);
    return -2;
  }
  // Every live pane is offered the same notice, since one batch carried the requests of all of
  // them. The base class handles it last for the page itself.
  for (INT_PTR k = 0; k < m_panes.GetSize(); k++) {
    CViewCutPage* pane = static_cast<CViewCutPage*>(m_panes[k]);
    if (::IsWindow(pane->m_hWnd)) pane->DispatchAnswer(0, notice);
  }
  if (CViewCutPage* panel = LinkedPanel(); panel && panel != GetPeerView()) panel->DispatchAnswer(0, notice);
  return CViewCutPage::OnCommData(wParam, lParam);
}

// True if the page's frame is the active one; timer and resize use it to hold back requests from
// pages in the background.
BOOL CViewMulti::IsActiveFramePage() {
  CFrameWnd* frame = GetPageFrame();
  return frame && frame == GetActivePageFrameWnd();
}

void CViewMulti::OnTimer(UINT_PTR id) {
  if (id == (UINT_PTR)this && m_nRefreshTimer) {
    // In the background the timer keeps running, so a later tick sends the request once the page
    // is in front. In front it is stopped before Redraw.
    if (IsActiveFramePage() && (m_nMode & MULTI_RANKING)) {
      KillTimer(m_nRefreshTimer);
      m_nRefreshTimer = 0;
      Redraw();
    }
    return;
  }
  CViewCutPage::OnTimer(id);
}

void CViewMulti::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  if (!(m_nMode & MULTI_RANKING) || !m_pSplitter) return;
  if (IsActiveFramePage()) {
    // A resize in the background clears the flag, so the first resize after coming forward merely
    // sets it again and the next one sends a request.
    if (m_bRefreshOnResize) Redraw();
    m_bRefreshOnResize = 1;
  } else {
    m_bRefreshOnResize = 0;
  }
}

void CViewMulti::OnDestroy() {
  // Stops the timer while the window still exists. In ranking mode this call returns before
  // clearing m_panes, hence the separate RemoveAll below.
  BeforeLayoutChange();
  m_panes.RemoveAll();
  // The entries point to pane windows that are going away; a null grid makes requests and answers
  // skip them.
  for (RankingEntry& entry : m_ranking) entry.grid = nullptr;
  CViewCutPage::OnDestroy();
}

// ---- drawing

void CViewMulti::DrawTop(CDC* dc, const RECT& area) {
  // The title belongs to the several-days page alone.
  if (!m_pSplitter || !(m_nMode & MULTI_DAYS)) return;
  CString title;
  if (CStockInfo* stock = GetStock()) title = stock->GetName();
  title += "--多日分时走势图";
  CPublicData* settings = GetPublicData();
  CFontItem* font = settings ? settings->GetFontItem(kMultiTitleFont) : nullptr;
  ColorSetting* colour = settings ? settings->GetColorItem(kMultiTitleColour) : nullptr;
  CFont* old = font && font->font ? dc->SelectObject(font->font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  if (colour) dc->SetTextColor(colour->color);
  CRect band(area);
  dc->DrawText(title, &band, DT_CENTER | DT_SINGLELINE);
  // Measured while the title font is still selected. DivideEvenly takes the stored height off the
  // splitter area at the next layout.
  const CSize extent = dc->GetTextExtent(title);
  m_nTitleWidth = extent.cx;
  m_nTitleHeight = extent.cy;
  if (old) dc->SelectObject(old);
}

// ---- keys

int CViewMulti::StepFirstItem(int first, int panes, int items, BOOL forward) {
  // Pages by the number of panes and wraps around. With 10 stocks and 4 panes, forward goes 0, 4,
  // 8, 2, and backward from 0 gives (10 + 0 - 4) % 10 = 6. If all stocks fit on the panes the
  // position stays.
  if (!(panes > 0 && panes < items)) return first;
  return forward ? (panes + first) % items : (items + first - panes) % items;
}

LRESULT CViewMulti::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  // wParam names the sender, and a message the page sent itself is ignored. 0 tells the caller the
  // key was not used.
  if (!message || (HWND)wParam == m_hWnd || message->message != WM_KEYDOWN) return 0;
  const int n = (int)m_panes.GetSize(), m = (int)m_items.GetSize();
  const BOOL dayOrPeriod = (m_nMode & (MULTI_DAYS | MULTI_PERIODS)) != 0;
  const UINT key = (UINT)message->wParam;
  int start = m_nFirstItem;
  switch (key) {
    case VK_ESCAPE:
      GoBack(1);
      return 1;
    case VK_PRIOR:
    case VK_NEXT:
      // Here all panes show one stock, so paging moves to the neighbouring stock instead of
      // shifting a window over the list.
      if (dayOrPeriod) {
        CStockInfo* stock = StepStock(GetStock(), key == VK_NEXT);
        if (!stock) return 1;
        // The code is copied once and given both to the panes and to the page's item, so the two
        // agree when Redraw collects the requests.
        const CodeInfo code = stock->m_code;
        ShowItemsFrom(0, &code);
        m_item.code = code;
        Redraw();
        return 1;
      }
      m_nFirstItem = start = StepFirstItem(m_nFirstItem, n, m, key == VK_NEXT);
      break;
    case VK_END:
      if (dayOrPeriod) return 0;
      // Shows the last full set: 10 stocks on 4 panes start at 6. With fewer stocks than panes the
      // start is held at 0.
      start = max(0, m - n);
      break;
    case VK_HOME:
      if (dayOrPeriod) return 0;
      start = 0;
      break;
    case VK_UP:
    case VK_DOWN:
      if (dayOrPeriod) return 0;
      // Up and Down go to all panes alike, so their charts react together. Repeat count and flags
      // are unpacked from the low and high words, as OnKeyDown packed them.
      for (INT_PTR k = 0; k < n; k++)
        if (CCutBase* page = static_cast<CViewCutPage*>(m_panes[k])->GetCurrentPane())
          page->OnKeyInput(key, (UINT)(message->lParam & 0xFFFF), (UINT)(message->lParam >> 16 & 0xFFFF));
      return 1;
    default:
      return 0;
  }
  // Just the stocks mode deals new stocks to the panes; any other mode that gets here simply asks
  // for its data again.
  if (m_nMode & MULTI_STOCKS) ShowItemsFrom(start, nullptr);
  Redraw();
  return 1;
}

int CViewMulti::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Calls with this repeat value and no flags bypass the paging below and go straight to the base
  // class, except on day and period pages.
  if (repeat == 4096 && flags == 0 && !(m_nMode & (MULTI_DAYS | MULTI_PERIODS)))
    return CViewCutPage::OnKeyDown(key, repeat, flags);
  MSG message{};
  message.hwnd = m_hWnd;
  message.message = WM_KEYDOWN;
  message.wParam = key;
  message.lParam = (LPARAM)((flags << 16) | (repeat & 0xFFFF));
  // The page handles its own paging keys by calling the handler with sender 0, which passes the
  // test that rejects its own window handle.
  if (m_pSplitter && (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END))
    if (OnParentMessage(0, (LPARAM)&message)) return 1;
  // A pane offers its keys to the splitter it sits in, which hands paging keys to the multi page.
  if (!m_pSplitter)
    if (CQvSplitterWnd* splitter = DYNAMIC_DOWNCAST(CQvSplitterWnd, GetParent()))
      if (splitter->SendMessage(g_nMsgParent, (WPARAM)m_hWnd, (LPARAM)&message)) return 1;
  return CViewCutPage::OnKeyDown(key, repeat, flags);
}

// ---- ex-rights adjustment

DWORD CViewMulti::NextAdjustBits(int command, DWORD bits) {
  // Forward works as a toggle: bits 0 become 0x40000, 0xC0000 (backward) also become 0x40000, and
  // 0x40000 goes back to 0. Backward sets both bits each time, and none clears both.
  switch (command) {
    case ID_ADJUST_BACKWARD:
      return bits | kAdjusted | kBackward;
    case ID_ADJUST_FORWARD:
      if (!(bits & kAdjusted) || (bits & kBackward)) return (bits | kAdjusted) & ~kBackward;
      return bits & ~(kAdjusted | kBackward);
    case ID_ADJUST_NONE:
      return bits & ~(kAdjusted | kBackward);
    default:
      return bits;
  }
}

void CViewMulti::SetAdjustMode(int command) {
  CPublicData* settings = GetPublicData();
  if (!settings || (command != ID_ADJUST_FORWARD && command != ID_ADJUST_BACKWARD && command != ID_ADJUST_NONE)) return;
  DWORD bits = 0;
  if (settings->TestSwitch(kAdjusted)) bits |= kAdjusted;
  if (settings->TestSwitch(kBackward)) bits |= kBackward;
  const DWORD next = NextAdjustBits(command, bits);
  // Both directions are cleared in both sets before the new one is added, so forward and backward
  // are not left set together.
  settings->RemoveSwitches(kAdjusted | kBackward, kForwardWord | kBackwardWord);
  DWORD word = 0;
  if (next & kAdjusted) word = (next & kBackward) ? kBackwardWord : kForwardWord;
  settings->AddSwitches(next & (kAdjusted | kBackward), word);
  // Every pane of the active multi page reads its data again.
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CViewMulti* view = link ? DYNAMIC_DOWNCAST(CViewMulti, link->GetCutPageView()) : nullptr;
  if (view) view->Redraw();
}

void CViewMulti::AfterTargetTaken() {
  if (!(m_nMode & MULTI_RANKING)) return;
  CPageFrameLink* link = GetPageFrameLink(::GetActivePageFrameWnd());
  // Returns the keyboard to the frame's current view, which AfterLayoutChange made the top left
  // grid if that is a view.
  if (CView* current = link ? link->GetCurrentView() : nullptr) current->SetFocus();
}

BOOL g_bOpenedFromMultiPage = FALSE;

int CViewMulti::OnLButtonDblClk(UINT, CPoint) {
  // The pane's target opens in the technical-analysis page.
  g_bOpenedFromMultiPage = TRUE;
  // Copied before the new frame opens, so the target does not depend on what that does to this
  // page.
  StockItemInfo target = *GetItem();
  CPageFrameLink* link = GetPageFrameLink(OpenTemplatePageFrame(-1, 1, 0, nullptr));
  CViewCutPage* view = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
  if (!view) return 0;
  // The view needs its item before ChangeStock, and its layout before Redraw asks for data.
  view->SetItem(&target);
  view->ChangeStock(&target, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  view->Redraw();
  return 1;
}
