#pragma once
// Reading a stock's bars from the local files for the K-line page: day bars adjusted for
// ex-rights and turned into bars of the page's period. The records are the 40-byte bars of the
// files, handed over as ten 32-bit words so that this header needs neither record declaration.
#include <vector>

#include "foundation/CodeInfo.h"

struct BarWords {
  int v[10];
};
static_assert(sizeof(BarWords) == 40);

// Ex-rights modes of the bars: none, forward (earlier prices adjusted), backward.
enum : int { KLINE_EXRIGHTS_NONE = 0, KLINE_EXRIGHTS_FORWARD = 0x20000, KLINE_EXRIGHTS_BACKWARD = 0x40000 };

// Period number (1..10) to the base period code of the files and the bars merged into one.
BOOL PeriodToBlock(int period, int multiDays, WORD* periodCode, SHORT* multiplier);
// FALSE when the code has no file for the period's base (nothing read).
BOOL LoadPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, std::vector<BarWords>& out);
