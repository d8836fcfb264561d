#pragma once
// A sample data tree the terminal can start on without a server: the Shanghai and Shenzhen code
// lists with their indices, years of day bars, the last day's minute bars and ticks, finance and
// ex-rights data. Always the same bytes for the same spec; written through the store's writers.
#include "localdata/Records.h"

struct SampleDataSpec {
  int stocksPerMarket = 150;
  int firstDate = 20220104;
  int lastDate = 20241231;   // the markets' trading date and the day of the minute bars and ticks
  // A few Hong Kong stocks and warrants (static records, brokers), index and commodity futures,
  // outer markets' contracts and exchange rates.
  bool hongKongAndFutures = false;
};

// Replaces the Shanghai and Shenzhen markets of the market table with the sample's and writes the
// tree below the current program folder and data roots. TRUE when every file was written.
BOOL MakeSampleData(const SampleDataSpec& spec = SampleDataSpec());

// The broker service's files of the sample ("Service\" and the screening and report templates of
// the settings folder); TRUE when all were written.
BOOL WriteServiceSample(int lastDay);

// Makes the sample only when the program folder has no code lists of its own yet (the terminal's
// start without a server). TRUE when code lists are there afterwards.
BOOL MakeSampleDataIfMissing(const SampleDataSpec& spec = SampleDataSpec());
// The program folder has code lists (the sample's or a server's).
BOOL HasCodeListFiles();

// The Hong Kong, futures, outer and forex markets of the sample and the code texts of some of
// their codes.
constexpr WORD SAMPLE_HONG_KONG = 0x2100;
constexpr WORD SAMPLE_FUTURES = 0x4500;
constexpr WORD SAMPLE_OUTER = 0x5100;
constexpr WORD SAMPLE_FOREX = 0x8100;
CodeInfo SampleOtherCode(WORD type, const char* text);

// The index-th stock (0-based) of a sample market (0x1100 or 0x1200), and the first index.
CodeInfo SampleStockCode(WORD market, int index);
CodeInfo SampleIndexCode(WORD market);
// Minute stamp of the K-line files: (year - 1990) x 100000000 + MMDDHHMM, kept as 32 bits.
int MinuteStamp(int date, int hhmm);
