/*
 * Fills two label-and-value tables of the right side. The averages table sends its own request and
 * writes its cells straight from the matching answer. The other builds on the stock quote table
 * and replaces only the rows and the way a quote is written into them. Both turn raw integers into
 * text with the price unit and decimals of the current stock.
 */
#include "charts/rightpanels/DrawRAverages.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/PanelRecords.h"
#include "market/MarketTable.h"

namespace {

// The order must match the values in the answer, because FillAverages puts value i into row i.
const char* const kLabels[7] = {"10天均价", "20天均价", "50天均价", "月最高", "月最低", "52周最高", "52周最低"};

}  // namespace

CDrawRAverages::CDrawRAverages(const RECT* area) : CDrawRTable(area) {
  m_nStyle &= ~0x0F00;
  m_nStyle |= 0x4000000;
}

void CDrawRAverages::Init(CQvViewObj* host) {
  // Bit 4 of the window style: two groups, the labels indented.
  const BOOL twoGroups = GetPublicData()->TestStyleBits(0x10) != 0;
  std::vector<TableItemDef> rows;
  for (LPCSTR label : kLabels)
    rows.emplace_back(0, twoGroups ? CString("  ") + label : CString(label), 0x0A00, 2, PanelColour(5), nullptr);
  SetupValueColumn(rows, "", 0x0300, 2, twoGroups ? 2 : 1, host);
}

BYTE* CDrawRAverages::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                   CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  return stock ? NewCodeRequest(ANSWER_AVERAGES, serial, this, stock->m_code, length) : nullptr;
}

// The caller must have checked that the record has its full length. The integers are copied out
// with memcpy because the buffer need not be aligned.
void CDrawRAverages::FillAverages(const BYTE* a) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  const int unit = GetPriceUnitOfCode(&stock->m_code), decimals = GetDisplayDecimals(&stock->m_code);
  int reference;
  memcpy(&reference, a + AVERAGES_REFERENCE, 4);
  for (int i = 0; i < 7; ++i) {
    int value;
    memcpy(&value, a + AVERAGES_VALUES + 4 * i, 4);
    SetCellText(0, i, paneltext::Long(value, reference, unit, decimals));
  }
}

int CDrawRAverages::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (TestStyle(TABLE_NO_INPUT) || !TakeAnswer(notice, &data, &received, &type)) return 0;
  // Live quotes leave the seven values as the day's answer gave them.
  if (type != ANSWER_AVERAGES || received < AVERAGES_LENGTH) return 0;
  // An answer for the previously shown stock may still arrive and must not fill this one's rows.
  if (!IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code)) return 0;
  FillAverages(data);
  Redraw();
  return 1;
}

namespace {

// FillQuote8000 finds its rows by these texts, so a label changed here must change there too.
const char* const kQuote8000Labels[10] = {"现价", "涨跌", "涨幅", "震幅", "买入", "卖出", "昨收", "开盘", "最高", "最低"};

}  // namespace

CDrawRQuote8000::CDrawRQuote8000(const RECT* area) : CDrawRStockInfo(area, 0) {
  // Edge lines at the top, and at the bottom too in the window styles with bit 1.
  m_nStyle &= ~0x0F00;
  m_nStyle |= GetPublicData()->TestStyleBits(0x2) ? (TABLE_EDGE_TOP | TABLE_EDGE_BOTTOM) : TABLE_EDGE_TOP;
}

void CDrawRQuote8000::Init(CQvViewObj* host, int kind) {
  m_nKind = (SHORT)kind;
  std::vector<TableItemDef> rows;
  for (LPCSTR label : kQuote8000Labels) rows.emplace_back(0, label, 0x0A00, 2, PanelColour(5), nullptr);
  SetupValueColumn(rows, "12345", 0x0300, 2, 2, host);
}

// The quote is taken as a raw block, so PanelStockQuote must be at least FOREX_QUOTE_SIZE bytes
// long. The trade block is not used.
void CDrawRQuote8000::FillQuote(const PanelStockQuote& quote, const PanelTradeBlock&, int reference) {
  BYTE block[FOREX_QUOTE_SIZE];
  memcpy(block, &quote, sizeof block);
  FillQuote8000(block, reference);
}

void CDrawRQuote8000::FillQuote8000(const BYTE* b, int ref) {
  CStockInfo* stock = GetStock();
  if (!stock || !b) return;
  int open, high, low, last, buy, sell;
  memcpy(&open, b + 0, 4);
  memcpy(&high, b + 4, 4);
  memcpy(&low, b + 8, 4);
  memcpy(&last, b + 12, 4);
  memcpy(&buy, b + 16, 4);
  // Returning here leaves the earlier cell texts in place. The last price is not tested, since
  // quoted prices can exist before a trade.
  memcpy(&sell, b + 20, 4);
  // A record without its open, high, low and both quoted prices is no quote yet.
  if (open <= 0 || high <= 0 || low <= 0 || buy <= 0 || sell <= 0) return;
  // The stock's previous close stands in for a missing reference and may itself be zero, hence the
  // ref test in the percentage below.
  if (ref <= 0) ref = stock->m_nPrevClose;
  using paneltext::Double;
  using paneltext::Long;
  const int unit = GetPriceUnitOfCode(&stock->m_code), decimals = GetDisplayDecimals(&stock->m_code);
  const CString invalid = InvalidText();
  auto price = [&](int value) { return Long(value, ref, unit, decimals); };
  // Differences in 64 bits: prices of the station are any int.
  const long long change = last > 0 ? (long long)last - ref : 0;
  PutLabelled("现价", price(last));
  PutLabelled("涨跌", change ? Double((double)change, 0, unit, decimals) : invalid);
  PutLabelled("涨幅", change && ref > 0 ? Double((double)change * 100.0, 1, ref, 2, NUMBER_PERCENT) : invalid);
  PutLabelled("震幅", Double(((double)high - low) * 100.0, 0, low, 2, NUMBER_PERCENT));
  PutLabelled("买入", price(buy));
  PutLabelled("卖出", price(sell));
  PutLabelled("昨收", price(ref));
  PutLabelled("开盘", price(open));
  PutLabelled("最高", price(high));
  PutLabelled("最低", price(low));
}
