/*
 * Turns raw quote, trade and statistics blocks, read by byte offset, into the texts of the Hong
 * Kong quote tables. In a live table OnCommData sends a statistics answer to FillStatistics and
 * another accepted answer, once unpacked, to FillLive. PutLabelled goes by a row's label, so
 * labels in the row setup and in the fill methods must agree to the last space; the compact quote,
 * the bid/ask table and a few value rows go by position instead. The rows have to be set up before
 * data arrives. The bid/ask table also keeps its last quote, from which Draw paints the levels.
 */
#include "charts/rightpanels/DrawRHKTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NumberConvert.h"
#include "chartbase/NumberText.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/ColorSetting.h"
#include "foundation/SharedUtils.h"
#include "market/HKStaticData.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/QvChildFrameComm.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

// Colour and font items of the Hong Kong tables.
enum : int {
  ITEM_BACKGROUND = 4, ITEM_FIXED = 5, ITEM_NAME = 6, ITEM_TOTAL = 12, ITEM_CURRENT = 13, ITEM_AMOUNT = 14,
  ITEM_GRID = 17, ITEM_BUY_TITLE = 129, ITEM_SELL_TITLE = 130,
  FONT_FIXED = 2003, FONT_NAME_TITLE = 2004, FONT_TITLE_CODE = 2020, FONT_BID_ASK = 2027,
};

template <class T>
T TableAt(const BYTE* block, int offset) {
  // The block is plain bytes with no promise of alignment, so the value is copied out and not read
  // through a cast pointer. The offset is not checked here: the caller must know that the block
  // reaches offset + sizeof(T).
  T value;
  memcpy(&value, block + offset, sizeof value);
  return value;
}

// value / divisor with decimals, or the invalid text when the divisor is not positive.
CString Ratio(double value, double divisor, int decimals, BYTE flags = 0) {
  // Written as a negated test so that a NaN divisor also gives the invalid text.
  if (!(divisor > 0)) return InvalidText();
  return paneltext::Double(value / divisor, 0, 1, decimals, flags);
}

CString TableCountText(int value) {
  CString text;
  text.Format(" %d", value);
  return text;
}

TableItemDef Row(LPCSTR label, WORD flags, const COLORREF* value = nullptr) {
  return TableItemDef(0, label, flags, 2, PanelColour(ITEM_FIXED), value);
}

}  // namespace

// Both limits are exclusive: 1,000 stays unscaled and 1,000,000 is still shown in thousands, while
// 2,500 becomes 2.50 with K. Negative values are not scaled.
CString HKUnitsText(double value) {
  if (value > 1000000.0) return paneltext::Double(value, 0, 1000000, 2) + "M";
  if (value > 1000.0) return paneltext::Double(value, 0, 1000, 2) + "K";
  return paneltext::Double(value, 0, 1, 0);
}

// ---- the compact quote

CDrawRHKQuote::CDrawRHKQuote(const RECT* area) : CDrawRStockInfo(area, QUOTE_STOCK) { m_nStyle = 0x9C00; }

// FillQuote writes its cells by position, so the order of these ten rows has to match its ten put
// calls.
void CDrawRHKQuote::SetupRows(CQvViewObj* host) {
  std::vector<TableItemDef> rows{Row("成交", 0x4A00),
                                 Row("涨跌", 0x6A00),
                                 Row("幅度", 0x8A00),
                                 Row("总量", 0x0A00, PanelColour(ITEM_TOTAL)),
                                 Row("现量", 0x0A00, PanelColour(ITEM_CURRENT)),
                                 Row(" 均价", 0x4A00),
                                 Row(" 开盘", 0x4A00),
                                 Row(" 最高", 0x4A00),
                                 Row(" 最低", 0x4A00),
                                 Row(" 量比", 0x0A00, PanelColour(ITEM_CURRENT))};
  SetupValueColumn(rows, "12345", 0x0300, 1, 2, host);
}

void CDrawRHKQuote::FillQuote(const PanelStockQuote& quote, const PanelTradeBlock& trade, int prevClose) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  const BYTE* b = reinterpret_cast<const BYTE*>(&quote);
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code)), d = GetDisplayDecimals(&code);
  const int ref = prevClose > 0 ? prevClose : stock->m_nPrevClose;
  // The trading unit of the quote is kept for the code (a quote without one changes nothing).
  if (TableAt<int>(b, 104) > 0) SetHKStaticEntry(&code, TableAt<int>(b, 104));
  using paneltext::Long;
  const int last = TableAt<int>(b, 12);
  const DWORD volume = TableAt<DWORD>(b, 16);
  // While last is 0 there is no trade to compare; without this test the change would show as minus
  // the whole close, or minus 100 percent.
  const BOOL moved = last > 0 && ref > 0;
  int row = 0;
  auto put = [&](const CString& text) { SetCellText(0, row++, text); };
  put(Long(last, ref, u, d));
  put(moved ? Long(last - ref, 0, u, d) : InvalidText());
  put(moved ? paneltext::Double((double)(last - ref) * 100.0, 0, ref, 2, NUMBER_PERCENT) : InvalidText());
  put(paneltext::Hands(volume));
  put(paneltext::Unsigned((DWORD)trade.nCurVolume, 1, 0));
  // Amount over shares, brought into the price unit like the other prices. An amount of 1,050,000
  // for 100,000 shares at unit 1000 gives 10500. No volume gives 0 instead of a division by zero.
  const int average = volume ? TruncateToInt((double)TableAt<float>(b, 20) * u / volume) : 0;
  put(Long(average, ref, u, d));
  put(Long(TableAt<int>(b, 0), ref, u, d));
  put(Long(TableAt<int>(b, 4), ref, u, d));
  put(Long(TableAt<int>(b, 8), ref, u, d));
  const DWORD base = (DWORD)stock->m_nAvgVolume;
  const int minutes = GetDayMinuteCount(code.wMarketType);
  // Volume per elapsed minute against the average per minute, in hundredths. With 330 minutes a
  // day, wMinutes 109, 600,000 shares and a base of 1,200,000 this is 600,000 * 330 * 100 / (110 *
  // 1,200,000) = 150, shown as 1.50. The + 1.0 keeps the divisor above 0 when wMinutes is 0.
  const int ratio = base ? TruncateToInt(std::round((double)volume * minutes * 100.0 / ((trade.wMinutes + 1.0) * base))) : 0;
  put(Long(ratio, 0, 100, 2));
}

// ---- live tables

int CDrawRHKLiveTable::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (TestStyle(TABLE_NO_INPUT) || !TakeAnswer(notice, &data, &received, &type)) return 0;
  if (type == ANSWER_HK_STATISTICS) {
    // The length is tested first, so the code at byte 8 is read only from an answer that is long
    // enough.
    if (received < HK_STATISTICS_LENGTH || !IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code))
      return 0;
    FillStatistics(data);
  } else {
    // These buffers end with the call, so a FillLive that needs the quote later has to copy it, as
    // the bid/ask table does.
    BYTE trade[sizeof(PanelTradeBlock)], quote[HK_QUOTE_SIZE];
    if (!ReadLiveQuote(data, received, type, HK_QUOTE_SIZE, trade, quote)) return 0;
    FillLive(quote, trade, 0);
  }
  Redraw();
  return 1;
}

// The table must already hold a stock. GetStock cannot be called on a const object, hence the
// cast; nothing is changed through it.
CString CDrawRHKLiveTable::Price(int value, int base) const {
  const CodeInfo& code = const_cast<CDrawRHKLiveTable*>(this)->GetStock()->m_code;
  return paneltext::Long(value, base, std::max(1, GetPriceUnitOfCode(&code)), GetDisplayDecimals(&code));
}

int CDrawRHKLiveTable::Reference(int ref) const {
  return ref > 0 ? ref : const_cast<CDrawRHKLiveTable*>(this)->GetStock()->m_nPrevClose;
}

BYTE* CDrawRHKLiveTable::StatisticsRequest(int serial, SHORT* length) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  return stock ? NewCodeRequest(ANSWER_HK_STATISTICS, serial, this, stock->m_code, length) : nullptr;
}

// ---- the text quote

namespace {

// The labels are also the keys that FillLive passes to PutLabelled, so " 溢价 %" has to keep its
// leading and its inner space.
const struct {
  const char* label;
  WORD flags;
} kTextQuoteRows[] = {
    {"开盘价", 0x4A00}, {"最高价", 0x4A00},   {"最低价", 0x4A00},   {"昨收价", 0x4A00},  {"按盘价", 0x4A00},
    {"涨跌", 0x6A00},   {"幅度", 0x8A00},     {"成交股数", 0x8A00}, {"成交金额", 0x8A00}, {"交易宗数", 0x8A00},
    {"交易单位", 0x8A00}, {"平衡价格", 0x4A00}, {"平衡成交", 0x0A00}, {"市盈率", 0x8A00},   {"周息率%", 0x8A00},
    {" 溢价 %", 0x8A00}, {"认股价", 0x8A00},   {"加权均价", 0x8A00}, {"买价差", 0x8A00},   {"卖价差", 0x8A00},
};

}  // namespace

CDrawRHKTextQuote::CDrawRHKTextQuote(const RECT* area, int variant) : CDrawRHKLiveTable(area), m_nVariant(variant) {
  if (GetPublicData()->TestStyleBits(0x84)) {
    m_nStyle |= 0x4009000;
  } else {
    m_nStyle &= ~0x0B00;
    m_nStyle |= 0x4009400;
  }
  SetDisplayName("[港股-文本报价]");
}

void CDrawRHKTextQuote::Init(CQvViewObj* host) {
  std::vector<TableItemDef> rows;
  for (const auto& r : kTextQuoteRows)
    rows.push_back(Row(r.label, r.flags, strcmp(r.label, "成交金额") == 0 ? PanelColour(ITEM_AMOUNT) : nullptr));
  SetupValueColumn(rows, "", 0x0300, 1, 1, host);
}

void CDrawRHKTextQuote::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  CDrawRTable::SetStocks(records, count, host);
  if (!records || count < 1) return;
  // Shows the trading unit from the static data at once, before the first quote arrives. A value
  // below 1 leaves the row alone.
  const int unit = GetHKStaticValue(&records[0].m_code);
  if (unit >= 1) PutLabelled("交易单位", TableCountText(unit));
}

void CDrawRHKTextQuote::FillLive(const BYTE* b, const BYTE* t, int refIn) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code)), d = GetDisplayDecimals(&code);
  const int ref = Reference(refIn);
  const int unit = TableAt<int>(b, 104) > 0 ? TableAt<int>(b, 104) : 1;
  SetHKStaticEntry(&code, unit);
  const int last = TableAt<int>(b, 12);
  const DWORD volume = TableAt<DWORD>(b, 16);
  const float amount = TableAt<float>(b, 20);
  const BOOL moved = last > 0 && ref > 0;
  PutLabelled("开盘价", Price(TableAt<int>(b, 0), ref));
  PutLabelled("最高价", Price(TableAt<int>(b, 4), ref));
  PutLabelled("最低价", Price(TableAt<int>(b, 8), ref));
  PutLabelled("昨收价", Price(ref, ref));
  PutLabelled("按盘价", Price(last, ref));
  PutLabelled("涨跌", moved ? paneltext::Long(last - ref, 0, u, d) : InvalidText());
  PutLabelled("幅度", moved ? paneltext::Double((double)(last - ref) * 100.0, 0, ref, 2, NUMBER_PERCENT) : InvalidText());
  PutLabelled("成交股数", HKUnitsText(volume));
  PutLabelled("成交金额", HKUnitsText(amount));
  PutLabelled("交易宗数", HKUnitsText(TableAt<int>(t, 16)));
  PutLabelled("交易单位", TableCountText(unit));
  PutLabelled("平衡价格", Price(TableAt<int>(b, 96), ref));
  PutLabelled("平衡成交", HKUnitsText(TableAt<int>(b, 100)));
  // Byte 32 of the quote is used differently by variant: variant 1 prints it in the yield row, the
  // others in the ratio row. Variant 1 takes the ratio from the trade block in hundredths, so 1234
  // reads 12.34; the others take the yield from the static record.
  if (m_nVariant == 1) {
    PutLabelled("市盈率", paneltext::Unsigned(TableAt<DWORD>(t, 20), 100, 2));
    PutLabelled("周息率%", paneltext::Long(TableAt<int>(b, 32), 0, u, d, NUMBER_NO_PLUS | NUMBER_NO_MINUS));
  } else {
    PutLabelled("市盈率", Price(TableAt<int>(b, 32), ref));
    const BYTE* record = FindHKStatic(&code);
    // The float at byte 128 ends at byte 132, so a missing or shorter record counts as a yield of
    // 0.
    const float yield = record && GetHKStaticRecordSize(&code) >= 132 ? TableAt<float>(record, 128) : 0.0f;
    PutLabelled("周息率%", paneltext::Double(yield, 0, 1, d, NUMBER_NO_PLUS | NUMBER_NO_MINUS));
  }
  // The day's average price (amount over shares), in the price unit so that it signs against the close.
  PutLabelled(" 溢价 %", volume ? paneltext::Double((double)amount * u / volume, ref, u, d) : Price(last, ref));
  PutLabelled("认股价", paneltext::Unsigned(TableAt<DWORD>(t, 12), u, d));
  PutLabelled("加权均价", paneltext::Unsigned(TableAt<DWORD>(t, 8), u, d));
}

// ---- the static data page

CDrawRHKStatic::CDrawRHKStatic(const RECT* area, int variant) : CDrawRHKLiveTable(area), m_nVariant(variant) {
  m_nStyle |= 0x4009000;
  SetDisplayName("[港股-静态数据页]");
}

// These labels use full-width brackets and some begin with two spaces, unlike the similar labels
// of the value table. A label copied from there would not match its row here.
void CDrawRHKStatic::Init(CQvViewObj* host) {
  std::vector<TableItemDef> rows{Row("振幅（%）", 0x8A00),   Row("历史波幅（%）", 0x8A00), Row("一个月最高", 0x4A00),
                                 Row("一个月最低", 0x4A00),  Row("股数/宗数", 0x4A00),     Row("  20天均值", 0x4A00),
                                 Row("  50天均值", 0x4A00),  Row("  52周最高", 0x4A00),    Row("  52周最低", 0x4A00),
                                 Row("  金额/宗数", 0x4A00)};
  SetupValueColumn(rows, "", 0x0300, 1, 2, host);
}

BYTE* CDrawRHKStatic::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                   CArray<SHORT, SHORT>*) {
  return StatisticsRequest(serial, length);
}

// The day's span in percent of the low: a high of 10500 and a low of 10000 give 5.000. Ratio turns
// a low or a deal count of 0 into the invalid text. The rows of FillStatistics are not touched.
void CDrawRHKStatic::FillLive(const BYTE* b, const BYTE* t, int) {
  const int high = TableAt<int>(b, 4), low = TableAt<int>(b, 8), deals = TableAt<int>(t, 16);
  PutLabelled("振幅（%）", Ratio(((double)high - low) * 100.0, low, 3));
  PutLabelled("股数/宗数", Ratio(TableAt<DWORD>(b, 16), deals, 0));
  PutLabelled("  金额/宗数", Ratio(TableAt<float>(b, 20), deals, 0));
}

// Prices are compared with the reference at byte 28 of the answer itself, not with the stock's
// previous close. The volatility at byte 76 is in thousandths, so 23456 reads 23.456.
void CDrawRHKStatic::FillStatistics(const BYTE* a) {
  const int ref = TableAt<int>(a, 28);
  PutLabelled("历史波幅（%）", paneltext::Long(TableAt<int>(a, 76), 0, 1000, 3));
  PutLabelled("  20天均值", Price(TableAt<int>(a, 52), ref));
  PutLabelled("  50天均值", Price(TableAt<int>(a, 56), ref));
  PutLabelled("一个月最高", Price(TableAt<int>(a, 60), ref));
  PutLabelled("一个月最低", Price(TableAt<int>(a, 64), ref));
  PutLabelled("  52周最高", Price(TableAt<int>(a, 68), ref));
  PutLabelled("  52周最低", Price(TableAt<int>(a, 72), ref));
}

// ---- the value table

CDrawRHKValue::CDrawRHKValue(const RECT* area) : CDrawRHKLiveTable(area) { m_nStyle |= 0x4000000; }

// Both branches add exactly three rows after the first five. FillStatistics relies on this when it
// writes rows 5 to 7 by position, whatever labels the variant gave them.
void CDrawRHKValue::Init(CQvViewObj* host, int variant) {
  m_nVariant = variant;
  std::vector<TableItemDef> rows{Row("交易单位", 0x4A00), Row("交易币种", 0x8A00), Row("买卖差价", 0x4A00),
                                 Row("振幅(%)", 0x8A00), Row("历史波幅(%)", 0x8A00)};
  if (variant == 1) {
    for (LPCSTR label : {"预期市盈率", "预期周息率", "股价拆让率"}) rows.push_back(Row(label, 0x4A00));
  } else {
    rows.push_back(Row("引申波幅(%)", 0x8A00));
    rows.push_back(Row("控股比率", 0x4A00));
    rows.push_back(Row("有效控股比率", 0x4A00));
  }
  rows.push_back(Row("成交金额", 0x0A00, PanelColour(ITEM_AMOUNT)));
  for (LPCSTR label : {"交易宗数", "分钟均量"}) rows.push_back(Row(label, 0x0A00));
  for (LPCSTR label : {"分钟均额", "股数/宗数", "金额/宗数", "10天均价", "20天均价", "50天均价", "月最高", "月最低",
                       "52周最高", "52周最低"})
    rows.push_back(Row(label, 0x4A00));
  SetupValueColumn(rows, "", 0x0300, 2, GetPublicData()->TestStyleBits(0x84) ? 2 : 1, host);
}

BYTE* CDrawRHKValue::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                  CArray<SHORT, SHORT>*) {
  return StatisticsRequest(serial, length);
}

void CDrawRHKValue::FillLive(const BYTE* b, const BYTE* t, int) {
  CStockInfo* stock = GetStock();
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code));
  const int unit = TableAt<int>(b, 104) > 0 ? TableAt<int>(b, 104) : 1;
  SetHKStaticEntry(&code, unit);
  PutLabelled("交易单位", TableCountText(unit));
  CString spread;
  // GetPriceStep gets prices in currency, so the bid at byte 24 and the ask at byte 28 are divided
  // by the unit first: 50000 at unit 1000 is passed as 50.0.
  spread.Format(" %.3f/%.3f", GetPriceStep((float)TableAt<int>(b, 24) / u, code.wMarketType),
                GetPriceStep((float)TableAt<int>(b, 28) / u, code.wMarketType));
  PutLabelled("买卖差价", spread);
  const int high = TableAt<int>(b, 4), low = TableAt<int>(b, 8), deals = TableAt<int>(t, 16);
  const WORD minutes = TableAt<WORD>(t, 0);
  const DWORD volume = TableAt<DWORD>(b, 16);
  const float amount = TableAt<float>(b, 20);
  PutLabelled("振幅(%)", Ratio(((double)high - low) * 100.0, low, 2));
  // Amounts are in the currency: K and M units as the text quote shows them.
  PutLabelled("成交金额", HKUnitsText(amount));
  PutLabelled("交易宗数", paneltext::Unsigned((DWORD)deals, 1, 0));
  PutLabelled("分钟均量", Ratio(volume, minutes, 0));
  PutLabelled("分钟均额", minutes ? HKUnitsText(amount / minutes) : InvalidText());
  PutLabelled("股数/宗数", Ratio(volume, deals, 0));
  PutLabelled("金额/宗数", Ratio(amount, deals, 0));
}

void CDrawRHKValue::FillStatistics(const BYTE* a) {
  CStockInfo* stock = GetStock();
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code));
  const int ref = TableAt<int>(a, 28);
  PutLabelled("交易单位", TableCountText(GetHKStaticValue(&code)));
  PutLabelled("交易币种", " HKD()");
  // Both halves get the step at the answer's reference price; the next live quote replaces them
  // with the steps at bid and ask.
  const float step = GetPriceStep((float)ref / u, code.wMarketType);
  CString spread;
  spread.Format(" %.3f/%.3f", step, step);
  PutLabelled("买卖差价", spread);
  // Emptied here and filled again by FillLive from the high and low of a quote.
  PutLabelled("振幅(%)", "");
  auto thousandths = [](int value) { return paneltext::Long(value, 0, 1000, 3); };
  PutLabelled("历史波幅(%)", thousandths(TableAt<int>(a, 76)));
  const int firstRatio = 5;
  if (m_nVariant == 1) {
    SetCellText(0, firstRatio, thousandths(TableAt<int>(a, 36)));
  } else {
    const BYTE* record = FindHKStatic(&code);
    // The float at byte 132 ends at byte 136. A missing or shorter record gives 0; otherwise the
    // value is divided by 1000, the same scale as the two rows after it.
    const BOOL held = record && GetHKStaticRecordSize(&code) >= 136;
    SetCellText(0, firstRatio, paneltext::Double(held ? TableAt<float>(record, 132) / 1000.0 : 0.0, 0, 1, 3));
  }
  SetCellText(0, firstRatio + 1, thousandths(TableAt<int>(a, 40)));
  SetCellText(0, firstRatio + 2, thousandths(TableAt<int>(a, 44)));
  const int minutes = TableAt<int>(a, 16), deals = TableAt<int>(a, 32);
  const DWORD volume = TableAt<DWORD>(a, 20);
  const float amount = TableAt<float>(a, 24);
  PutLabelled("成交金额", HKUnitsText(amount));
  PutLabelled("交易宗数", paneltext::Unsigned((DWORD)deals, 1, 0));
  PutLabelled("分钟均量", Ratio(volume, minutes, 0));
  PutLabelled("分钟均额", minutes > 0 ? HKUnitsText(amount / minutes) : InvalidText());
  PutLabelled("股数/宗数", Ratio(volume, deals, 0));
  PutLabelled("金额/宗数", Ratio(amount, deals, 0));
  const char* const prices[] = {"10天均价", "20天均价", "50天均价", "月最高", "月最低", "52周最高", "52周最低"};
  // The labels follow the order of the block, seven ints from byte 48 on: index 3 reads byte 60,
  // the month's high. Moving a label would pair it with another value.
  for (int i = 0; i < 7; ++i) PutLabelled(prices[i], Price(TableAt<int>(a, 48 + 4 * i), ref));
}

// ---- the bid/ask queues

namespace {

// Shares or orders in K and M from a thousand on.
void Scaled(int value, double* shown, const char** unit) {
  // Below 1000 the result is a fraction of K, such as 0.5 for 500, so the caller prints small
  // values without it.
  if (value >= 1000000)
    *shown = value * 0.000001, *unit = "M";
  else
    *shown = value * 0.001, *unit = "K";
}

}  // namespace

CDrawRHKBidAsk::CDrawRHKBidAsk(const RECT* area) : CDrawRHKLiveTable(area) {
  m_nStyle |= 0x4001000;
  SetDisplayName("[港股-买卖盘报价]");
}

void CDrawRHKBidAsk::Init(CQvViewObj* host) {
  std::vector<TableItemDef> rows;
  // Two groups of 11 rows with the same layout, the bid side first and then the ask side. Rows 4
  // and 15 are the ones in which Draw puts the heads for shares and orders.
  for (int i = 0; i < 22; ++i) {
    const int r = i % 11;
    const WORD flags = r == 0 || r == 2 || r >= 4 ? 0x4A00 : 0xCA00;
    const WORD align = r >= 1 && r <= 3 ? 1 : 2;
    TableItemDef item(0, "", flags, align, PanelColour(ITEM_FIXED), nullptr);
    if (i == 4 || i == 15) item.Separated();
    rows.push_back(item);
  }
  SetupValueColumn(rows, "", 0x8A00, 2, 2, host);
}

void CDrawRHKBidAsk::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  CDrawRTable::SetStocks(records, count, host);
  if (!records || !host) return;
  // With a zeroed block Draw skips the levels of the stock shown before, and BidShare returns 0.5.
  memset(m_lastBlock, 0, sizeof m_lastBlock);
  SetCellText(0, 1, "买入价");
  SetCellText(0, 3, "股数(盘数)");
  SetCellText(0, 10, "卖出价");
  SetCellText(0, 12, "股数(盘数)");
}

CString CDrawRHKBidAsk::FormatQueueLevel(int v, int n) {
  CString text;
  if (v <= 0 || n <= 0) return text;
  double shownV, shownN;
  const char *unitV, *unitN;
  Scaled(v, &shownV, &unitV);
  Scaled(n, &shownN, &unitN);
  if (v < 1000 && n < 1000)
    text.Format(" %d%s (%03d)", v, "", n);
  else if (v < 1000)
    text.Format(" %d%s (%02d%s)", v, "", (int)shownN, unitN);
  else if (n < 1000)
    text.Format(" %.2f%s (%03d)", shownV, unitV, n);
  else
    text.Format(" %.2f%s (%02d%s)", shownV, unitV, (int)shownN, unitN);
  return text;
}

// The bid quantities as a part of both sides' quantities over five levels: 300 against 100 gives
// 0.75. An empty queue gives an even split. The sums are doubles, so large quantities cannot
// overflow an int.
double CDrawRHKBidAsk::BidShare() const {
  double bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) bids += TableAt<int>(m_lastBlock, 36 + 4 * i), asks += TableAt<int>(m_lastBlock, 56 + 4 * i);
  return bids + asks > 0 ? bids / (bids + asks) : 0.5;
}

void CDrawRHKBidAsk::FillLive(const BYTE* b, const BYTE*, int refIn) {
  // Delayed Hong Kong quotes leave the queues as they were.
  if (GetHKDelay() != 0) return;
  memcpy(m_lastBlock, b, sizeof m_lastBlock);
  const int ref = Reference(refIn);
  SetCellText(0, 2, Price(TableAt<int>(b, 24), ref));
  // Read back from the cell with its sign, because Draw picks the colour by the first character
  // and then removes it.
  m_strBidPrice = GetCellText(0, 2) + " ";
  SetCellText(0, 1, "买入价");
  SetCellText(0, 3, "股数(盘数)");
  // The order counts are 16-bit and lie in the opposite order to the quantities: bid quantities at
  // 36 come before ask quantities at 56, but ask counts at 76 come before bid counts at 86. Draw
  // uses the same offsets.
  for (int i = 0; i < 5; ++i) SetCellText(0, 4 + i, FormatQueueLevel(TableAt<int>(b, 36 + 4 * i), TableAt<WORD>(b, 86 + 2 * i)));
  SetCellText(0, 11, Price(TableAt<int>(b, 28), ref));
  m_strAskPrice = GetCellText(0, 11) + " ";
  SetCellText(0, 10, "卖出价");
  SetCellText(0, 12, "股数(盘数)");
  for (int i = 0; i < 5; ++i) SetCellText(0, 13 + i, FormatQueueLevel(TableAt<int>(b, 56 + 4 * i), TableAt<WORD>(b, 76 + 2 * i)));
}

// Paints the table itself from m_lastBlock and the two price strings, without the base Draw. The
// cell texts set by FillLive are not read here, so a change to the shown levels has to be made in
// this method.
void CDrawRHKBidAsk::Draw(CDC* dc, const RECT* clip) {
  CFont* entryFont = m_pFont && m_pFont->font ? dc->SelectObject(m_pFont->font) : nullptr;
  const int mode = dc->SetBkMode(TRANSPARENT);
  DrawFrame(dc);
  // Both exits go through this; without it the caller's dc would keep the font and the text mode
  // chosen here.
  auto restore = [&]() {
    dc->SetBkMode(mode);
    if (entryFont) dc->SelectObject(entryFont);
  };
  RECT first;
  RECT meet;
  if (m_nFirstRow >= m_nUsedRows || !GetCellRect(0, m_nFirstRow, &first) ||
      (clip && !IntersectRect(&meet, clip, &first)))
    return restore();
  const ColorSetting* grid = GetPublicData()->GetColorItem(ITEM_GRID);
  const int bottom = clip ? clip->bottom : m_rcArea.bottom;
  {
    // The braces end the pen's life only after the old pen is back in the dc.
    CPen pen(PS_SOLID, grid && grid->penWidth > 0 ? grid->penWidth : 1, *PanelColour(ITEM_GRID));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(first.right, first.top), dc->LineTo(first.right, bottom);
    dc->SelectObject(old);
  }
  const double share = BidShare();
  RECT row2, row3;
  const int left = m_rcArea.left, right = m_rcArea.right, middle = first.right;
  auto text = [&](const CString& s, RECT r, UINT format, COLORREF colour) {
    dc->SetTextColor(colour);
    dc->DrawText(s, &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  };
  auto signColour = [&](const CString& s) {
    const char c = s.IsEmpty() ? ' ' : s[0];
    return *PanelColour(c == '+' ? 9 : c == '-' ? 10 : 11);
  };
  auto withoutSign = [&](const CString& s) { return !s.IsEmpty() && (s[0] == '+' || s[0] == '-' || s[0] == ' ') ? s.Mid(1) : s; };
  if (GetCellRect(0, 2, &row2) && GetCellRect(0, 3, &row3)) {
    RECT band{left, row2.top - 1, right, row3.bottom - 5};
    dc->FillSolidRect(&band, RGB(156, 148, 156));
    if (CStockInfo* stock = GetStock()) {
      RECT above{left + 2, m_rcArea.top, right, row2.top - 1};
      CFont* old = nullptr;
      if (CFontItem* font = PanelFont(FONT_TITLE_CODE); font && font->font) old = dc->SelectObject(font->font);
      const CString code = GetCodeText(&stock->m_code);
      text(code, above, DT_LEFT, *PanelColour(ITEM_NAME));
      // Measured while the code's font is still selected; after the switch to the name's font the
      // width would be wrong.
      above.left += dc->GetTextExtent(code).cx + 6;
      if (CFontItem* font = PanelFont(FONT_NAME_TITLE); font && font->font) dc->SelectObject(font->font);
      text(stock->GetName(), above, DT_LEFT, *PanelColour(ITEM_NAME));
      if (old) dc->SelectObject(old);
    }
    CFont* old = nullptr;
    if (CFontItem* font = PanelFont(FONT_BID_ASK); font && font->font) old = dc->SelectObject(font->font);
    RECT bid{left + 2, band.top, middle, band.bottom}, ask{middle + 2, band.top, right - 2, band.bottom};
    dc->FillSolidRect(&bid, *PanelColour(ITEM_BACKGROUND));
    dc->FillSolidRect(&ask, *PanelColour(ITEM_BACKGROUND));
    text("买", bid, DT_LEFT, *PanelColour(ITEM_BUY_TITLE));
    text(withoutSign(m_strBidPrice), bid, DT_RIGHT, signColour(m_strBidPrice));
    text("卖", ask, DT_LEFT, *PanelColour(ITEM_SELL_TITLE));
    text(withoutSign(m_strAskPrice), ask, DT_RIGHT, signColour(m_strAskPrice));
    if (old) dc->SelectObject(old);
  }
  // Heads and the five levels of each side: shares on the left of a cell, orders on the right.
  auto shares = [](int v) {
    CString s;
    if (v >= 1000000) s.Format(" %.2fM", v * 0.000001);
    else if (v < 1000) s.Format(" %d", v);
    else s.Format(" %.2fK", v * 0.001);
    return s;
  };
  // Scaled counts keep two decimals here, unlike in FormatQueueLevel: 1,234 orders read 1.23K.
  auto orders = [](int n) {
    CString s;
    if (n >= 1000000) s.Format("%.2fM ", n * 0.000001);
    else if (n < 1000) s.Format("%d ", n);
    else s.Format("%.2fK ", n * 0.001);
    return s;
  };
  const COLORREF fixed = *PanelColour(ITEM_FIXED);
  for (int side = 0; side < 2; ++side) {
    RECT head;
    if (GetCellRect(0, side * 11 + 4, &head)) {
      head.left = side ? middle : left;
      head.right = side ? right : middle;
      text(" 股 数", head, DT_LEFT, fixed);
      text("盘 数 ", head, DT_RIGHT, fixed);
    }
    for (int i = 0; i < 5; ++i) {
      RECT cell;
      if (!GetCellRect(0, side * 11 + 5 + i, &cell)) continue;
      cell.left = side ? middle : left;
      cell.right = side ? right : middle;
      const int v = TableAt<int>(m_lastBlock, (side ? 56 : 36) + 4 * i);
      const int n = TableAt<WORD>(m_lastBlock, (side ? 76 : 86) + 2 * i);
      // A level is skipped only when both numbers are missing. Shares without orders are still
      // drawn, with a count of 0.
      if (v <= 0 && n <= 0) continue;
      text(shares(v), cell, DT_LEFT, fixed);
      text(orders(n), cell, DT_RIGHT, fixed);
    }
  }
  RECT barRow;
  if (GetCellRect(0, 10, &barRow)) {
    // On a width of 200 a share of 0.75 splits at left + 149. A share of 0 would give left - 1,
    // which the max below pulls back to left. Both parts use the same edge, so no gap opens
    // between them.
    const int split = left + (int)((right - left) * share) - 1;
    RECT buy{left, barRow.top, std::max(left, split), barRow.bottom};
    RECT sell{std::max(left, split), barRow.top, right, barRow.bottom};
    dc->FillSolidRect(&buy, *PanelColour(ITEM_BUY_TITLE));
    dc->FillSolidRect(&sell, *PanelColour(ITEM_SELL_TITLE));
  }
  restore();
}
