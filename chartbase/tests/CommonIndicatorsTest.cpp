/*
 * Exercises the global list of common indicators and two decoders, one for quote column ids and
 * one for packed date and time numbers. Indicators enter and leave the list through
 * UpdateGlobalFormulaMap, whose last argument picks the operation: '+' adds, '-' removes and 'd'
 * empties. The list outlives a single test, so the fixture empties it before and after each of its
 * tests, while the mask and time tests need no set-up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chartbase/CommonIndicators.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "localdata/SampleData.h"

namespace {

// Formula values the formula library would own; the list never deletes them.
class CommonIndicatorsTest : public ::testing::Test {
 protected:
  void SetUp() override { UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd'); }
  void TearDown() override {
    // Emptied before the values are deleted, so that no entry refers to a deleted formula.
    UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
    ReleaseFormulaNameMap();
    for (CExpValue* v : m_values) delete v;
  }
  CExpValue* Formula(const char* name, BYTE kind = FORMULA_KIND_TECH) {
    auto* value = new CExpValue;
    auto* expression = new CExpression;
    expression->SetName(name);
    expression->SetKind(kind);
    value->SetHeldObject(expression);
    m_values.push_back(value);
    return value;
  }
  std::vector<CExpValue*> m_values;
};

TEST_F(CommonIndicatorsTest, RegistrationKeepsOneEntryPerIndicatorInOrder) {
  CExpValue* macd = Formula("MACD");
  CExpValue* kdj = Formula("KDJ");
  CExpValue* rsi = Formula("RSI");
  CExpValue* selection = Formula("PICK", FORMULA_KIND_EXPLORER);
  // The second macd and the explorer formula also return 1, so the result does not tell whether an
  // entry was added: five calls leave three entries.
  for (CExpValue* v : {macd, kdj, macd, rsi, selection}) EXPECT_EQ(UpdateGlobalFormulaMap(v, nullptr, nullptr, '+'), 1);
  EXPECT_EQ(GetFormulaMapCount(), 3);
  EXPECT_STREQ(GetFormulaNameAt(0), "MACD");
  EXPECT_STREQ(GetFormulaNameAt(2), "RSI");
  EXPECT_STREQ(GetFormulaNameAt(3), "");
  EXPECT_STREQ(GetFormulaNameAt(-1), "");
  EXPECT_TRUE(macd->GetExpression()->GetStyle() & 0x1);

  UpdateGlobalFormulaMap(Formula("VOL"), nullptr, nullptr, '-');  // not in the list
  EXPECT_EQ(GetFormulaMapCount(), 3);
  UpdateGlobalFormulaMap(kdj, nullptr, nullptr, '-');
  // Bit 0x1 of the expression's style mirrors membership: set on adding, cleared on removal.
  EXPECT_FALSE(kdj->GetExpression()->GetStyle() & 0x1);
  EXPECT_STREQ(GetFormulaNameAt(1), "RSI");
  EXPECT_EQ(GetFormulaMapCount(), 2);
  UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
  EXPECT_STREQ(GetFormulaNameAt(0), "");
}

TEST_F(CommonIndicatorsTest, AdjacentNamesWrapAtBothEnds) {
  EXPECT_STREQ(GetAdjacentFormulaName("MACD", TRUE), "");
  for (const char* name : {"MACD", "KDJ", "RSI"}) UpdateGlobalFormulaMap(Formula(name), nullptr, nullptr, '+');
  // Matching ignores case. An unknown name yields the last entry going forward and the first going
  // backward.
  const struct {
    const char* name;
    BOOL forward;
    const char* result;
  } cases[] = {{"MACD", TRUE, "KDJ"}, {"rsi", TRUE, "MACD"}, {"MACD", FALSE, "RSI"},
               {"KDJ", FALSE, "MACD"}, {"NONE", TRUE, "RSI"}, {"NONE", FALSE, "MACD"}};
  for (const auto& c : cases) EXPECT_STREQ(GetAdjacentFormulaName(c.name, c.forward), c.result) << c.name;
}

TEST(QuoteFieldMask, BitsOfTheColumnIds) {
  // Both masks start non-zero to show that a call clears them instead of adding to old bits. The
  // id list ends at 0.
  DWORD mask = 1, second = 1;
  EXPECT_TRUE(BuildQuoteFieldMask(&mask, &second, 10071, 0));
  EXPECT_EQ(mask, 0x2AAAA80u);
  EXPECT_EQ(second, 0u);
  EXPECT_TRUE(BuildQuoteFieldMask(&mask, &second, 10065, 0));
  EXPECT_EQ(mask, 0x4000000u);
  EXPECT_EQ(second, 8u);
  EXPECT_FALSE(BuildQuoteFieldMask(&mask, &second, 10058, 0));
  EXPECT_EQ(mask, 0u);
  EXPECT_TRUE(BuildQuoteFieldMask(&mask, &second, 10048, 10053, 10054, 10052, 0));
  EXPECT_EQ(mask, 0x4000007u);
  EXPECT_EQ(second, 2u);
  // Ids are read as 16 bits.
  EXPECT_TRUE(BuildQuoteFieldMask(&mask, &second, 0x10000 + 10048, 0));
  EXPECT_EQ(mask, 1u);
}

TEST(PackedTimes, DatesStampsAndInvalidValues) {
  auto local = [](int y, int mo, int d, int h, int mi) {
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_isdst = -1;
    return mktime(&t);
  };
  const int year = CTime::GetCurrentTime().GetYear();
  EXPECT_EQ(PackedDateTimeToTime(20050301), local(2005, 3, 1, 0, 0));
  // Without a year the current one is used: 3011430 reads as 03 01 14 30. A leading number counts
  // years from 1990, so 15 03 01 14 30 falls in 2005.
  EXPECT_EQ(PackedDateTimeToTime(3011430), local(year, 3, 1, 14, 30));
  EXPECT_EQ(PackedDateTimeToTime(1503011430), local(2005, 3, 1, 14, 30));
  // Month 13 and minute 60 give -1, where mktime alone would roll them over into the next year or
  // hour.
  EXPECT_EQ(PackedDateTimeToTime(20051301), (time_t)-1);
  EXPECT_EQ(PackedDateTimeToTime(1513011430), (time_t)-1);
  EXPECT_EQ(PackedDateTimeToTime(1503011460), (time_t)-1);
}

TEST(PackedTimes, MinuteStampsAfter2012StayUnsigned) {
  // The local store packs a 2024 minute; its stamp is beyond the signed 32-bit range.
  const DWORD stamp = (DWORD)MinuteStamp(20240315, 1430);
  EXPECT_GT(stamp, 2147483647u);
  struct tm t = {};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 15;
  t.tm_hour = 14;
  t.tm_min = 30;
  t.tm_isdst = -1;
  EXPECT_EQ(PackedDateTimeToTime(stamp), mktime(&t));
  // 2032 is the last year that fits 32 bits: 42 12 31 23 59 makes 4212312359, below 4294967295,
  // while a leading 43 would pass it.
  const CTime back(PackedDateTimeToTime((DWORD)MinuteStamp(20321231, 2359)));
  EXPECT_EQ(back.GetYear(), 2032);
  EXPECT_EQ(back.GetMinute(), 59);
}

}  // namespace
