/*
 * Fills a two-column table with an index's price, turnover, order volumes and counts of rising,
 * level and falling stocks. Setup lays out the rows, and FillIndexQuote writes to them by fixed
 * row number, so the two must change together. OnCommData picks the answers that belong to the
 * table's stock and mode, copies the quote out of the packet from the offset that answer type
 * uses, then fills and repaints. A previous close of 0 means the stock's own is taken.
 */
#include "charts/rightpanels/DrawRIndexInfo.h"

#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/PanelRecords.h"
#include "foundation/NumberConvert.h"
#include "market/MarketTable.h"

IMPLEMENT_DYNCREATE(CDrawRIndexInfo, CDrawRTable)

namespace {

// Pads to at least three characters: 5 becomes " 5 " and 1234 becomes " 1234". Zero shows as
// dashes, so no count and a count of zero look the same.
CString CountText(int n) {
  CString text;
  if (n != 0)
    text.Format("% -3d", n);
  else
    text.Format(" %s ", "--");
  return text;
}

}  // namespace

CDrawRIndexInfo::CDrawRIndexInfo() = default;

CDrawRIndexInfo::CDrawRIndexInfo(const RECT* area) : CDrawRTable(area) {
  m_nStyle &= ~(TABLE_EDGE_LEFT | TABLE_EDGE_RIGHT);
  m_nStyle |= TABLE_LABELS | TABLE_FIXED_ROWS | TABLE_EDGE_BOTTOM | TABLE_EDGE_TOP;
  SetDisplayName("[大盘-右小图基本信息]");
}

void CDrawRIndexInfo::Setup(CQvViewObj* host) {
  const COLORREF* fixed = PanelColour(5);
  const COLORREF* up = PanelColour(9);
  const COLORREF* down = PanelColour(10);
  const COLORREF* level = PanelColour(11);
  struct Row {
    LPCSTR label;
    const COLORREF* value;
    WORD flags;
    int line;  // 1 a separator, 2 line colours without a line
  };
  // The position in this list is the row number FillIndexQuote uses. Rows 0 to 10 form the first
  // group and 11 to 21 the second; the unlabelled rows 17 to 21 hold the values for the labels in
  // rows 6 to 10, eleven places earlier.
  const Row catalogue[] = {
      {"成交", nullptr, 0x0A00, 0},   {"涨跌", nullptr, 0x2A00, 0},   {"涨幅", nullptr, 0x0A00, 0},
      {"总手", nullptr, 0x0A00, 0},   {"金额", nullptr, 0x0A00, 1},   {"委比", nullptr, 0x8A00, 2},
      {"委买手数", up, 0x0A00, 0},    {"委卖手数", down, 0x0A00, 1},  {"上涨家数", up, 0x0A00, 0},
      {"平盘家数", level, 0x0A00, 0}, {"下跌家数", down, 0x0A00, 1},  {" 昨收", nullptr, 0x0A00, 0},
      {" 开盘", nullptr, 0x0A00, 0},  {" 最高", nullptr, 0x0A00, 0},  {" 最低", nullptr, 0x0A00, 0},
      {" 振幅", up, 0x0A00, 1},       {" 委差", nullptr, 0x8A00, 1},  {"", up, 0x0A00, 0},
      {"", down, 0x0A00, 1},          {"", up, 0x0A00, 0},            {"", level, 0x0A00, 0},
      {"", down, 0x0A00, 0},
  };
  std::vector<TableItemDef> rows;
  for (const Row& r : catalogue) {
    rows.emplace_back(0, r.label, r.flags, 2, fixed, r.value);
    if (r.line == 1) rows.back().Separated();
    if (r.line == 2) {
      rows.back().pRowLineColour = PanelColour(17);
      rows.back().pColumnLineColour = PanelColour(18);
    }
  }
  std::vector<TableItemDef> columns{TableItemDef(0, "", 0x0300, 1, fixed, nullptr)};
  m_nUsedRows = (int)rows.size();
  TableSetup setup = PanelTableSetup(2003, columns, rows, host);
  setup.nRowsPerGroup = 11;
  setup.nGroups = 2;
  SetupTable(setup);
}

void CDrawRIndexInfo::FillIndexQuote(const PanelIndexQuote& b, int prevClose) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  using namespace paneltext;
  const int p = prevClose > 0 ? prevClose : stock->m_nPrevClose;
  const int u = GetPriceUnitOfCode(&stock->m_code);
  const int d = GetDisplayDecimals(&stock->m_code);
  const CString invalid = InvalidText();
  SetCellText(0, 0, Long(b.nNew, p, u, d));
  // A station's prices are any int: differences are taken in doubles and saturate.
  const double change = (double)b.nNew - p;
  SetCellText(0, 1, b.nNew > 0 ? Long(TruncateToInt(change), 0, u, d) : invalid);
  SetCellText(0, 2, p != 0 ? Double(change * 100.0 / p, 0, 1, d, NUMBER_PERCENT) : invalid);
  SetCellText(0, 3, Hands(b.dwVolume, 0));
  const double a = b.fAmount;
  // The amount counts in hundreds: 2,500,000 is divided by 1,000,000 and shown as 2.50亿, while 50
  // is multiplied up to 5000.
  if (a > 1000000)
    SetCellText(0, 4, Double(a, 0, 1000000, 2) + "亿");
  else if (a > 100)
    SetCellText(0, 4, Double(a, 0, 100, 0) + "万");
  else
    SetCellText(0, 4, Double(a * 100, p, 1, 0));
  const long long bid = b.nBidVolume, ask = b.nAskVolume;
  // The ratio is kept in hundredths of a percent: bid 300 and ask 100 give 200 * 10000 / 400 =
  // 5000, shown as 50.00%. The 64-bit operands keep the product from overflowing, and equal sides
  // show the invalid text.
  if (bid + ask != 0 && bid != ask)
    SetCellText(0, 5, Long((int)((bid - ask) * 10000 / (bid + ask)), 0, 100, 2, NUMBER_PERCENT));
  else
    SetCellText(0, 5, invalid);
  for (int row = 6; row <= 11; ++row) SetCellText(0, row, " ");
  SetCellText(0, 17, Unsigned((DWORD)b.nBidVolume, 1, 0));
  SetCellText(0, 18, Unsigned((DWORD)b.nAskVolume, 1, 0));
  const int total = b.nTotal2 != 0 ? b.nTotal2 : b.nTotal;
  SetCellText(0, 19, CountText(b.nRising));
  SetCellText(0, 21, CountText(b.nFalling));
  // What neither rose nor fell: 100 in total with 60 up and 30 down leaves 10. Counts that exceed
  // the total give 0, not a negative number.
  SetCellText(0, 20, CountText(TruncateToInt(std::max(0.0, (double)total - b.nRising - b.nFalling))));
  SetCellText(0, 11, " " + Long(p, p, u, d).Mid(1));
  SetCellText(0, 12, Long(b.nOpen, p, u, d));
  SetCellText(0, 13, Long(b.nHigh, p, u, d));
  SetCellText(0, 14, Long(b.nLow, p, u, d));
  SetCellText(0, 15, p > 0 ? Double(((double)b.nHigh - b.nLow) * 100.0 / p, 0, 1, 2, NUMBER_PERCENT) : invalid);
  SetCellText(0, 16, Long(TruncateToInt((double)(bid - ask)), 0, 1, 0));
}

int CDrawRIndexInfo::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type)) return 0;
  const BOOL live = !TestStyle(TABLE_NO_INPUT);
  PanelIndexQuote quote;
  int prevClose = 0;
  auto ownHead = [&]() { return IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code); };
  // A table with input takes pushes, quote answers and the 0x0702 to 0x0706 range; one with
  // TABLE_NO_INPUT takes only the day answers, which bring their own previous close just before
  // the quote.
  if ((type == ANSWER_PUSH_QUOTES || type == ANSWER_QUOTE) && live) {
    const BYTE* record = FindOwnRecord(data, received, sizeof quote);
    if (!record) return 0;
    memcpy(&quote, record + 32, sizeof quote);
  } else if ((type == ANSWER_DAY || type == ANSWER_LEAD_DAY) && !live && ownHead() && received >= 24 + (int)sizeof quote) {
    memcpy(&prevClose, data + 20, 4);
    memcpy(&quote, data + 24, sizeof quote);
  } else if (type >= 0x0702 && type <= 0x0706 && live && ownHead() && received >= 16 + (int)sizeof quote) {
    memcpy(&quote, data + 16, sizeof quote);
  } else {
    return 0;
  }
  FillIndexQuote(quote, prevClose);
  Redraw();
  return 1;
}
