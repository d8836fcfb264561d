#pragma once
// Building the intraday page's requests and reading its answers. Every reader takes the number of
// bytes received and never walks past them: counts from the wire are cut to what the answer holds.
#include <vector>

#include "charts/trend/TrendRecords.h"
#include "localdata/Records.h"

// A trend request of the type for the code (28 bytes).
std::vector<BYTE> MakeTrendRequest(WORD type, const CodeInfo& code, BYTE serial, DWORD requester);
// A day request (36 bytes, 40 with multiDay) for the day selector.
std::vector<BYTE> MakeTrendDayRequest(WORD type, const CodeInfo& code, BYTE serial, DWORD requester, int day,
                                      BOOL multiDay);
// 0x0309 for the two leading indices (categories 18 and 27), else 0x0304.
WORD GetDayRequestType(const CodeInfo& code);

// A 0x0301 / 0x0302 answer.
struct TrendAnswerView {
  int count = 0;                         // points present, never more than the bytes hold
  const BYTE* trade = nullptr;           // 24 bytes
  const BYTE* quote = nullptr;           // 112 bytes
  const StockTrendPoint* points = nullptr;
};
BOOL ReadTrendAnswer(const BYTE* data, int received, TrendAnswerView* out);

// 0x0303 pairs (buy, sell) and 0x060B values: int16 count at 16, items from 20.
struct TrendValuesView {
  int count = 0;
  const BYTE* items = nullptr;
};
BOOL ReadTrendValues(const BYTE* data, int received, int itemSize, TrendValuesView* out);

// A day answer (0x0304, 0x0309).
struct TrendDayView {
  TrendDayHeader header{};
  int count = 0;
  const DayPoint* points = nullptr;
};
BOOL ReadTrendDayAnswer(const BYTE* data, int received, TrendDayView* out);

// An index trend answer (0x0702 .. 0x0706): the 80-byte quote block at 16, count at 96, items
// from 100 of the type's size.
struct IndexTrendView {
  const BYTE* quote = nullptr;
  int open = 0, high = 0, low = 0;
  int count = 0;
  int itemSize = 0;
  const BYTE* items = nullptr;
};
constexpr int INDEX_ANSWER_COUNT = 96;
constexpr int INDEX_ANSWER_ITEMS = 100;
// The item size of an index trend type, 0 for other types.
int IndexTrendItemSize(WORD type);
BOOL ReadIndexTrendAnswer(const BYTE* data, int received, IndexTrendView* out);

// A tick answer (0x0305).
struct TickAnswerView {
  const BYTE* quote = nullptr;
  int count = 0;
  const TickItem* ticks = nullptr;
};
BOOL ReadTickAnswer(const BYTE* data, int received, TickAnswerView* out);

// The code's first tick of a tick push (0x0A06); FALSE when the entry is absent or empty, or an
// entry before it runs past the end.
BOOL FindPushedTick(const BYTE* data, int received, const CodeInfo& code, TickItem* out);

// What a pushed real-time record (0x0A01) gives the page.
struct RealtimeRecord {
  int minute = 0;          // trading-minute index
  BYTE trade[24] = {};
  BYTE quote[112] = {};
  int high = 0, low = 0, price = 0;
  DWORD volume = 0;        // cumulative
  int openInterest = 0;    // +52 as int32
  float openInterestF = 0; // +52 as a float (TICK mode)
  long long bidVolume = 0, askVolume = 0;
  SHORT leadRatio = 0;     // +74
  SHORT rises = 0, falls = 0;  // +76, +78 (indices)
};
// A record of `size` bytes (the code first); FALSE when it is too short for an index record. The
// bid and ask volumes are read only from a stock's longer record.
BOOL ReadRealtimeRecord(const BYTE* record, int size, RealtimeRecord* out);

// Reads an int32 of a packet at an offset already checked.
inline int ReadInt32(const BYTE* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}

class CEtfFieldMap;
// The ETF line request: mode 1 (0x0306) asks the lines of the map by their ids, mode 0 (0x0308)
// the map's four shown ids. Empty when the map gives no ids.
std::vector<BYTE> MakeEtfRequest(const CEtfFieldMap& map, int mode, const CodeInfo& code, BYTE serial,
                                 DWORD requester);
// The line ids an ETF request asks for (at most 29), as the store reads them.
std::vector<SHORT> ReadEtfRequestIds(const BYTE* data, int received);

// An ETF line answer (0x0306, 0x0308): int16 line count at 16, int16 point count at 18, then per
// line an int16 id, an int16 0 and the points' int32 values. Lines that run past the bytes
// received are not read.
constexpr int ETF_ANSWER_LINES = 20;
struct EtfLineView {
  SHORT id = -1;
  const BYTE* values = nullptr;
};
struct EtfAnswerView {
  int points = 0;
  std::vector<EtfLineView> lines;
};
BOOL ReadEtfAnswer(const BYTE* data, int received, EtfAnswerView* out);
