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

// Bars that came from the local files carry this in their ninth word.
constexpr int BAR_FROM_LOCAL_FILES = 0x0800;

// Period number (1..10) to the base period code of the files and the bars merged into one; the
// multi-period (9) counts multiDays days, minutes (multiKind 1) or seconds (multiKind 2).
BOOL PeriodToBlock(int period, int multiDays, WORD* periodCode, SHORT* multiplier, int multiKind = 0);
// The base bars of the period's files (days, five or one minutes); FALSE when there are none
// (seconds never come from files).
// Deletes the local base-bar file of the code and period; FALSE for a code that could name a
// path outside the market folder, or when there was no file.
BOOL DeleteBaseBarsFile(const CodeInfo& code, int period, int multiKind = 0);
BOOL LoadBaseBars(const CodeInfo& code, int period, std::vector<BarWords>& out, int multiKind = 0);
// Base bars adjusted for ex-rights (days only) and merged into bars of the period; bars of
// seconds come merged from the server and stay as they are.
BOOL BuildPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, const std::vector<BarWords>& base,
                     std::vector<BarWords>& out, int multiKind = 0);
// Both steps; FALSE when the code has no file for the period's base (nothing read).
BOOL LoadPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, std::vector<BarWords>& out);

// The 44-byte K-line request (0x0402) for the base bars of the period: want bars before the
// newest skip ones.
// Seconds bars are asked merged (multiCount seconds each): the files hold none to merge.
std::vector<BYTE> MakeKLineRequest(const CodeInfo& code, int period, int want, int skip, BYTE serial, DWORD requester,
                                   int multiKind = 0, int multiCount = 1);
// A server answer of minute bars (or MMDDHHMMSS seconds) stamped before the market opens
// (openHHMM) belongs to the next day: such stamps move one day on. Dates stay.
void RestampEarlyBars(std::vector<BarWords>& bars, int openHHMM, BOOL seconds, int year);
// A K-line answer (0x0400, 0x0402, 0x0409): its code and bars; never a record past the received
// length. FALSE for another type or a cut head. The start position of a 0x0409, -2 for the others.
BOOL ParseKLineAnswer(const BYTE* answer, int received, CodeInfo* code, std::vector<BarWords>& out,
                      int* startPosition = nullptr);
// A server day answer loses its last bar when that repeats the date before or falls on a weekend.
void TrimServerDayBars(std::vector<BarWords>& bars);
// New bars into the base: sorted by stamp, a bar of the same stamp replaces the kept one unless it
// came from the local files; bars without four positive prices are dropped.
void MergeBaseBars(std::vector<BarWords>& base, const std::vector<BarWords>& fresh);
