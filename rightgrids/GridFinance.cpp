/*
 * Fills a two-column grid of captions and values for the focused stock. BuildRequests makes two
 * requests under one serial: the 0x0207 answer fills rows 0 and 1, and the 0x0606 answer is kept
 * whole in m_tradingValues, from which FillTradingValues computes the other sixteen rows. A pushed
 * quote updates that kept record in place and runs the same computation again. Values are taken in
 * only while the grid's parent is a CDefRightChartValue.
 */
#include "rightgrids/GridFinance.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "charts/rightpanels/DrawRTable.h"
#include "companions/RecvSend/CommNotice.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/PacketFields.h"
#include "localdata/LocalDiskLink.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "pageframe/QvChildFrame.h"

namespace {

// The position is the row number: FillLimitPrices writes 0 and 1, FillTradingValues 2 to 17.
// Moving a caption means moving its value there as well.
const char* const kRowCaptions[] = {"涨停价",   "跌停价",   "市盈率",   "换手率",     "流通盘",     "总金额",
                                    "成交笔数", "每笔均量", "每笔均额", "分钟均量",   "分钟均额",   "10天均值",
                                    "20天均值", "50天均值", "一个月最高", "一个月最低", "一年最高", "一年最低"};

CString Printed(const char* format, double value, const char* unit) {
  CString text;
  text.Format(format, value);
  return text + unit;
}

// NaN is tested by itself because comparisons with it are false, so the size test alone would let
// it through.
bool IsMissing(double value) { return std::isnan(value) || std::fabs(value) >= 2147483647.0; }

// The minutes the market of the type has traded so far.
int TradedMinutes(WORD type) {
  // A type without an entry yields 0.
  const StockTypeInfo* entry = GetStockTypeEntry(type);
  return entry ? entry->nCurMinute : 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGridFinance, CGridRightBase)

CGridFinance::CGridFinance() {
  SetDisplayName("[个股-右小图财]");
  RegisterCommDataWindow(this);
}

CGridFinance::~CGridFinance() {
  UnregisterCommDataWindow(this);
  // The grid owns this record; deleting it is harmless when no values ever came.
  delete m_tradingValues;
}

void CGridFinance::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  AddColumnById(11080);
  AddColumnById(11081);
  CGridRightBase::SetupColumns(name);
}

void CGridFinance::Initialize(CQvGridCreateParam* param) {
  CGridRightBase::Initialize(param);
  if (GetFixedRowCount() > 0) {
    SetCellText(0, 11080, "字段", 0x15, nullptr);
    SetCellText(0, 11081, "数据", 0x15, nullptr);
  }
}

BOOL CGridFinance::DrawHeaderCaption(CDC* dc, int, int col, const CRect& rect, CQvGridItem*, CQvGridColumn*) {
  if (!dc || col < 0 || col > 1) return FALSE;
  const char* caption = col == 0 ? "字段" : "数据";
  CRect place(rect);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GridColor("报表表头文本"));
  dc->DrawText(caption, (int)strlen(caption), &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  return TRUE;
}

// The caption column takes its text width but at most half the space, the values get the rest.
// With a caption of 110, a usable width of 300 splits into 110 and 190, one of 200 into 100 and
// 100.
void CGridFinance::FitColumnsToWidth() {
  if (GetColumnCount() != 2 || !::IsWindow(m_hWnd)) return CGridRightBase::FitColumnsToWidth();
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetCellFont(GetFixedRowCount(), 0));
  // The widest caption of the value rows ("一个月最高", "每股未分配(元)"), with a margin.
  const int caption = (int)dc.GetTextExtent("每股未分配(元)").cx + 8;
  dc.SelectObject(old);
  const int width = std::max(0, client.Width() - 2);
  SetColumnWidth(0, std::min(caption, width / 2));
  SetColumnWidth(1, std::max(0, width - std::min(caption, width / 2)));
  InvalidateGrid();
}

// Tells the role by the parent window's class; without such a parent, answers and pushes are
// ignored.
BOOL CGridFinance::InChartValueRole() { return DYNAMIC_DOWNCAST(CDefRightChartValue, GetParent()) != nullptr; }

// Captions stay, the value column is blanked. Dropping the record matters too, since the next push
// would otherwise add to the old stock's figures.
void CGridFinance::ClearValues() {
  delete m_tradingValues;
  m_tradingValues = nullptr;
  for (int r = GetFixedRowCount(); r < GetRowCount(); ++r) SetCellText(r, 11081, "", 0x15, nullptr);
}

// Returns the 0x0606 request and hands the 0x0207 request over through `packets`, its size in
// `lengths` at the same position.
BYTE* CGridFinance::BuildRequests(int*, BYTE serial, SHORT* length, int, CPtrArray* stocksOut, CPtrArray* packets,
                                  CShortArray* lengths) {
  if (length) *length = 0;
  // The answers taken are those of the latest request built, whoever sends it.
  m_nLastSerial = serial;
  CStockInfo* stock = GetFocusStock();
  if (stocksOut && stock) stocksOut->Add(stock);
  if (!stock) return nullptr;
  auto build = [&](WORD type) { return NewCodeRequest(type, serial, RequesterId(), stock->m_code, 1, 28); };
  BYTE* limits = build(0x0207);
  // Ownership of the extra packet passes to the list. If either list is absent, nobody could send
  // or free it, so it is deleted here.
  if (packets && lengths) {
    packets->Add(limits);
    lengths->Add(28);
  } else {
    delete[] limits;
  }
  if (length) *length = 28;
  return build(0x0606);
}

void CGridFinance::OnAnswer(const CommNotice* notice) {
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nTotal < 20) return;
  const BYTE* packet = notice->pData;
  const WORD type = PacketWord(packet);
  if (type == 0x0A01) {
    const BYTE* record = nullptr;
    if (FindStockRecords(packet, notice->nTotal, &record, nullptr, nullptr) >= 0 && record) {
      CodeInfo code;
      memcpy(&code, record, sizeof code);
      OnPushRecord(record, 32 + QuotePartSize(code.wMarketType));
    }
    return;
  }
  if (type != 0x0207 && type != 0x0606) return;
  // Applies to the two answers; pushes were handled above and are matched by stock code in
  // OnPushRecord.
  if ((BYTE)packet[2] != m_nLastSerial) return;
  OnAnswerRecords(packet, notice->nTotal);
}

void CGridFinance::OnAnswerRecords(const BYTE* answer, int total) {
  if (!answer || total < 20 || !InChartValueRole()) return;
  const WORD type = PacketWord(answer);
  if (type == 0x0207) {
    // The body starts at 20 and FillLimitPrices reads two floats up to its byte 16, hence 36.
    if (!AcceptAnswer(answer) || total < 36) return;
    FillLimitPrices(answer + 20);
  } else if (type == 0x0606) {
    // TradingValueRecord maps the packet from its first byte, header included, so the copy starts
    // at `answer` and not behind the header.
    if (total < (int)sizeof(TradingValueRecord)) return;
    if (!m_tradingValues) m_tradingValues = new TradingValueRecord{};
    memcpy(m_tradingValues, answer, sizeof *m_tradingValues);
    FillTradingValues(m_tradingValues);
  } else {
    return;
  }
  InvalidateGrid();
}

void CGridFinance::OnPushRecord(const BYTE* record, int length) {
  CStockInfo* stock = GetContainerStock();
  if (!record || length < 56 || !InChartValueRole() || !stock) return;
  // The record begins with the stock's code; pushes for other stocks stop here.
  if (memcmp(record, &stock->m_code, sizeof(CodeInfo)) != 0) return;
  // A push may come before the answer; counting then starts from a zeroed record.
  if (!m_tradingValues) m_tradingValues = new TradingValueRecord{};
  // Both figures come from this push, the total volume at 48 and the last deal at 12. A total
  // smaller than its own last deal is refused.
  DWORD total, last;
  memcpy(&total, record + 48, 4);
  memcpy(&last, record + 12, 4);
  // An older push than the values shown.
  if (total < last) return;
  TradingValueRecord& r = *m_tradingValues;
  // Each accepted push counts as one trade, while volume, amount and price are replaced by the
  // pushed values.
  r.tradeCount += 1;
  r.volume = total;
  memcpy(&r.amount, record + 52, 4);
  memcpy(&r.price, record + 44, 4);
  CodeInfo code;
  memcpy(&code, record, sizeof code);
  r.minuteCount = TradedMinutes(code.wMarketType);
  FillTradingValues(m_tradingValues);
  InvalidateGrid();
}

void CGridFinance::PriceFormat(int* unit, int* decimals) {
  CStockInfo* stock = GetFocusStock();
  *unit = stock ? std::max(1, GetPriceUnitOfCode(&stock->m_code)) : 1;
  *decimals = stock ? GetDisplayDecimals(&stock->m_code) : 2;
}

// The two limits are floats at offsets 8 and 12 of the body, printed against the previous close,
// or against 0 without a stock.
void CGridFinance::FillLimitPrices(const BYTE* body) {
  if (!body) return;
  int u, d;
  PriceFormat(&u, &d);
  CStockInfo* stock = GetFocusStock();
  const int base = stock ? stock->m_nPrevClose : 0;
  float up, down;
  memcpy(&up, body + 8, 4);
  memcpy(&down, body + 12, 4);
  PutCaptionRow(0, kRowCaptions[0], paneltext::Double(up, base, u, d, 0));
  PutCaptionRow(1, kRowCaptions[1], paneltext::Double(down, base, u, d, 0));
}

// Recomputes rows 2 to 17 from the kept record and the stock's finance data. Missing finance data
// leads to zero values, not to an early return, so each row is rewritten on every call.
void CGridFinance::FillTradingValues(TradingValueRecord* record) {
  if (!record) return;
  TradingValueRecord& r = *record;
  int u, d;
  PriceFormat(&u, &d);
  CStockInfo* stock = GetFocusStock();
  const CurrentFinance* finance = stock ? FindFinanceRecord(&stock->m_code) : nullptr;
  CString rows[18];
  // 市盈率: price over the earnings per share.
  double e = finance ? GetExtraFieldValue(finance, 11195) : 0;
  // Missing earnings become 0, and like losses they print a zero ratio. Scaling by u puts earnings
  // in price units: with u = 100, price 1000 and earnings of 0.5, e is 50 and 1000 / 50 * 100 =
  // 2000, which unit 100 shows as 20.00.
  if (IsMissing(e)) e = 0;
  e *= u;
  rows[2] = e > 0 && r.price != 0 ? paneltext::Double(r.price / e * u, 0, u, 2, NUMBER_NO_PLUS)
                                  : paneltext::Long(0, 0, 1, 2, NUMBER_NO_PLUS);
  // 换手率 and 流通盘 from the tradable shares.
  const double shares = finance && stock ? GetScaledShareField(finance, &stock->m_code) : INVALID_FIELD_VALUE;
  const bool noShares = IsMissing(shares) || shares == INVALID_FIELD_VALUE;
  double turnover = 0;
  if (!noShares && shares > 0.0001) turnover = shares > 10000 ? r.volume / (shares * 0.0001) : r.volume / shares;
  rows[3] = paneltext::Double(turnover, 0, 10000, 2, NUMBER_NO_PLUS | NUMBER_PERCENT);
  if (noShares)
    rows[4] = paneltext::Long(0, 0, 0, 0, NUMBER_NO_PLUS);
  else if (shares > 10000)
    rows[4] = paneltext::Double(shares, 0, 1000000, 2, NUMBER_NO_PLUS) + "亿";
  else
    rows[4] = paneltext::Double(shares * 1000, 0, 1000, 2, NUMBER_NO_PLUS) + "万";
  // The factor 0.0001 turns the amount into 万: 2500000 prints as 250.00万.
  rows[5] = Printed("%.2f", r.amount * 0.0001f, "万");
  rows[6].Format("%d笔", (int)r.tradeCount);
  // Volume per trade in hands of 100: 120000 over 40 trades is 3000, shown as 30手. The test keeps
  // a day without trades from dividing by zero.
  rows[7].Format("%d手", r.tradeCount ? (int)(r.volume / r.tradeCount / 100) : 0);
  rows[8] = r.tradeCount ? Printed("%.2f", r.amount / r.tradeCount * 0.0001, "万") : CString("0万");
  // Written back into the kept record, since r refers to it.
  if (r.minuteCount <= 0 && stock) r.minuteCount = TradedMinutes(stock->m_code.wMarketType);
  // -1 (no minute count known) divides by 1 as well.
  const DWORD minutes = r.minuteCount == -1 ? 1u : (DWORD)r.minuteCount + 1;
  // The divisor is the minute count plus one: a count of 59 divides by 60, so a volume of 600000
  // gives 10000 a minute, or 100手.
  rows[9].Format("%d手", (int)(r.volume / minutes / 100));
  rows[10] = Printed("%.2f", r.amount / minutes * 0.0001, "万");
  // The order follows the captions from row 11 on.
  const int extremes[7] = {r.avg10, r.avg20, r.avg50, r.high1m, r.low1m, r.high1y, r.low1y};
  for (int k = 0; k < 7; ++k) rows[11 + k] = r.tradeCount ? paneltext::Long(extremes[k], r.price, u, d, 0) : CString("0");
  for (int row = 2; row < 18; ++row) PutCaptionRow(row, kRowCaptions[row], rows[row]);
}
