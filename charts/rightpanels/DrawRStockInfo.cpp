/*
 * Builds and fills a two-group quote table for a stock, bond, fund or ETF. The setup methods lay
 * out the rows for m_nVariant, and the fill methods write the cells by a running row number, so
 * the two sides must list the same rows in the same order. OnCommData takes each answer, decodes
 * it into a quote, passes it to FillQuote or FillEtfQuote and redraws. Live tables take pushes,
 * quote answers and intraday heads, while history tables take past-day answers and publish that
 * day's previous close through HistoryPrevClose. An ETF merges two sources in m_etf: its own
 * levels from live records and the whole quote from the ETF answer.
 */
#include "charts/rightpanels/DrawRStockInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "charts/rightpanels/PanelRecords.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "foundation/NumberConvert.h"

IMPLEMENT_DYNCREATE(CDrawRStockInfo, CDrawRTable)

int& HistoryPrevClose() {
  // One value shared by every caller, handed out by reference so that OnCommData can assign to it.
  // It stays 0 until a past day's quote has been taken.
  static int value = 0;
  return value;
}

namespace {

// Ask marks run from the fifth level down to the first, which puts the best ask right above the
// best bid. Loops that fill rows with these marks must therefore count from index 4 down to 0.
const char* const kAskMarks[5] = {"⑤", "④", "③", "②", "①"};
const char* const kBidMarks[5] = {"①", "②", "③", "④", "⑤"};

// Bit 4 of the window style leaves out the lighter separators.
BOOL LightSeparators() { return !GetPublicData()->TestStyleBits(0x10); }

}  // namespace

// The runtime class creation of DECLARE_DYNCREATE needs a constructor without arguments; a table
// made this way keeps the QUOTE_STOCK variant.
CDrawRStockInfo::CDrawRStockInfo() = default;

CDrawRStockInfo::CDrawRStockInfo(const RECT* area, int variant) : CDrawRTable(area), m_nVariant(variant) {
  m_nStyle &= ~(TABLE_EDGE_LEFT | TABLE_EDGE_RIGHT);
  m_nStyle |= TABLE_LABELS | TABLE_FIXED_ROWS | TABLE_EDGE_BOTTOM | TABLE_EDGE_TOP;
  // Must come after the line that switches these two edges on, because it takes them off again
  // when style bit 0x1 is clear.
  if (!GetPublicData()->TestStyleBits(0x1)) m_nStyle &= ~(TABLE_EDGE_TOP | TABLE_EDGE_BOTTOM);
  SetDisplayName("[个股-右小图基本信息]");
}

// Lays out 42 rows, 21 to a group: twenty prices and the last trade, then twenty volumes and the
// IOPV. Volume i thus stands beside price i, and FillEtfQuote relies on this order.
void CDrawRStockInfo::SetupEtfRows(CQvViewObj* host) {
  const COLORREF* fixed = PanelColour(5);
  const BOOL light = LightSeparators();
  std::vector<TableItemDef> rows;
  // The returned reference points into the vector and is good only until the next row is added, so
  // set a row's separator before adding another.
  auto row = [&](const CString& label, const COLORREF* value) -> TableItemDef& {
    rows.emplace_back(0, label, 0x0A00, 2, fixed, value);
    return rows.back();
  };
  // Four runs of five prices, each with a separator under it (the basket's lighter).
  const struct {
    const char* label;
    const char* const* marks;
    bool lightOnly;
  } runs[] = {{"股票卖", kAskMarks, true}, {"ETF买", kBidMarks, false}, {"股票买", kAskMarks, true},
              {"ETF卖", kBidMarks, false}};
  for (const auto& run : runs)
    for (int i = 0; i < 5; ++i) {
      TableItemDef& price = row(CString(run.label) + run.marks[i], nullptr);
      if (i == 4 && (!run.lightOnly || light)) price.Separated();
    }
  row("成交", nullptr);
  // The volumes beside the twenty prices.
  for (int i = 0; i < 20; ++i) {
    TableItemDef& volume = row("", PanelColour(13));
    // Volumes 4 and 14 end the basket runs and 9 and 19 the fund's own, so the separators continue
    // those under the prices in the first group.
    if ((i == 4 || i == 14) && light) volume.Separated();
    if (i == 9 || i == 19) volume.Separated();
  }
  TableItemDef& iopv = row(" IOPV", PanelColour(13));
  if (light) iopv.Separated();
  SetupTwoGroups(rows, host);
}

// Both groups need the same number of rows to line up, so the callers pass an even list whose
// second half starts the second group.
void CDrawRStockInfo::SetupTwoGroups(const std::vector<TableItemDef>& rows, CQvViewObj* host) {
  // One value column (its title only sizes it), the rows in two groups side by side.
  std::vector<TableItemDef> columns{TableItemDef(0, "12345", 0x0300, 1, PanelColour(5), nullptr)};
  m_nUsedRows = (int)rows.size();
  TableSetup setup = PanelTableSetup(2003, columns, rows, host);
  setup.nGroups = 2;
  SetupTable(setup);
}

// The length is checked before anything is read, and `out` is left untouched when FALSE is
// returned. Fields are copied with memcpy because the packet gives no alignment for them. A level
// takes 8 bytes, a float price and then a 32-bit volume, so the fund's second bid is at 40 + 24 +
// 8 = 72.
BOOL ReadEtfQuoteAnswer(const BYTE* data, int received, EtfQuote* out) {
  // The head and code, the fund's trade block, its quote block, the basket, the IOPV.
  constexpr int kOwn = 40, kBasketBids = 152, kBasketAsks = 192, kIopv = 264, kSize = 304;
  if (!data || !out || received < kSize) return FALSE;
  WORD market;
  memcpy(&market, data + 8, 2);
  if (MarketCategory(market) != 0x1000 || MarketKind(market) != 9) return FALSE;
  // For example 12.345 becomes 12345. The bound of 2,000,000 keeps the product within
  // 2,000,000,000, which still fits an int; NaN and infinity give 0.
  auto yuan = [&](int at) {
    float v;
    memcpy(&v, data + at, 4);
    // Thousandths of the price; a value beyond the int range is no price.
    return std::isfinite(v) && std::fabs(v) < 2.0e6f ? (int)std::lround((double)v * 1000.0) : 0;
  };
  auto volume = [&](int at) {
    DWORD v;
    memcpy(&v, data + at, 4);
    return v;
  };
  *out = EtfQuote{};
  out->nNew = yuan(kOwn + 12);
  for (int k = 0; k < 5; ++k) {
    out->bids[k] = {yuan(kOwn + 24 + 8 * k), volume(kOwn + 28 + 8 * k)};
    out->asks[k] = {yuan(kOwn + 64 + 8 * k), volume(kOwn + 68 + 8 * k)};
    out->basketBids[k] = {yuan(kBasketBids + 8 * k), volume(kBasketBids + 4 + 8 * k)};
    out->basketAsks[k] = {yuan(kBasketAsks + 8 * k), volume(kBasketAsks + 4 + 8 * k)};
  }
  SHORT hand;
  memcpy(&hand, data + kOwn + 104, 2);
  out->nHandSize = hand;
  out->nIopv = yuan(kIopv);
  return TRUE;
}

void CDrawRStockInfo::FillEtfQuote(const EtfQuote& q, int prevClose) {
  if (!GetStock()) return;
  const CStockInfo& etf = *GetStock();
  const int p = prevClose >= 1 ? prevClose : etf.m_nPrevClose;
  const int unit = GetPriceUnitOfCode(&etf.m_code), decimals = GetDisplayDecimals(&etf.m_code);
  // The lot comes from the quote when positive, else from the code, and is never below 1 because
  // the volumes are divided by it. With a lot of 100, a volume of 25050 shows as 250.
  const DWORD lot = (DWORD)std::max(1, q.nHandSize > 0 ? (int)q.nHandSize : GetHandSize(&etf.m_code, 0));
  using paneltext::Unsigned;
  auto price = [&](int value) { return paneltext::Long(value, p, unit, decimals); };
  int row = 0;
  // Each call moves on one row, so a value that is left out or added shifts all the cells after
  // it.
  auto put = [&](const CString& text) { SetCellText(0, row++, text); };
  for (int i = 4; i >= 0; --i) put(price(q.basketAsks[i].nPrice));
  for (int i = 0; i < 5; ++i) put(price(q.bids[i].nPrice));
  for (int i = 4; i >= 0; --i) put(price(q.basketBids[i].nPrice));
  for (int i = 0; i < 5; ++i) put(price(q.asks[i].nPrice));
  put(price(q.nNew));
  for (int i = 4; i >= 0; --i) put(Unsigned(q.basketAsks[i].dwVolume / lot, 1, 0));
  for (int i = 0; i < 5; ++i) put(Unsigned(q.bids[i].dwVolume / lot, 1, 0));
  for (int i = 4; i >= 0; --i) put(Unsigned(q.basketBids[i].dwVolume / lot, 1, 0));
  for (int i = 0; i < 5; ++i) put(Unsigned(q.asks[i].dwVolume / lot, 1, 0));
  put(price(q.nIopv));
}

// The base class builds the ordinary quote request, whose buffer is still the return value. The
// basket request goes out as an extra packet, and its length must be added to `lengths` at the
// same time to keep the two arrays parallel. Without both arrays it is not made.
BYTE* CDrawRStockInfo::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b,
                                    CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  BYTE* quotes = CDrawRTable::MakeRequests(code, serial, length, a, b, packets, lengths);
  CStockInfo* stock = GetStock();
  if (m_nVariant == QUOTE_ETF && stock && packets && lengths) {
    SHORT own = 0;
    packets->Add(NewCodeRequest(ANSWER_ETF, serial, this, stock->m_code, &own));
    lengths->Add(own);
  }
  return quotes;
}

// Stocks and funds get 18 rows to a group, bonds 17. A row added for one variant needs a partner
// in the other group and a matching put in FillQuote at the same position.
void CDrawRStockInfo::SetupRows(CQvViewObj* host) {
  if (m_nVariant == QUOTE_ETF) return SetupEtfRows(host);
  const COLORREF* fixed = PanelColour(5);
  const BOOL light = LightSeparators();
  std::vector<TableItemDef> rows;
  auto row = [&](LPCSTR label, const COLORREF* value, WORD flags = 0x0A00) -> TableItemDef& {
    rows.emplace_back(0, label, flags, 2, fixed, value);
    return rows.back();
  };
  auto lightSep = [&](TableItemDef& item) {
    if (light) item.Separated();
  };
  row("委比", nullptr, 0x8A00);
  for (int i = 0; i < 5; ++i) {
    TableItemDef& ask = row(CString("卖") + kAskMarks[i], nullptr);
    if (i == 4) lightSep(ask);
  }
  for (int i = 0; i < 5; ++i) {
    TableItemDef& bid = row(CString("买") + kBidMarks[i], nullptr);
    if (i == 4) bid.Separated();
  }
  row("成交", nullptr);
  row("涨跌", nullptr, 0x2A00);
  row("幅度", nullptr, 0x8A00);
  row("总手", PanelColour(12));
  // The variants part here: funds show a net value in place of the turnover, bonds the turnover
  // alone, and stocks the turnover and the current hands.
  if (m_nVariant == QUOTE_FUND) {
    lightSep(row("净值", PanelColour(13)));
  } else if (m_nVariant == QUOTE_BOND) {
    lightSep(row("换手", PanelColour(13)));
  } else {
    row("换手", PanelColour(13));
    lightSep(row("现手", PanelColour(13)));
  }
  if (m_nVariant == QUOTE_BOND) {
    row("利息", fixed);
  } else {
    lightSep(row("外盘", PanelColour(9)));
  }
  if (m_nVariant == QUOTE_FUND) row("累计净值", PanelColour(13));
  // The difference of the sides keeps its minus: more asked than bid reads "-30".
  row(" 委差", nullptr, 0x8A00).Separated();
  // These ten volumes stand beside the ten prices of the first group, since one row precedes them
  // in either group; the separators after the fifth and tenth match as well.
  for (int i = 0; i < 10; ++i) {
    TableItemDef& volume = row("", PanelColour(13));
    if (i == 4) lightSep(volume);
    if (i == 9) volume.Separated();
  }
  for (LPCSTR label : {" 均价", " 开盘", " 最高", " 最低"}) row(label, nullptr);
  TableItemDef& ratio = row(" 量比", PanelColour(13));
  if (m_nVariant == QUOTE_BOND) {
    lightSep(ratio);
    lightSep(row(" 全价", fixed));
  } else {
    if (m_nVariant == QUOTE_STOCK) lightSep(row(" 总额", PanelColour(13)));
    lightSep(row(" 内盘", PanelColour(10)));
  }
  // A blank row that brings the second group of a fund to 18 rows, level with the first, which has
  // the extra cumulative value.
  if (m_nVariant == QUOTE_FUND) row(" ", PanelColour(13));
  SetupTwoGroups(rows, host);
}

// Writes the rows in the order of SetupRows, branching on the variant at the same places. Does
// nothing while the table has no stock.
void CDrawRStockInfo::FillQuote(const PanelStockQuote& q, const PanelTradeBlock& t, int prevClose) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  using namespace paneltext;
  const CodeInfo& code = stock->m_code;
  const int u = GetPriceUnitOfCode(&code);
  const int d = GetDisplayDecimals(&code);
  int lot = GetHandSize(&code, q.nHandSize);
  if (lot < 1) lot = 100;
  // Order volumes are divided by v and traded volumes by lot; the two differ only for market
  // 0x110A, where v is fixed at 100.
  const int v = code.wMarketType == 0x110A ? 100 : lot;
  const int p = prevClose >= 1 ? prevClose : stock->m_nPrevClose;
  const CString invalid = InvalidText();
  auto price = [&](int value) { return Long(value, p, u, d); };
  int row = 0;
  auto put = [&](const CString& text) { SetCellText(0, row++, text); };

  // Summed in 64 bits, as five 32-bit volumes can exceed 32 bits together.
  long long bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) bids += q.bids[i].dwVolume, asks += q.asks[i].dwVolume;
  if (bids + asks != 0 && bids != asks) {
    // Worked in hundredths of a percent: bids of 300 against asks of 100 give 200 * 10000 / 400 =
    // 5000, that is 50.00 percent. Empty or equal sides get the invalid text, which also keeps the
    // divisor from being 0.
    const double ratio = (double)(bids - asks) * 10000.0 / (double)(bids + asks);
    put(Long((int)std::lround(ratio), 0, 100, 2, NUMBER_PERCENT));
  } else {
    put(invalid);
  }
  for (int i = 4; i >= 0; --i) put(price(q.asks[i].nPrice));
  for (int i = 0; i < 5; ++i) put(price(q.bids[i].nPrice));
  put(price(q.nNew));
  // Without a last trade or a previous close there is no change to show, and the percentage below
  // divides by p.
  const BOOL traded = q.nNew >= 1 && p >= 1;
  // Prices of a station are any int: the change is taken in doubles and saturates.
  const double change = (double)q.nNew - p;
  put(traded ? Long(TruncateToInt(change), 0, u, d) : invalid);
  put(traded ? Double(change * 100.0 / p, 0, 1, 2, NUMBER_PERCENT) : invalid);
  put(Hands(q.dwVolume / (DWORD)lot));
  if (m_nVariant == QUOTE_FUND) {
    put(Double(q.nExtra, 0, 10000, 2));
  } else {
    CurrentFinance* finance = FindFinanceRecord(&code);
    if (!finance) {
      put(invalid);
    } else {
      double shares = GetScaledShareField(finance, &code);
      // An invalid or negative share count becomes 0, so the base is 0 and the cell shows the
      // invalid text instead of a division by zero.
      if (shares == INVALID_FIELD_VALUE || shares < 0) shares = 0;
      const double base = shares > 10000 ? shares * lot * 0.0001 : shares * lot;
      put(base > 0 ? Double(q.dwVolume / base, 0, 100, 2, NUMBER_PERCENT) : invalid);
    }
  }
  if (m_nVariant == QUOTE_BOND) {
    put(Double(q.nExtra, 0, 100, 2, NUMBER_NO_PLUS | NUMBER_NO_MINUS));
  } else if (m_nVariant == QUOTE_STOCK) {
    put(Long(t.nCurVolume / lot, 0, 1, 0));
    put(Hands(t.nOuterVolume / lot));
  } else {
    put(Hands(t.nOuterVolume / lot));
    // Each fund value on its own row: the cumulative net value under its label.
    put(Double(t.nFourth, 0, 10000, 2));
  }
  // The difference is divided while still 64 bits wide and truncates toward zero: -140 with v at
  // 100 gives -1.
  put(Long((int)((bids - asks) / v), 0, 1, 0));
  for (int i = 4; i >= 0; --i) put(Unsigned(q.asks[i].dwVolume / (DWORD)v, 1, 0));
  for (int i = 0; i < 5; ++i) put(Unsigned(q.bids[i].dwVolume / (DWORD)v, 1, 0));
  // 0 stands for no average and shows as the invalid text. With a price unit of 1000, an amount of
  // 1,050,000 over 100,000 shares gives 10500.
  int average = 0;
  if (q.dwVolume != 0) {
    // The amount over the shares traded: the volume counts shares whatever the lot (taking it as
    // lots of 100 read a stock of 1000 to the lot at ten times its price).
    double value = (double)q.fAmount * u / (double)q.dwVolume;
    if (MarketCategory(code.wMarketType) == 0x1000 && MarketKind(code.wMarketType) == 3) value *= 10;
    average = TruncateToInt(value);
  }
  put(average ? price(average) : invalid);
  put(price(q.nOpen));
  put(price(q.nHigh));
  put(price(q.nLow));
  if (stock->m_nAvgVolume > 0) {
    const int minutes = GetDayMinuteCount(code.wMarketType);
    // The ratio arrives in hundredths, so 150 shows as 1.50. It needs the minutes traded so far,
    // which for a past day are the point count set in OnCommData.
    put(Long(VolumeRatioHundredths(q.dwVolume, lot, minutes, t.wMinutes, stock->m_nAvgVolume), 0, 100, 2));
  } else {
    put(invalid);
  }
  if (m_nVariant == QUOTE_BOND) {
    // Interest counts hundredths and is brought to thousandths before it is added: a price of
    // 100000 with interest of 125 gives 101250.
    if (q.nNew != 0) put(price(TruncateToInt(q.nNew + q.nExtra * 10.0)));
    return;
  }
  if (m_nVariant == QUOTE_STOCK) {
    // Amounts above 1e8 are shown in units of 1e8 with two decimals, so 250,000,000 reads 2.50;
    // those above 10000 are shown in units of 10000 without decimals.
    const double a = q.fAmount;
    if (a > 1e8)
      put(Double(a, 0, 100000000, 2) + "亿");
    else if (a > 10000)
      put(Double(a, 0, 10000, 0) + "万");
    else
      put(Double(a * 100, p, 1, 0));
  }
  put(Hands(t.nInnerVolume / lot));
  if (m_nVariant == QUOTE_FUND) put(" ");
}

// Returns 1 only when an answer was taken and the table redrawn. TABLE_NO_INPUT marks a history
// table, which ignores live answers, just as a live table ignores past days.
int CDrawRStockInfo::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type)) return 0;
  const BOOL live = !TestStyle(TABLE_NO_INPUT);
  if (m_nVariant == QUOTE_ETF) {
    if (!live) return 0;
    if (type == ANSWER_ETF) {
      // The whole quote with the basket, of this ETF only.
      EtfQuote quote;
      if (!IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code) ||
          !ReadEtfQuoteAnswer(data, received, &quote))
        return 0;
      // Replaced only after the code and the layout have been accepted, so a refused answer leaves
      // the last quote on show.
      m_etf = quote;
    } else {
      // A real-time record holds the fund's own levels (in the price unit); the basket stays.
      PanelStockQuote own{};
      PanelTradeBlock trade;
      if (!ReadLiveQuote(data, received, type, (int)sizeof own, &trade, &own)) return 0;
      if (MarketKind(GetStock()->m_code.wMarketType) != 9) return 0;
      for (int k = 0; k < 5; ++k) m_etf.bids[k] = own.bids[k], m_etf.asks[k] = own.asks[k];
      m_etf.nNew = own.nNew;
      // A record without a lot size must not wipe out the one already known.
      if (own.nHandSize > 0) m_etf.nHandSize = own.nHandSize;
    }
    FillEtfQuote(m_etf, 0);
    Redraw();
    return 1;
  }
  // The market's own part: 112 bytes for stocks, less for Hong Kong and futures; the rest stays 0.
  const int body = QuoteBodySize();
  // Zeroed first because a market with a shorter body fills only the front of the struct.
  // QuoteBodySize must not exceed the size of this struct, as the past-day case copies that many
  // bytes into it.
  PanelStockQuote quote{};
  PanelTradeBlock trade;
  int prevClose = 0;
  auto ownHead = [&]() { return IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code); };
  BOOL filled = FALSE;
  switch (type) {
    case ANSWER_PUSH_QUOTES:
    case ANSWER_QUOTE:
    case ANSWER_TREND_HEAD:
    case ANSWER_HISTORY_HEAD:
      filled = live && ReadLiveQuote(data, received, type, body, &trade, &quote);
      break;
    case ANSWER_DAY:
    case ANSWER_LEAD_DAY:
      // A past day's quote: only on history pages.
      if (!live && ownHead() && received >= 16 + 124) {
        // The previous close is at 20, the quote starts at 24 and the point count is at 136; the
        // check for 140 bytes covers all three.
        memcpy(&prevClose, data + 20, 4);
        memcpy(&quote, data + 24, body);
        // The trade block is not taken from a past-day answer, so its volumes show as 0; only the
        // minutes are set, from the point count.
        memset(&trade, 0, sizeof trade);
        SHORT points;
        memcpy(&points, data + 136, 2);
        trade.wMinutes = (WORD)points;
        HistoryPrevClose() = prevClose;
        filled = TRUE;
      }
      break;
    default:
      break;
  }
  if (!filled) return 0;
  // For live answers prevClose is still 0 here, which makes FillQuote use the stock's own; a past
  // day brings its own.
  FillQuote(quote, trade, prevClose);
  Redraw();
  return 1;
}
