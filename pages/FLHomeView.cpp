#include "pages/FLHomeView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "grid/table/QvGridTable.h"
#include "localdata/SectorIndex.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pages/PageFrameLink.h"
#include "pages/PageTable.h"
#include "pages/QvSplitterWnd.h"
#include "pages/ViewFamily.h"

namespace {

StockItemInfo SectorRecord(DWORD listKind) {
  StockItemInfo item{};
  item.category = 272;
  item.flags = listKind;
  item.code.wMarketType = SECTOR_INDEX_TYPE;
  return item;
}

// The sector of a ranked index: the first six characters of its code name it.
StockItemInfo SectorStocksRecord(const CStockInfo* index) {
  StockItemInfo item = SectorRecord(0x200);
  if (index) strncpy(item.name, GetCodeText(&index->m_code).Left(6), sizeof item.name - 1);
  return item;
}

}  // namespace

IMPLEMENT_DYNCREATE(CFLHomeView, CViewCutPage)

BEGIN_MESSAGE_MAP(CFLHomeView, CViewCutPage)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CViewCutPage* CFLHomeView::GetPane(int row, int column) {
  if (!m_pSplitter || !::IsWindow(m_pSplitter->m_hWnd)) return nullptr;
  return DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(row, column));
}

void CFLHomeView::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  if (m_pSplitter) return;
  m_pSplitter = new CQvSplitterWnd;
  m_pSplitter->SetSplitMode(SPLITMODE_RIGHT_PANEL, nullptr, 0xFFFFFF);
  auto fail = [&] {
    if (::IsWindow(m_pSplitter->m_hWnd)) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  };
  if (!m_pSplitter->CreateStatic(this, 2, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
    fail();
    return;
  }
  CCreateContext context;
  const struct {
    int row, column, cx, cy;
  } panes[] = {{0, 0, 300, 300}, {1, 0, 300, 300}, {0, 1, 100, 300}, {1, 1, 100, 300}};
  for (const auto& p : panes)
    if (!m_pSplitter->CreateView(p.row, p.column, RUNTIME_CLASS(CViewBlockPage), CSize(p.cx, p.cy), &context)) {
      fail();
      return;
    }
  CRect area;
  GetPageRect(&area);
  m_pSplitter->MoveWindow(&area);
  m_pSplitter->RecalcLayout();
  for (const auto& p : panes)
    if (CViewCutPage* pane = GetPane(p.row, p.column)) pane->OnInitialUpdate();

  // The sector ranking, shown inside tab-page mode so it keeps its table.
  if (CViewCutPage* ranking = GetPane(0, 0)) {
    StockItemInfo item = SectorRecord(0x140);
    ranking->SetStyle(HOSTSTYLE_SPLIT_PART, 0);
    ranking->SetItem(&item);
    ranking->ChangeStock(&item, 1, 1, 0, 0);
    ranking->ClearStyle(HOSTSTYLE_SPLIT_PART, 0);
    CPageTable* table = GetPageTable(ranking->GetTableWnd());
    if (table) table->SetTarget(&item, TRUE);
    // The stocks of the ranking's current sector; they follow the ranking's row cursor, which
    // goes to the first ranked sector when the ranking comes.
    if (CQvGridTable* grid = GetRankingGrid()) {
      if (CViewCutPage* members = GetPane(1, 0)) {
        StockItemInfo sector = SectorStocksRecord(grid->GetFocusStock());
        members->SetItem(&sector);
        members->ChangeStock(&sector, 1, 1, 0, 0);
      }
      grid->SetFocusFollower([this](CStockInfo* stock) { ShowSectorStocks(stock); }, TRUE);
    }
  }
  const int kinds[2] = {18, 27};
  for (int i = 0; i < 2; i++)
    if (CViewCutPage* pane = GetPane(i, 1)) {
      StockItemInfo item{};
      item.category = kinds[i];
      if (CStockInfo* index = GetReferenceIndexStock(kinds[i])) item.code = index->m_code;
      pane->SetItem(&item);
      pane->ChangeStock(&item, 1, 1, 0, 0);
    }
  // The two lists share a narrow column: their tabs (the sector's name on the lower one) take the
  // room of the horizontal scroll bars, or the strip's buttons would cover them.
  for (int row = 0; row < 2; ++row)
    if (CViewCutPage* list = GetPane(row, 0))
      if (CPageTable* table = GetPageTable(list->GetTableWnd())) table->NarrowScrollBar();
  // The panes were sized before their charts came: a page opened where nothing is resized after
  // it (the right bar already up, as at a start with saved pages) would keep them without a place.
  for (const auto& p : panes)
    if (CViewCutPage* pane = GetPane(p.row, p.column)) pane->RecalcLayout(CRect(0, 0, 0, 0), -1);
  SetTimer((UINT_PTR)this, 1000, nullptr);
}

void CFLHomeView::OnDraw(CDC* dc) { CViewCutPage::OnDraw(dc); }

CQvGridTable* CFLHomeView::GetRankingGrid() {
  CViewCutPage* ranking = GetPane(0, 0);
  CPageTable* table = ranking ? GetPageTable(ranking->GetTableWnd()) : nullptr;
  return table ? dynamic_cast<CQvGridTable*>(table->GetTableGrid()) : nullptr;
}

void CFLHomeView::ShowSectorStocks(const CStockInfo* sector) {
  CViewCutPage* members = GetPane(1, 0);
  CPageTable* table = members ? GetPageTable(members->GetTableWnd()) : nullptr;
  if (table == nullptr) return;
  const StockItemInfo item = SectorStocksRecord(sector);
  members->SetItem(&item);
  table->SetTarget(&item, TRUE);
}

BYTE* CFLHomeView::CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers,
                                       CPtrArray* packets, CShortArray* lengths) {
  BYTE* own = CViewCutPage::CollectPageRequests(extra, serial, length, receivers, packets, lengths);
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 2; c++) {
      CViewCutPage* pane = GetPane(r, c);
      if (!pane) continue;
      void* paneExtra = nullptr;
      SHORT paneLength = 0;
      BYTE* main = pane->CollectPageRequests(&paneExtra, serial, &paneLength, receivers, packets, lengths);
      // The index panes' stocks: the batch names them, so their pushes come.
      if (paneExtra && receivers) receivers->Add(paneExtra);
      if (main && paneLength > 0 && packets && lengths) {
        packets->Add(main);
        lengths->Add(paneLength);
      } else {
        delete[] main;
      }
    }
  return own;
}

void CFLHomeView::CollectShownStocks(CPtrArray& stocks) {
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 2; c++)
      if (CViewCutPage* pane = GetPane(r, c)) pane->CollectShownStocks(stocks);
}

void CFLHomeView::OnTimer(UINT_PTR id) {
  if (id == (UINT_PTR)this) {
    KillTimer(id);
    if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->RefreshRequests();
    m_byState = 2;
    return;
  }
  if (id == (UINT_PTR)this + 1) {
    KillTimer(id);
    if (CQvGridTable* grid = GetRankingGrid()) grid->NotifyFocusFollower(TRUE);
    return;
  }
  CViewCutPage::OnTimer(id);
}

LRESULT CFLHomeView::OnCommData(WPARAM, LPARAM lParam) {
  CommNotice* notice = reinterpret_cast<CommNotice*>(lParam);
  CFrameWnd* frame = GetPageFrame();
  if (!notice || notice->nStage != 4 || !notice->pData || !m_pSplitter || !frame) return -2;
  try {
    // The panes, then the views linked to them (the right-hand panel beside the current pane),
    // each once: the frame hands its answers to this view alone.
    std::vector<CViewCutPage*> panes, peers;
    for (int r = 0; r < 2; r++)
      for (int c = 0; c < 2; c++)
        if (CViewCutPage* pane = GetPane(r, c)) panes.push_back(pane);
    for (CViewCutPage* pane : panes) {
      pane->DispatchAnswer(0, notice);
      CViewCutPage* peer = pane->GetPeerView();
      if (peer && peer != this && ::IsWindow(peer->m_hWnd) && std::count(panes.begin(), panes.end(), peer) == 0 &&
          std::count(peers.begin(), peers.end(), peer) == 0)
        peers.push_back(peer);
    }
    for (CViewCutPage* peer : peers) peer->DispatchAnswer(0, notice);
  } catch (CException* e) {
    e->Delete();
  }
  CPageFrameLink* link = GetPageFrameLink(frame);
  if (m_byState == 2 && link && !link->IsFromLocalLink(notice)) {
    m_byState = 3;
    SetTimer((UINT_PTR)this + 1, 1000, nullptr);
  }
  return -2;
}
