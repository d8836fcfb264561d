/*
 * Fills CQvDataSource objects with a few hand-made bars and checks what callers and compiled
 * formulas read back. Raw records go in through SetData, which scales them into series; a formula
 * then reads those series from the source it is given or from the process-wide default. The
 * default source, the job source and the memory callbacks are shared by the whole process, so the
 * tests that change them put them back before their local objects go away.
 */
#include <gtest/gtest.h>

#include "formula/Builtins.h"
#include "formula/Expression.h"
#include "formula/HostMemory.h"
#include "FormulaTestSupport.h"

namespace {


// The third argument divides volumes and the sixth prices: close 1234 over 100 gives 12.34. The 0
// before the last argument fills the series together instead of picking one.
TEST(DataSourceTest, AllSeriesFill) {
  KLineRecord bars[3] = {Bar(20050613, 1234, 12345), Bar(20050614, 0x7FFFFFFF, 0x80000000u), Bar(20050615, 1, 5)};
  bars[0].nNetValue = 2500;
  CQvDataSource source;
  source.SetData(bars, 3, 100, 10, 0, 100, 2, 0, FALSE);
  EXPECT_EQ(3, source.GetCount());
  EXPECT_DOUBLE_EQ(12.34, source.GetSeries(SERIES_CLOSE)[0].value);
  EXPECT_EQ(123.0, source.GetSeries(SERIES_VOL)[0].value);  // unsigned integer division
  // 0x80000000 is 2147483648, and over 100 that leaves 21474836; read as a signed number it would
  // come out negative.
  EXPECT_EQ(21474836.0, source.GetSeries(SERIES_VOL)[1].value);
  // A raw close of 0x7FFFFFFF stands for no price, so it becomes invalid instead of 21474836.47.
  EXPECT_EQ(X, source.GetSeries(SERIES_CLOSE)[1].value);
  EXPECT_EQ(20050614.0, source.GetSeries(SERIES_DATE)[1].value);
  EXPECT_EQ(2.5, source.GetSeries(SERIES_NETVALUE)[0].value);
  EXPECT_EQ(X, source.GetSeries(SERIES_NETVALUE)[2].value);  // 0 is no net value here
  EXPECT_DOUBLE_EQ(1234.0, source.GetSeries(SERIES_AMOUNT)[0].value);
}

// Naming a series fills that one alone and keeps the fraction, 123.45 where the full fill gives
// 123. A series that was not filled is a null pointer, so callers must check before indexing.
TEST(DataSourceTest, OneSeriesFillDividesAsDoubles) {
  KLineRecord bars[1] = {Bar(20050613, 100, 12345)};
  CQvDataSource source;
  source.SetData(bars, 1, 100, 1, 0, 1, 0, SERIES_VOL, FALSE);
  EXPECT_DOUBLE_EQ(123.45, source.GetSeries(SERIES_VOL)[0].value);
  EXPECT_EQ(nullptr, source.GetSeries(SERIES_CLOSE));
  source.SetData(bars, 1, 0, 0, -1, 0, -1, SERIES_NETVALUE, FALSE);
  // Unlike in the full fill, a net value of 0 stays 0.0 here.
  EXPECT_EQ(0.0, source.GetSeries(SERIES_NETVALUE)[0].value);
}

TEST(DataSourceTest, AppendConvertsOnlyNewRecords) {
  std::vector<KLineRecord> bars = {Bar(1, 10, 1), Bar(2, 20, 1)};
  CQvDataSource source;
  source.SetData(bars.data(), 2, 1, 1, 0, 1, 0, 0, FALSE);
  bars[0].nClose = 99;
  bars.push_back(Bar(3, 30, 1));
  // With TRUE only bar 2 is converted, so the changed close of bar 0 still reads 10. The 0 and -1
  // arguments bring no new scale: 30 comes out as 30.0, as under the earlier divisor of 1.
  source.SetData(bars.data(), 3, 0, 0, -1, 0, -1, 0, TRUE);
  EXPECT_EQ(10.0, source.GetSeries(SERIES_CLOSE)[0].value);
  EXPECT_EQ(30.0, source.GetSeries(SERIES_CLOSE)[2].value);
  source.SetData(bars.data(), 3, 0, 0, -1, 0, -1, 0, FALSE);
  EXPECT_EQ(99.0, source.GetSeries(SERIES_CLOSE)[0].value);
  // Only the first argument differs between these two calls, and it decides whether the data is
  // taken: 0 is turned down, 7 is accepted.
  EXPECT_EQ(0, source.SetDataIfNew(0, bars.data(), 3, 1, 1, 1, 0, 0));
  EXPECT_EQ(1, source.SetDataIfNew(7, bars.data(), 3, 1, 1, 1, 0, 0));
}

// The high byte of the reference market picks the spelling: 0x12 turns 1A0001 into 2A01 in either
// letter case, 0x11 turns 2A01 back. The low byte makes no difference in these rows.
TEST(DataSourceTest, IndexCodesFollowTheReferenceMarket) {
  const struct {
    const char* code;
    WORD referenceMarket;
    const char* result;
  } cases[] = {{"1A0001", 0x1201, "2A01"}, {"1A0001", 0x1101, "1A0001"}, {"2A01", 0x1102, "1A0001"},
               {"1a0001", 0x1205, "2A01"}};
  for (const auto& c : cases) {
    SingleCodeRequest own{}, other{};
    // The copy brings no terminator; the zeros from the {} initialiser end the text.
    std::memcpy(own.code.szCode, c.code, std::strlen(c.code));
    other.code.wMarketType = c.referenceMarket;
    CQvDataSource source(&own, 0x120000), reference(&other, 0x120000);
    source.SetReferenceSource(&reference);
    EXPECT_STREQ(c.result, (LPCSTR)source.GetCodeText()) << c.code;
    EXPECT_EQ(&reference, source.GetLinkedSource(0));
  }
}

// With no window to ask, each query has its own failure value: -1, FORMULA_LOWMARK or 0.0.
TEST(DataSourceTest, WithoutQueryWindow) {
  CQvDataSource source, reference;
  KLineRecord bars[1] = {Bar(1, 1, 1)};
  reference.SetData(bars, 1, 1, 1, 0, 1, 0, 0, FALSE);
  source.SetReferenceSource(&reference);
  EXPECT_EQ(-1, source.LoadOtherStock("600000"));
  EXPECT_EQ(FORMULA_LOWMARK, source.GetFinanceValue(11155).value);
  SingleCodeRequest index{};
  index.code.wMarketType = 0x1100;
  CQvDataSource indexSource(&index, 0x120000);
  EXPECT_EQ(0.0, indexSource.GetCapitalValue().value);
}

// The digits after the colon are the last valid date, compared with today; an entry without them
// does not expire. Lookup ignores case.
TEST(DataSourceTest, TextListEntriesExpireAfterTheirDate) {
  CQvDataSource source;
  source.GetTextList().Add("ABC:20991231");
  source.GetTextList().Add("OLD:20000101");
  source.GetTextList().Add("Plain");
  EXPECT_EQ(1, source.IsInTextList("abc"));
  EXPECT_EQ(0, source.IsInTextList("OLD"));
  EXPECT_EQ(1, source.IsInTextList("PLAIN"));
  EXPECT_EQ(0, source.IsInTextList("NONE"));
}

TEST(DataSourceTest, OtherDataBuffersAreCopies) {
  KLineRecord bars[2] = {Bar(1, 1, 1), Bar(2, 2, 2)};
  KLineBufferAnswer buffer{bars, 2};
  CQvDataSource source;
  source.SetKLinesFor(5, &buffer);
  bars[0].nClose = 77;
  ASSERT_NE(nullptr, source.GetKLinesFor(5));
  EXPECT_EQ(1, source.GetKLinesFor(5)->records[0].nClose);
  EXPECT_EQ(nullptr, source.GetKLinesFor(6));
  // A null buffer under 0 also drops the one stored under 5.
  source.SetKLinesFor(0, nullptr);
  EXPECT_EQ(nullptr, source.GetKLinesFor(5));
}

// Calendar values of the date series.
class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }
  double At0(const char* text, int date, int flags) {
    KLineRecord bars[1] = {Bar(date, 1, 1)};
    CQvDataSource source(nullptr, flags);
    source.SetData(bars, 1, 1, 1, 0, 1, 0, 0, FALSE);
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text)));
    std::vector<double> values = EvaluateLine(f, &source);
    // No expected value is -999, so an empty result cannot pass for a real one.
    return values.empty() ? -999 : values[0];
  }
};

// The flags decide how the bar's number is read. With times, 6151030 is month 06, day 15, 10:30,
// and TIME keeps the last six digits, 151030. Without flags DATE and WEEKDAY give 0. Weekdays
// count from Sunday as 0, so this Wednesday is 3.
TEST_F(CalendarTest, DatesAndStamps) {
  const struct {
    const char* text;
    int date;
    int flags;
    double value;
  } cases[] = {
      {"DAY", 20050615, SOURCE_HAS_DATES, 15},       {"MONTH", 20050615, SOURCE_HAS_DATES, 6},
      {"YEAR", 20050615, SOURCE_HAS_DATES, 2005},    {"DATE", 20050615, SOURCE_HAS_DATES, 20050615},
      {"WEEKDAY", 20050615, SOURCE_HAS_DATES, 3},    {"HOUR", 6151030, SOURCE_HAS_TIMES, 10},
      {"MINUTE", 6151030, SOURCE_HAS_TIMES, 30},     {"MONTH", 6151030, SOURCE_HAS_TIMES, 6},
      {"TIME", 6151030, SOURCE_HAS_TIMES, 151030},   {"DATE", 20050615, 0, 0},
      {"WEEKDAY", 20050615, 0, 0},                   {"HOUR", 20050615, SOURCE_HAS_DATES, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, At0(c.text, c.date, c.flags)) << c.text << " " << c.date;
}

TEST(DateToTimeTest, PackedDatesAndStamps) {
  struct tm june15 = {};
  june15.tm_year = 105, june15.tm_mon = 5, june15.tm_mday = 15;
  EXPECT_EQ(_mktime64(&june15), DateToTime(20050615));
  EXPECT_EQ(-1, DateToTime(20051315));
  june15.tm_hour = 10, june15.tm_min = 30;
  // A ten-digit stamp starts with the years since 1990: 15 06 15 10 30 is 10:30 on 15 June 2005.
  EXPECT_EQ(_mktime64(&june15), DateToTime(1506151030));
  // Hour 24 is refused, not carried into the next day.
  EXPECT_EQ(-1, DateToTime(6152430));
}

}  // namespace

namespace {
TEST(DataSourceTest, DefaultSourceAndItsOverride) {
  FormulaMaps();
  CQvDataSource main, job, over;
  KLineRecord bars[1] = {Bar(1, 5, 1)};
  over.SetData(bars, 1, 1, 1, 0, 1, 0, 0, FALSE);
  SetDefaultDataSource(&main);
  EXPECT_EQ(&main, GetDataSource(nullptr, nullptr, nullptr, nullptr));
  {
    ScopedValueFlag flag(&main, &over);
    EXPECT_EQ(&over, GetDataSource(nullptr, nullptr, nullptr, nullptr));
    CExpression f;
    ASSERT_EQ(0, f.Compile(CString("C")));
    FormulaLine line;
    // The line has no source of its own, so the close of 5 can only come from the override.
    f.CalcLines(&line, 0, 0, nullptr, nullptr);
    ASSERT_EQ(1, line.count);
    EXPECT_EQ(5.0, line.values[0].value);
  }
  EXPECT_EQ(&main, GetDataSource(nullptr, nullptr, nullptr, nullptr));
  CalcSeries slot(0u);
  slot.source = &job;
  EXPECT_EQ(&job, GetDataSource(nullptr, nullptr, &slot, nullptr));
  CJobExpressionContext context;
  // A job context does not fall back to the default source, although main is set.
  EXPECT_EQ(nullptr, context.GetDataSource());
  SetJobDataSource(&job);
  EXPECT_EQ(&job, context.GetDataSource());
  SetJobDataSource(nullptr);
  // Returns the old default and leaves none, since main is about to be destroyed.
  EXPECT_EQ(&main, ExchangeDefaultDataSource(nullptr));
}
}  // namespace

namespace {
TEST(DataSourceTest, StatementsBlockIsFreedThroughTheHost) {
  FormulaMaps();
  static int hostBlocks = 0;
  // A lambda without captures converts to the plain function pointer the callback type needs; the
  // counter is static so that both lambdas can reach it.
  FormulaAllocFn alloc = [](INT_PTR arg, int kind) -> void* {
    if (kind == FORMULA_MEM_RAW) ++hostBlocks;
    return FormulaAlloc(arg, kind);
  };
  FormulaFreeFn free = [](void* block, int kind) {
    if (kind == FORMULA_MEM_RAW) --hostBlocks;
    FormulaFree(block, kind);
  };
  SetFormulaMemoryCallbacks(alloc, free);
  {
    CQvDataSource source;
    FinanceRecord record{};
    record.nDate = 20231231;
    source.GetStatements()->Assign(&record, sizeof record);
    EXPECT_EQ(1, hostBlocks);
    source.FreeRecords();
    EXPECT_EQ(0, source.GetStatements()->GetCount());
    EXPECT_EQ(0, hostBlocks);
    source.GetStatements()->Assign(&record, sizeof record);  // the destructor frees it
  }
  EXPECT_EQ(0, hostBlocks);
  // Later tests must not go on calling the counting callbacks.
  SetFormulaMemoryCallbacks(FormulaAlloc, FormulaFree);
}
}  // namespace
