/*
 * Fills two futures tables, a contract's quote with an optional order book and its long/short
 * statistics, by reading fixed byte offsets of the quote and trade blocks. Init picks a layout
 * from the market type and records where the ladder and volume rows begin; the fill methods turn
 * book levels into rows from those indices, so Init has to run before them. A quote block fills
 * level 1, while the deeper levels arrive in a separate answer that OnCommData matches by code and
 * hands to FillExtraLevels. The statistics table sends no requests and remembers the last open
 * interest between quotes.
 */
#include "charts/rightpanels/DrawRFutures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NumberConvert.h"
#include "chartbase/NumberText.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"

namespace {

const char* const kCircled[5] = {"①", "②", "③", "④", "⑤"};

// Copies the bytes out instead of casting the pointer, so an offset need not be aligned for T.
// Nothing checks the range: offset plus the size of T must lie within the block.
template <class T>
T At(const BYTE* block, int offset) {
  T value;
  memcpy(&value, block + offset, sizeof value);
  return value;
}

template <class T>
void Set(BYTE* block, int offset, T value) {
  memcpy(block + offset, &value, sizeof value);
}

TableItemDef Item(LPCSTR label, WORD flags = 0x0A00, const COLORREF* value = nullptr) {
  return TableItemDef(0, label, flags, 2, PanelColour(PANEL_FIXED_TEXT), value);
}

// The layouts: markets with five and three published levels, 0x5900's own, the plain one.
WORD LayoutOf(WORD type) {
  // The two deeper books need market kind 1 as well as the market; another kind of 0x4500 or
  // 0x4400 falls through to the plain layout. 0x5900 is compared with the whole type.
  if (MarketOfType(type) == 0x4500 && MarketKind(type) == 1) return 0x4501;
  if (MarketOfType(type) == 0x4400 && MarketKind(type) == 1) return 0x4401;
  if (type == 0x5900) return 0x5900;
  return 0;
}

void StyleByWindow(int& style) {
  if (GetPublicData()->TestStyleBits(0x2)) {
    style &= ~0x0300;
    style |= 0x9C00;
  } else {
    style &= ~0x0B00;
    style |= 0x9000;
  }
}

// The futures table set-up: two groups, the catalogue split in halves.
void SetupHalves(CDrawRTable& table, std::vector<TableItemDef>& rows, LPCSTR column, WORD align, CQvViewObj* host) {
  // Marks the end of the left half's or the list's last row, so rows must not be empty. The split
  // into two groups works only while the callers list the left half first and make both halves
  // equally long.
  rows.back().Separated();
  table.SetupValueColumn(rows, column, 0x0300, align, 2, host);
}

}  // namespace

// ---- the quote table

CDrawRFuturesQuote::CDrawRFuturesQuote(const RECT* area) : CDrawRStockInfo(area, 0) {
  // The style is cleared first because StyleByWindow changes only some bits and would otherwise
  // keep those set by the base constructor.
  m_nStyle = 0;
  StyleByWindow(m_nStyle);
  SetDisplayName("[期货-右小图基本信息]");
}

void CDrawRFuturesQuote::Init(CQvViewObj* host, const CStockInfo* stock) {
  m_wLayout = stock ? LayoutOf(stock->m_code.wMarketType) : 0;
  m_nDepth = m_wLayout == 0x4501 || m_wLayout == 0x5900 ? 5 : m_wLayout == 0x4401 ? 3 : 0;
  std::vector<TableItemDef> rows;
  // Asks run from the deepest level down to 1 and bids from 1 to the deepest, so the best prices
  // meet in the middle. With depth 3 the order is 卖③ 卖② 卖① 买① 买② 买③. LadderRow relies on this
  // order.
  auto ladder = [&]() {
    m_nLadderFirst = (int)rows.size();
    for (int level = m_nDepth; level >= 1; --level) rows.push_back(Item(CString("卖") + kCircled[level - 1]));
    rows.back().Separated();
    for (int level = 1; level <= m_nDepth; ++level) rows.push_back(Item(CString("买") + kCircled[level - 1]));
  };
  // One row without a label for each ladder row, in the same order. They can be told apart only by
  // index, counted from m_nVolumeFirst.
  auto volumes = [&]() {
    m_nVolumeFirst = (int)rows.size();
    for (int i = 0; i < 2 * m_nDepth; ++i) {
      rows.push_back(Item("", 0x0A00, PanelColour(PANEL_CURRENT)));
      if (i == m_nDepth - 1 || i == 2 * m_nDepth - 1) rows.back().Separated();
    }
  };
  auto plainLeft = [&]() {
    rows.push_back(Item("涨跌", 0x2A00));
    for (LPCSTR label : {"最新", "最低", "最高", "卖价", "买价"}) rows.push_back(Item(label));
  };
  auto plainRight = [&]() {
    for (LPCSTR label : {" 涨幅", " 开盘", " 昨结", " 均价"}) rows.push_back(Item(label));
    rows.push_back(Item(" 卖量", 0x0A00, PanelColour(PANEL_CURRENT)));
    rows.push_back(Item(" 买量"));
  };
  // Both halves come to 18 rows here: ten ladder rows and eight others on the left, ten volumes
  // and eight others on the right. A row added to one half needs a partner in the other, or the
  // volumes no longer stand beside their prices.
  if (m_wLayout == 0x5900) {
    ladder();
    rows.back().Separated();
    rows.push_back(Item("涨跌", 0x2A00));
    for (LPCSTR label : {"最新", "最低", "最高"}) rows.push_back(Item(label));
    rows.push_back(Item("总手", 0x0A00, PanelColour(PANEL_TOTAL)));
    rows.push_back(Item("现手", 0x0A00, PanelColour(PANEL_CURRENT)));
    rows.push_back(Item("涨停", 0x0A00, PanelColour(PANEL_UP)));
    rows.push_back(Item("外盘", 0x0A00, PanelColour(PANEL_UP)));
    volumes();
    for (LPCSTR label : {" 涨幅", " 开盘", " 昨结", " 均价"}) rows.push_back(Item(label));
    // The side pressure keeps its minus: more offered than bid reads "-25.00%" and "-30".
    for (LPCSTR label : {" 委比", " 委差"}) rows.push_back(Item(label, 0x8A00));
    rows.push_back(Item(" 跌停", 0x0A00, PanelColour(PANEL_DOWN)));
    rows.push_back(Item(" 内盘", 0x0A00, PanelColour(PANEL_DOWN)));
  } else if (m_nDepth) {
    // With depth 3 each half has 12 rows: the ladder starts at row 6 and the volumes at row 18,
    // which is the same place in the right group.
    plainLeft();
    rows.back().Separated();
    ladder();
    plainRight();
    rows.back().Separated();
    volumes();
  } else {
    // The plain layout has no book. Resetting the indices matters when the table is set up again
    // after a layout with one, since PutVolumeBeside tests for a negative index.
    m_nLadderFirst = m_nVolumeFirst = -1;
    plainLeft();
    plainRight();
  }
  SetupHalves(*this, rows, "1234.7890", 1, host);
}

BYTE* CDrawRFuturesQuote::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR,
                                       CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  if (!stock) return nullptr;
  const WORD layout = LayoutOf(stock->m_code.wMarketType);
  // The extra-levels request goes into the lists while the quote request is the return value with
  // its own length. Without both lists only the quote is asked for. 0x5900 gets no extra request
  // although its depth is 5.
  if ((layout == 0x4501 || layout == 0x4401) && packets && lengths) {
    SHORT extra = 0;
    packets->Add(NewCodeRequest(ANSWER_EXTRA_LEVELS, serial, this, stock->m_code, &extra));
    lengths->Add(extra);
  }
  return NewCodeRequest(ANSWER_QUOTE, serial, this, stock->m_code, length);
}

int CDrawRFuturesQuote::OnCommData(CommNotice* notice, CWnd* view) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type)) return 0;
  if (type != ANSWER_EXTRA_LEVELS && type != ANSWER_PUSH_EXTRA_LEVELS) return CDrawRStockInfo::OnCommData(notice, view);
  // The item count sits at byte 16 and the items start at byte 20, so a shorter answer cannot be
  // read. An answer of 200 bytes has room for (200 - 20) / 88 = 2 items, whatever its count says.
  if (TestStyle(TABLE_NO_INPUT) || received < 20) return 0;
  int count;
  memcpy(&count, data + 16, 4);
  // Whole items only, as many as the answer holds.
  count = std::clamp(count, 0, (received - 20) / EXTRA_LEVELS_ITEM_SIZE);
  for (int i = 0; i < count; ++i) {
    const BYTE* item = data + 20 + EXTRA_LEVELS_ITEM_SIZE * i;
    if (!IsSameCode(reinterpret_cast<const CodeInfo*>(item), &GetStock()->m_code)) continue;
    FillExtraLevels(item + sizeof(CodeInfo));
    Redraw();
    return 1;
  }
  return 0;
}

int CDrawRFuturesQuote::LadderRow(BOOL ask, int level) const {
  // With depth 3 and the ladder at row 6, ask 1 is row 6 + 2 = 8, bid 1 is row 9 and bid 3 is row
  // 11. The level must be between 1 and m_nDepth.
  return ask ? m_nLadderFirst + (m_nDepth - level) : m_nLadderFirst + m_nDepth + (level - 1);
}

void CDrawRFuturesQuote::PutVolumeBeside(int ladderRow, const CString& text) {
  // A volume has the same distance from the first volume row as its price has from the first
  // ladder row: row 8 of a ladder at 6 goes to row 20 when the volumes start at 18.
  if (m_nVolumeFirst >= 0) SetCellText(0, m_nVolumeFirst + (ladderRow - m_nLadderFirst), text);
}

void CDrawRFuturesQuote::FillQuote(const PanelStockQuote& block, const PanelTradeBlock& trade, int) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  // The locked-book corrections change values of the block: a copy of our own, never the answer.
  BYTE Q[FUTURES_QUOTE_SIZE];
  memcpy(Q, &block, sizeof Q);
  const BYTE* T = reinterpret_cast<const BYTE*>(&trade);
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code)), d = GetDisplayDecimals(&code);
  const int ref = MarketCategory(code.wMarketType) == 0x4000 ? At<int>(Q, 40) : stock->m_nPrevClose;
  const int hand = std::max(1, GetHandSize(&code, At<SHORT>(Q, 68)));
  // When one side's three prices all equal the other side's best price, the side with the smaller
  // best volume is zeroed, prices and volumes alike. With every price at 3500, a bid volume of 900
  // and an ask volume of 20, the ask fields become 0. Equal volumes change nothing. This has to
  // precede the reads below, which also sum these volumes.
  if (At<int>(Q, 56) == At<int>(Q, 48) && At<int>(Q, 48) == At<int>(Q, 32) && At<int>(Q, 32) == At<int>(Q, 24) &&
      At<int>(Q, 36) < At<int>(Q, 28)) {
    for (int offset : {56, 48, 32, 76, 52, 36}) Set<int>(Q, offset, 0);
  } else if (At<int>(Q, 60) == At<int>(Q, 24) && At<int>(Q, 24) == At<int>(Q, 44) && At<int>(Q, 44) == At<int>(Q, 32) &&
             At<int>(Q, 28) < At<int>(Q, 36)) {
    for (int offset : {24, 60, 44, 28, 64, 88}) Set<int>(Q, offset, 0);
  }
  using paneltext::Long;
  auto price = [&](int value) { return Long(value, ref, u, d); };
  auto volume = [&](int value) { return Long(value, 0, hand, 0); };
  auto unsignedVolume = [&](DWORD value) { return paneltext::Unsigned(value, hand, 0); };
  const int last = At<int>(Q, 12), settle = At<int>(Q, 40);
  PutLabelled("涨跌", last > 0 && settle > 0 ? Long(last - settle, 0, u, 2) : InvalidText());
  PutLabelled("最新", price(last));
  PutLabelled("最低", price(At<int>(Q, 8)));
  PutLabelled("最高", price(At<int>(Q, 4)));
  // Passing ref as the unit does the division, hence the test that it is positive. With last 35200
  // and both settle and ref 35000, 20000 / 35000 shows as 0.57 percent.
  PutLabelled(" 涨幅", last > 0 && ref > 0 ? paneltext::Double(((double)last - settle) * 100.0, 0, ref, 2, NUMBER_PERCENT)
                                         : InvalidText());
  PutLabelled(" 开盘", price(At<int>(Q, 0)));
  PutLabelled(" 昨结", price(settle));
  PutLabelled(" 均价", price(At<int>(Q, 92)));
  if (m_nDepth) {
    SetCellText(0, LadderRow(TRUE, 1), price(At<int>(Q, 32)));
    SetCellText(0, LadderRow(FALSE, 1), price(At<int>(Q, 24)));
    PutVolumeBeside(LadderRow(TRUE, 1), volume(At<int>(Q, 36)));
    PutVolumeBeside(LadderRow(FALSE, 1), volume(At<int>(Q, 28)));
  }
  if (m_wLayout == 0x5900) {
    PutLabelled("总手", unsignedVolume(At<DWORD>(Q, 16)));
    PutLabelled("现手", unsignedVolume(At<DWORD>(T, 4)));
    PutLabelled("涨停", price(At<int>(Q, 60)));
    PutLabelled("外盘", unsignedVolume(At<DWORD>(T, 8)));
    // The sums are 64-bit because three int volumes can exceed an int. Bids of 45 against asks of
    // 75 give -30 * 10000 / 120 = -2500, shown with unit 100 as -25.00%. Equal sides show the
    // invalid text for the ratio, which also covers a total of zero when both are empty.
    const long long bids = (long long)At<int>(Q, 28) + At<int>(Q, 64) + At<int>(Q, 88);
    const long long asks = (long long)At<int>(Q, 36) + At<int>(Q, 52) + At<int>(Q, 76);
    PutLabelled(" 委比", bids + asks != 0 && bids != asks
                             ? Long((int)std::lround((double)(bids - asks) * 10000.0 / (double)(bids + asks)), 0, 100, 2,
                                    NUMBER_PERCENT)
                             : InvalidText());
    PutLabelled(" 委差", volume(TruncateToInt((double)(bids - asks))));
    PutLabelled(" 跌停", price(At<int>(Q, 64)));
    PutLabelled(" 内盘", unsignedVolume(At<DWORD>(T, 12)));
  } else {
    PutLabelled("卖价", price(At<int>(Q, 32)));
    PutLabelled("买价", price(At<int>(Q, 24)));
    PutLabelled(" 卖量", volume(At<int>(Q, 36)));
    PutLabelled(" 买量", volume(At<int>(Q, 28)));
  }
}

void CDrawRFuturesQuote::FillExtraLevels(const BYTE* levels) {
  CStockInfo* stock = GetStock();
  if (!stock || !m_nDepth) return;
  const CodeInfo& code = stock->m_code;
  const int u = std::max(1, GetPriceUnitOfCode(&code)), d = GetDisplayDecimals(&code);
  const int ref = stock->m_nPrevClose, hand = std::max(1, GetHandSize(&code, 0));
  // Level 1 is left to FillQuote. Each level takes 8 bytes, a price and then a volume, with bids
  // from byte 0 and asks from byte 40: level 3 has its bid at 16 and 20 and its ask at 56 and 60.
  for (int level = 2; level <= m_nDepth; ++level) {
    const int bid = At<int>(levels, 8 * (level - 1)), ask = At<int>(levels, 40 + 8 * (level - 1));
    SetCellText(0, LadderRow(FALSE, level), paneltext::Long(bid, ref, u, d));
    SetCellText(0, LadderRow(TRUE, level), paneltext::Long(ask, ref, u, d));
    PutVolumeBeside(LadderRow(FALSE, level), paneltext::Unsigned(At<DWORD>(levels, 8 * (level - 1) + 4), hand, 0));
    PutVolumeBeside(LadderRow(TRUE, level), paneltext::Unsigned(At<DWORD>(levels, 40 + 8 * (level - 1) + 4), hand, 0));
  }
}

// ---- long/short statistics

CDrawRFuturesLongShort::CDrawRFuturesLongShort(const RECT* area) : CDrawRStockInfo(area, 0) {
  m_nStyle = 0x4009000;
  SetDisplayName("[期货-右小图基本信息]");
}

void CDrawRFuturesLongShort::SetupRows(CQvViewObj* host) {
  // Seven rows a side, so that each opening figure stands beside its closing one. The blank in
  // front of the right-hand labels is part of the label, and FillQuote has to spell it the same
  // way.
  std::vector<TableItemDef> rows{Item("总量"), Item("持仓"), Item("现结", 0x8A00), Item("今开仓"),
                                 Item("多头开仓"), Item("空头开仓"), Item("外盘")};
  rows.back().Separated();
  for (LPCSTR label : {" 现手", " 增仓", " 日增", " 今平仓", " 多头平仓", " 空头平仓", " 内盘"}) rows.push_back(Item(label));
  SetupHalves(*this, rows, "12345", 2, host);
}

void CDrawRFuturesLongShort::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  // Without this reset the first quote of a new contract would show its change against the open
  // interest of the former one.
  m_nPrevOpenInterest = 0;
  CDrawRStockInfo::SetStocks(records, count, host);
}

void CDrawRFuturesLongShort::FillQuote(const PanelStockQuote& block, const PanelTradeBlock& trade, int) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  const BYTE* Q = reinterpret_cast<const BYTE*>(&block);
  const BYTE* T = reinterpret_cast<const BYTE*>(&trade);
  const CodeInfo& code = stock->m_code;
  const int hand = std::max(1, GetHandSizeOfType(code.wMarketType, At<SHORT>(Q, 68)));
  auto volume = [&](int value) { return paneltext::Long(value, 0, hand, 0); };
  auto unsignedVolume = [&](DWORD value) { return paneltext::Unsigned(value, hand, 0); };
  const int interest = At<int>(Q, 20);
  PutLabelled("总量", unsignedVolume(At<DWORD>(Q, 16)));
  PutLabelled("持仓", volume(interest));
  PutLabelled("现结", paneltext::Long(At<int>(Q, 44), At<int>(Q, 40), std::max(1, GetPriceUnitOfCode(&code)),
                                     GetDisplayDecimals(&code)));
  PutLabelled("今开仓", unsignedVolume(At<DWORD>(T, 16)));
  PutLabelled("多头开仓", volume(At<int>(Q, 76)));
  PutLabelled("空头开仓", volume(At<int>(Q, 84)));
  PutLabelled("外盘", unsignedVolume(At<DWORD>(T, 8)));
  PutLabelled(" 现手", unsignedVolume(At<DWORD>(T, 4)));
  // Positions of a station are any int: the differences saturate.
  PutLabelled(" 增仓", volume(m_nPrevOpenInterest > 0 ? TruncateToInt((double)interest - m_nPrevOpenInterest) : 0));
  // Stored only after the difference above is taken. Interest of 1000 and then 1030 gives 0 for
  // the first quote and 30 for the second, before the hand size is applied.
  m_nPrevOpenInterest = interest;
  PutLabelled(" 日增", paneltext::Long(TruncateToInt((double)interest - At<int>(Q, 72)), 0, 1, 0));
  PutLabelled(" 今平仓", unsignedVolume(At<DWORD>(T, 20)));
  PutLabelled(" 多头平仓", volume(At<int>(Q, 80)));
  PutLabelled(" 空头平仓", volume(At<int>(Q, 88)));
  PutLabelled(" 内盘", unsignedVolume(At<DWORD>(T, 12)));
}
