#include "pages/RankingGrid.h"

#include <algorithm>
#include <cstring>

#include "chartbase/ChartHelpers.h"
#include "chartbase/RequesterIds.h"
#include "grid/ctrl/GridLook.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"

IMPLEMENT_DYNCREATE(CTevGridTableSpe, CQvGridTable)

CRuntimeClass* RankingGridClass() {
  // Announced once, so that page files naming the class find it too.
  static const bool registered = (AfxClassInit(RUNTIME_CLASS(CTevGridTableSpe)), true);
  return registered ? RUNTIME_CLASS(CTevGridTableSpe) : nullptr;
}

CTevGridTableSpe::CTevGridTableSpe() = default;

void CTevGridTableSpe::SetRanking(RankingEntry* entry) {
  m_pRanking = entry;
  if (entry) entry->grid = this;
  // A grid the page's splitter made has no columns yet: name, price and the ranked value, under
  // one header row that shows the list's title.
  if (entry && m_hWnd && GetColumnCountOfTable() == 0) SetupColumns(nullptr);
  if (entry && m_hWnd && GetFixedRowCount() < 1) {
    if (GetRowCount() < 1) SetRowCount(1);
    SetFixedRowCount(1);
  }
  if (m_hWnd) Invalidate();
}

BOOL CTevGridTableSpe::DrawHeaderCaption(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item,
                                         CQvGridColumn* column) {
  if (!m_pRanking || row != 0 || dc == nullptr) return CQvGridTable::DrawHeaderCaption(dc, row, col, rect, item, column);
  // Every header cell is painted plain; the title goes across the whole row, over the cells. The
  // last cell paints on to the grid's right edge, so a title wider than the columns is not cut.
  CRect client;
  GetClientRect(&client);
  CRect cell(rect);
  if (col == GetColumnCount() - 1) cell.right = std::max(cell.right, client.right);
  dc->FillSolidRect(cell, GridColor("背景"));
  CRect line(client.left, rect.top, client.right, rect.bottom);
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&cell);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GridColor("报表表头文本"));
  dc->DrawText(m_pRanking->title, line, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->RestoreDC(saved);
  return TRUE;
}

void CTevGridTableSpe::SetupColumns(LPCSTR name) {
  DeleteColumns(0, GetColumnCountOfTable());
  AddColumnById(10047);
  AddColumnById(10049);
  AddColumnById(10067);
  m_nValueColumn = 10067;
  CQvGridTable::SetupColumns(name);
}

int CTevGridTableSpe::RowsWanted() {
  CWnd* parent = m_hWnd ? GetParent() : nullptr;
  const BOOL measured = parent && parent->GetParent();
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  return RankingRowsWanted(client.Height(), measured ? GetRowHeight(0) : 0, measured);
}

BYTE* CTevGridTableSpe::BuildRankingPacket(WORD market, BYTE serial, SHORT* length) {
  if (length) *length = 0;
  if (!m_pRanking) return nullptr;
  const RankingRequest request = BuildRankingRequest(market, serial, GetRequesterId(this), RowsWanted(), 0);
  BYTE* packet = new BYTE[sizeof request];
  std::memcpy(packet, &request, sizeof request);
  if (length) *length = (SHORT)sizeof request;
  return packet;
}

void CTevGridTableSpe::FillFromRanking(const BYTE* part, int length, int listIndex) {
  if (!m_pRanking || !part || length < RANKING_HEAD) return;
  const WORD mask = (WORD)(part[16] | (part[17] << 8));
  if (mask != m_pRanking->mask) return;
  const int entries = min(RankingPartEntries(part, length), RowsWanted());
  CPtrArray stocks;
  CArray<RankingAnswerEntry, const RankingAnswerEntry&> found;
  for (int i = 0; i < entries; i++) {
    RankingAnswerEntry entry;
    std::memcpy(&entry, part + RANKING_HEAD + i * RANKING_ENTRY, sizeof entry);
    if (!entry.market) continue;
    const CString code(entry.code, (int)strnlen(entry.code, sizeof entry.code));
    if (CStockInfo* stock = FindStock(code, entry.market, FIND_CODE | FIND_NO_DEFAULT, FALSE)) {
      stocks.Add(stock);
      found.Add(entry);
    }
  }
  const int fixed = GetFixedRowCount();
  SetRowCount(fixed);
  if (stocks.GetSize() == 0) return;
  SetRowCount(fixed + (int)stocks.GetSize());
  for (INT_PTR i = 0; i < stocks.GetSize(); i++) {
    const CStockInfo* stock = static_cast<const CStockInfo*>(stocks[i]);
    const RankingAnswerEntry& entry = found[i];
    const int row = fixed + (int)i;
    SetItemText(row, 0, stock->GetName());
    const int unit = max(1, GetPriceUnitOfCode(&stock->m_code));
    const int decimals = GetStockPriceDecimals(stock);
    const int price = entry.price ? entry.price : stock->m_nPrevClose;
    CString priceText;
    // The first character colours the price against the previous close; the grid draws the rest.
    const char sign = price > stock->m_nPrevClose ? '+' : price < stock->m_nPrevClose ? '-' : ' ';
    priceText.Format("%c%.*f", sign, decimals, (double)price / unit);
    SetItemText(row, 1, priceText);
    // The chart library's switch is on from the start: servers send changes in 1/10000, shown as
    // percent by a division by 100.
    CString value = FormatRankingValue(listIndex, entry.value, GetChartGlobalSwitch() != 0);
    if (value.IsEmpty()) value = priceText;
    SetItemText(row, 2, value);
  }
  Invalidate();
}

void CTevGridTableSpe::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_F5) {
    SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    return;
  }
  CQvGridTable::OnKeyDown(key, repeat, flags);
}
