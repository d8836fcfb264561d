#pragma once
// Small operations of the tool dialogs' code that other folders call: whether a window object
// still has its window, and the age test of a saved report's stamp.
#include "mfc/Afx.h"

// 1 when the object is there and its window is alive, else 0. Safe on any thread.
int IsValidWindow(const CWnd* window);

// Clock-digit age test: the stamp (YYYYMMDD, HHMMSS) is older than `minutes` at (today, now) when
// the days differ, or when (now - time) / 100 reaches the minutes written as hhmm digits.
int IsStampOlderThan(int date, int time, int minutes, int today, int now);

// The head of the sector report's saved data: its tag, the local date and time it was saved.
struct BlockReportStamp {
  int tag = 1001;
  int date = 0;  // YYYYMMDD
  int time = 0;  // HHMMSS
  int reserved[2] = {0, 0};

  // Against the clock: the date first, then the time of day.
  int IsOlderThan(int minutes) const;
};
