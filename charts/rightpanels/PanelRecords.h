#pragma once
// Wire records of the right-side panels: the blocks of a real-time record the tables read and the
// requests the tables and the bottom-right pane send. Packed, little-endian, each size checked.
#include "localdata/Records.h"
#include "market/Records.h"

#pragma pack(push, 1)

// The 24 bytes after the code of a real-time record (0x0201 answers, 0x0A01 pushes, trend heads).
struct PanelTradeBlock {
  WORD wMinutes;        // elapsed trading minutes
  BYTE bySecond;        // second of a tick made from the record
  BYTE byUnused;
  int nCurVolume;       // the last trade's volume
  int nOuterVolume;     // bought at the ask
  int nInnerVolume;     // sold at the bid
  int nFourth;          // stocks: trade count; funds: cumulative net value x 10000
  DWORD dwInfoCode;     // four information letters, lowest byte first
};
static_assert(sizeof(PanelTradeBlock) == 24);

struct PanelLevel {
  int nPrice;
  DWORD dwVolume;
};
static_assert(sizeof(PanelLevel) == 8);

// The market part of a stock's real-time record.
struct PanelStockQuote {
  int nOpen, nHigh, nLow, nNew;
  DWORD dwVolume;       // shares
  float fAmount;
  PanelLevel bids[5];   // from the best
  PanelLevel asks[5];
  SHORT nHandSize;
  SHORT nUnused;
  int nExtra;           // fund: net value x 10000; bond: accrued interest x 100
};
static_assert(sizeof(PanelStockQuote) == 112);

// The market part of an index's real-time record.
struct PanelIndexQuote {
  int nOpen, nHigh, nLow, nNew;
  DWORD dwVolume;       // hands
  float fAmount;        // hundreds
  SHORT nRising;
  SHORT nFalling;
  SHORT nTotal;
  SHORT nUnused30;
  int nBidVolume;       // the market's bid volume
  int nAskVolume;
  BYTE reserved40[18];
  SHORT nTotal2;        // preferred to nTotal when not 0
  BYTE reserved60[20];
};
static_assert(sizeof(PanelIndexQuote) == 80);

// A real-time record's head: the code and the trade block; the market part follows.
struct PanelRecordHead {
  CodeInfo code;
  PanelTradeBlock trade;
};
static_assert(sizeof(PanelRecordHead) == 32);

// 0x0201 for one code: the table's own quote.
struct PanelQuoteRequest {
  RequestHead head;
  SHORT nCount;         // 1
  SHORT nZero;
  CodeInfo code;
};
static_assert(sizeof(PanelQuoteRequest) == 28);

// 0x0603: the latest ticks of the day.
struct TickDetailRequest {
  RequestHead head;
  SHORT nCount;         // 2
  SHORT nZero;
  CodeInfo code;
  SHORT nTickCount;
  SHORT nZero2;
  int nZero3;
};
static_assert(sizeof(TickDetailRequest) == 36);

// 0x0604: the ticks of a past day.
struct HistoryTickRequest {
  RequestHead head;
  SHORT nCount;         // 3
  SHORT nZero;
  CodeInfo code;
  SHORT nMinusOne;
  SHORT nZero2;
  int nDate;            // YYYYMMDD, 0 when the host shows no intraday day
  BYTE zero[8];
};
static_assert(sizeof(HistoryTickRequest) == 44);

#pragma pack(pop)

enum : WORD {
  ANSWER_QUOTE = 0x0201,
  ANSWER_TREND_HEAD = 0x0301,
  ANSWER_DAY = 0x0304,
  ANSWER_HISTORY_HEAD = 0x0305,
  ANSWER_ETF = 0x0307,
  ANSWER_LEAD_DAY = 0x0309,
  ANSWER_LADDER_TICKS = 0x0601,
  ANSWER_HK_STATISTICS = 0x0609,
  ANSWER_AVERAGES = 0x060A,
  ANSWER_EXTRA_LEVELS = 0x0209,
  ANSWER_BROKER_QUEUE = 0x0A05,
  ANSWER_PUSH_EXTRA_LEVELS = 0x0A0A,
  ANSWER_TICKS = 0x0603,
  ANSWER_HISTORY_TICKS = 0x0604,
  ANSWER_PUSH_QUOTES = 0x0A01,
  ANSWER_PUSH_TICKS = 0x0A06,
};

// Offsets into answers the tables read.
constexpr int TREND_HEAD_TRADE = 20;    // 0x0301
constexpr int TREND_HEAD_QUOTE = 44;
constexpr int HISTORY_HEAD_TRADE = 16;  // 0x0305
constexpr int HISTORY_HEAD_QUOTE = 40;
constexpr int HISTORY_HEAD_TICK_COUNT = 152;
constexpr int HISTORY_HEAD_TICKS = 156;
constexpr int QUOTE_ANSWER_TRADE = 28;  // first record of 0x0201
constexpr int QUOTE_ANSWER_BODY = 52;
// 0x060A: the sign base, then seven prices (10/20/50-day averages, month and 52-week high, low).
constexpr int AVERAGES_REFERENCE = 28;
constexpr int AVERAGES_VALUES = 52;
constexpr int AVERAGES_LENGTH = 80;
// 0x0609: a Hong Kong code's day statistics (minutes, shares, amount, reference, deals, ratios,
// averages, extremes, volatility).
constexpr int HK_STATISTICS_LENGTH = 80;
