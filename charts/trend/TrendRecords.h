#pragma once
// Records of the intraday pages: the minute record the figures draw, the day record of the stock
// page, and the wire layouts of the trend requests and answers.
#include "foundation/CodeInfo.h"
#include "companions/RecvSend/PacketTypes.h"
#include "market/Records.h"

#pragma pack(push, 1)
// One minute (or, in the TICK mode, one trade) of an intraday page.
struct MinutePoint {
  int Value;        // price or index value in the stock type's price unit
  WORD Flags;       // bit 0: the minute has information mines
  DWORD InfoGroup;  // information-mine group; the trade's minute index in the TICK mode
};
static_assert(sizeof(MinutePoint) == 10);

// The day head a day answer (0x0304, 0x0309) carries from +16.
struct TrendDayHeader {
  int Date;            // yyyymmdd; negative: the market's current date
  int PrevClose;
  BYTE Quote[112];     // the stock's quote block (Open at +0, High +4, Low +8)
  SHORT PointCount;
  SHORT Unused;
};
static_assert(sizeof(TrendDayHeader) == 124);

// 0x0301 and 0x0302 points.
struct StockTrendPoint {
  int Price;
  DWORD Volume;  // cumulative (per minute for some markets)
};
static_assert(sizeof(StockTrendPoint) == 8);

// Points of a day answer.
struct DayPoint {
  int Price;
  DWORD Volume;  // cumulative
  float Ratio;   // the leading index's unweighted line, deviation from the previous close in 1/10000
  int Unused[2];
};
static_assert(sizeof(DayPoint) == 20);

// Requests 0x0301, 0x0302, 0x0303, 0x0305 and 0x060B.
struct TrendRequest {
  RequestHead head;
  SHORT Count;  // 1
  SHORT Zero;
  CodeInfo Code;
};
static_assert(sizeof(TrendRequest) == 28);

// Requests 0x0304 and 0x0309 (40 bytes in the multi-day mode, the last four zero).
struct TrendDayRequest {
  RequestHead head;
  SHORT Count;  // 2
  SHORT Zero;
  CodeInfo Code;
  int Day;      // 0 today, yyyymmdd, or -(n + 1) for the n-th previous trading day
  int Spare[2];
};
static_assert(sizeof(TrendDayRequest) == 40);

// The interval statistics of a page's range of minutes: the range in (dates and HHMM times, or -1
// twice for the figure's marked part) and the figures out. Read by the interval statistics window.
struct IntervalStatsRecord {
  int Date1;          // yyyymmdd; -1 with Date2 -1: the marked part
  int Date2;
  int Time1;          // HHMM; negative: filled with the first point's
  int Time2;
  CodeInfo Code;
  int Count;          // points in the range
  int FirstPrice;
  int StartTime;      // seconds since 1970
  int High;
  int HighTime;
  int Low;
  int LowTime;
  int LastPrice;
  int EndTime;
  int PriceBefore;    // the point before the range; the previous close at the day's start
  double Amount;      // volume x price over the range x 0.0001
  double Volume;
  double AverageSum;  // the average-price line summed over the range
  int Capital;
};
static_assert(sizeof(IntervalStatsRecord) == 92);

// What the page tells of a point: the stock from its code on and the minute's price.
struct TrendPointInfo {
  int Zero;
  BYTE Stock[48];
  float Price;
};
static_assert(sizeof(TrendPointInfo) == 56);
#pragma pack(pop)

// Offsets of the answers.
constexpr int TREND_ANSWER_TRADE = 20;    // TrendTradeBlock, 24 bytes
constexpr int TREND_ANSWER_QUOTE = 44;    // StockQuoteBlock, 112 bytes
constexpr int TREND_ANSWER_POINTS = 156;
constexpr int DAY_ANSWER_HEADER = 16;
constexpr int DAY_ANSWER_POINTS = 140;
constexpr int TICK_ANSWER_QUOTE = 40;
constexpr int TICK_ANSWER_COUNT = 152;
constexpr int TICK_ANSWER_ITEMS = 156;
constexpr int TREND_INVALID = 0x7FFFFFFF;

// The block an intraday page hands to each of its figures.
struct TrendFigureData {
  int Count = 0;       // valid points; 0 clears the figure
  int Start = 0;       // first point that changed (0: a full update)
  int PreClose = 0;
  int High = 0;
  int Low = 0;
  int SeriesCount = 0;
  const void* const* Series = nullptr;
};
