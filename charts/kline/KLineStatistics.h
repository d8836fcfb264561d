#pragma once
// Interval statistics of a K-line figure's bars: the range the user selected or the bars between
// two dates, the percent changes of the shown range and bar counts between dates.
#include "mfc/Afx.h"

class CDrawTechKLine;
struct CodeInfo;

struct KLineStatistics {
  int startDate = 0;  // in: -1 with endDate -1 takes the selection; out: the first bar's date when below 19900101
  int endDate = 0;
  int reserved[2] = {0, 0};
  int code1 = 0, code2 = 0;  // the stock's code record
  int count = 0;
  int open = 0;
  int startTime = 0;
  int high = 0;
  int highTime = 0;
  int low = 0;
  int lowTime = 0;
  int close = 0;
  int endTime = 0;
  int previousClose = 0;
  double volumeSum = 0;
  double amountSum = 0;
  double closeSum = 0;
  double capital = 0;
  int spare = 0;
};

// Binary search by date: the index of the date, else -1 with the nearest lower bar in nearest
// (-1 when none); -2 without bars.
int FindBarByDate(const CDrawTechKLine* figure, int date, int* nearest);
// Bars between two dates, both included; 0 without bars.
int CountBarsBetween(const CDrawTechKLine* figure, int firstDate, int lastDate);
// 1 when filled; the range is the selection (count, last bar) or the record's two dates.
int FillStatistics(const CDrawTechKLine* figure, KLineStatistics* record, int selectionCount, double selectionLast,
                   const CodeInfo* code, double capital);
// (high - open) and (low - open) of the shown bars in percent of the first shown open.
int GetPercentChanges(const CDrawTechKLine* figure, double* highChange, double* lowChange);
// An amount sum kept in thousands as the statistics show it: "千亿", "亿" or "万".
CString FormatAmountSum(double amountInThousands, int decimals);
