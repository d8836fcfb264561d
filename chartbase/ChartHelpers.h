#pragma once
// Small helpers of the chart classes: the process-wide chart switch, the scale of a quote data
// type, and the intraday page's day record with its global-memory blocks.
#include "win32/WinDef.h"

// The chart switch: 1 unless something turned it off.
int GetChartGlobalSwitch();
void SetChartGlobalSwitch(int value);
// 1000 for the price types (0, 2-11, 22, 23, 26), 1 for every other.
int GetDataTypeScale(int type);

// One trading day of intraday data: point items of 10 bytes and five value arrays of 4 bytes,
// each a locked movable global-memory block (the record keeps the locked pointer).
struct TrendDayRecord {
  int nDate = 0;
  SHORT nPoints = 241;
  int nDayValues[4] = {};
  void* pBlocks[6] = {};

  TrendDayRecord() = default;
  ~TrendDayRecord() { ReleaseGlobalBlock(); }
  TrendDayRecord(const TrendDayRecord&) = delete;
  TrendDayRecord& operator=(const TrendDayRecord&) = delete;
  // Frees each block held and forgets it; the other fields keep their values.
  void ReleaseGlobalBlock();
};
