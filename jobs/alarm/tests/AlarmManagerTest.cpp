// The quote-alarm engine: its file byte for byte, a damaged file refused and kept, and the
// conditions of real-time quote records, against values worked out here from the definitions.
#include "jobs/alarm/AlarmManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "market/tests/MarketFixture.h"

namespace {

// A stock quote record of class 0x1000 as the server lays it out (32-byte head, 112-byte part).
struct QuoteSpec {
  const char* code;
  int last;
  unsigned total = 0;
  unsigned current = 0;
  int minute = 0;
  int bids[5] = {};
  int asks[5] = {};
  int hand = 0;
};

std::vector<BYTE> QuoteBytes(const QuoteSpec& s, WORD market = 0x1101) {
  std::vector<BYTE> r(144, 0);
  CodeInfo code;
  FillCode(code, market, s.code);
  memcpy(&r[0], &code, 8);
  const WORD minute = (WORD)s.minute;
  memcpy(&r[8], &minute, 2);
  memcpy(&r[12], &s.current, 4);
  memcpy(&r[44], &s.last, 4);
  memcpy(&r[48], &s.total, 4);
  for (int i = 0; i < 5; ++i) {
    memcpy(&r[60 + 8 * i], &s.bids[i], 4);
    memcpy(&r[100 + 8 * i], &s.asks[i], 4);
  }
  memcpy(&r[136], &s.hand, 4);
  return r;
}

std::vector<BYTE> Answer(const std::vector<QuoteSpec>& quotes) {
  std::vector<BYTE> a(20, 0);
  const WORD type = 0x0A03;
  memcpy(&a[0], &type, 2);
  const int count = (int)quotes.size();
  memcpy(&a[16], &count, 4);
  for (const QuoteSpec& q : quotes) {
    const std::vector<BYTE> r = QuoteBytes(q);
    a.insert(a.end(), r.begin(), r.end());
  }
  return a;
}

std::string ReadBytes(const CString& path) {
  std::vector<BYTE> data;
  if (!ReadWholeFile(path, data)) return "<missing>";
  return std::string(data.begin(), data.end());
}

class AlarmManagerTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 3)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 10000},
                   {0x1101, "600001", "邯郸钢铁", "HDGT", 5000},
                   {0x1101, "600002", "齐鲁石化", "QLSH", 0}});
    SetAlarmShowOnHit(0);
    SetAlarmRunning(-1);
    path = GetSpecialPath(SF_SETTING) + "HqAlarm.Dat";
  }
  AlarmRecord Watch(const char* code, double upper, double lower, int high, int low) {
    AlarmRecord r;
    FillCode(r.code, 0x1101, code);
    r.upper = upper, r.lower = lower, r.high = high, r.low = low;
    return r;
  }
  CString path;
};

TEST_F(AlarmManagerTest, AFreshEngineWritesItsDefaultsAndReadsBackWhatItWrote) {
  {
    CQvAlarmManager alarm(path);
    EXPECT_FALSE(alarm.WasFileRefused());
  }
  std::string expected;
  for (double t : {5.0, 5.0, 5.0, 0.1, 50.0, 0.1, 50.0, 500.0}) expected.append((const char*)&t, 8);
  for (int v : {0, 2043, 0, 0}) expected.append((const char*)&v, 4);
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(expected.size(), 80u);

  {
    CQvAlarmManager alarm(path);
    alarm.m_records.Add(Watch("600000", 10.5, 9.5, 10000, 10000));
    alarm.m_records.Add(Watch("600001", 5.25, 4.75, 5000, 4999));
    alarm.m_nConditionMask = 0x7FF;
    alarm.m_thresholds[ALARM_T_BID_ASK_DIFFERENCE] = 800;
    SetAlarmShowOnHit(1);
  }
  SetAlarmShowOnHit(0);
  const std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 80u + 2 * 37);
  // The second record: length 6, the code, the market type, the prices, extremes and volume.
  const std::string second = bytes.substr(76 + 37, 37);
  EXPECT_EQ(second[0], 6);
  EXPECT_EQ(second.substr(1, 6), "600001");
  short market;
  memcpy(&market, second.data() + 7, 2);
  EXPECT_EQ(market, 0x1101);
  double upper;
  memcpy(&upper, second.data() + 9, 8);
  EXPECT_EQ(upper, 5.25);
  int low, volume;
  memcpy(&low, second.data() + 29, 4);
  memcpy(&volume, second.data() + 33, 4);
  EXPECT_EQ(low, 4999);
  EXPECT_EQ(volume, -1);

  CQvAlarmManager again(path);
  ASSERT_EQ(again.m_records.GetSize(), 2);
  EXPECT_EQ(again.m_nConditionMask, 0x7FF);
  EXPECT_EQ(again.m_thresholds[ALARM_T_BID_ASK_DIFFERENCE], 800);
  EXPECT_EQ(again.m_records[0].lower, 9.5);
  EXPECT_EQ(GetAlarmShowOnHit(), 1);
}

// A file cut anywhere, whose count it cannot hold or whose values are out of their range, is
// refused whole and set aside as it was beside its name, also after the engine that refused it is
// gone.
TEST_F(AlarmManagerTest, ADamagedFileIsRefusedAndLeftAsItIs) {
  {
    CQvAlarmManager alarm(path);
    alarm.m_records.Add(Watch("600000", 10.5, 9.5, 10000, 10000));
    alarm.m_records.Add(Watch("600001", 5.25, 4.75, 5000, 5000));
  }
  const std::string whole = ReadBytes(path);
  std::string hugeCount = whole;
  const int huge = 0x7FFFFFFF;
  memcpy(&hugeCount[64], &huge, 4);
  std::string longCode = whole;
  longCode[76] = (char)0xFF;  // a 16-bit length follows, far beyond the file
  std::string showFlag = whole;
  showFlag[showFlag.size() - 4] = 2;  // the show-list flag is 0 or 1
  std::string negative = whole;
  const double below = -5;
  memcpy(&negative[8], &below, 8);
  int n = 0;
  for (const std::string& damaged : {whole.substr(0, 76 + 37 + 10), whole.substr(0, 40), whole.substr(0, whole.size() - 2),
                                     hugeCount, longCode, showFlag, negative, whole + "x", std::string()}) {
    ASSERT_TRUE(WriteFileWhole(path, damaged.data(), damaged.size()));
    {
      CQvAlarmManager alarm(path);
      EXPECT_TRUE(alarm.WasFileRefused());
      EXPECT_EQ(alarm.m_records.GetSize(), 0);
      EXPECT_EQ(alarm.m_nConditionMask, ALARM_DEFAULT_MASK);
    }
    EXPECT_EQ(ReadBytes(path), "<missing>") << damaged.size();
    // Each set aside under a name of its own: an older damaged copy keeps its name.
    const std::string aside = ++n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
    EXPECT_EQ(ReadBytes(path + aside.c_str()), damaged) << damaged.size();
  }
  // Saving what the user confirmed replaces it whole.
  CQvAlarmManager alarm(path);
  alarm.m_records.Add(Watch("600002", 1, 0.5, 0, 0));
  EXPECT_TRUE(alarm.Save());
  EXPECT_FALSE(alarm.WasFileRefused());
  EXPECT_EQ(ReadBytes(path).size(), 80u + 37);
}

// What each condition makes of a quote record, one case per row; thresholds are the defaults,
// prices of the 0x1101 market are thousandths.
TEST_F(AlarmManagerTest, EachConditionHoldsWhereItsDefinitionSays) {
  struct Case {
    const char* name;
    int mask;
    AlarmRecord record;
    QuoteSpec quote;
    const char* reason;  // null: no hit
  };
  const Case cases[] = {
      {"inside the break prices, below the high", 0x7FB, Watch("600000", 10.5, 9.5, 10500, 9000), {"600000", 10100}, nullptr},
      {"above the upper price", 0, Watch("600000", 10.5, 9.5, 0, 0), {"600000", 10600}, "冲破上破价预警"},
      {"below the lower price", 0, Watch("600000", 10.5, 9.5, 0, 0), {"600000", 9400}, "冲破下破价预警"},
      {"upper 0 fires at any price", 0, Watch("600000", 0, 0, 0, 0), {"600000", 1}, "冲破上破价预警"},
      {"break, rise and new high in that order", 0x7FB, Watch("600000", 10.5, 9.5, 10000, 10000), {"600000", 10600},
       "冲破上破价预警|涨幅预警|创新高预警"},
      {"fall and new low", 0x7FB, Watch("600000", 99, 0, 10000, 10000), {"600000", 9400}, "跌幅预警|创新低预警"},
      {"a rise of exactly the threshold is not above it", ALARM_RISE, Watch("600000", 99, 0, 0, 0), {"600000", 10500}, nullptr},
      {"bid side ratio and difference", ALARM_BID_ASK_RATIO | ALARM_BID_ASK_DIFFERENCE, Watch("600000", 99, 0, 0, 0),
       {"600000", 10000, 0, 0, 0, {90000, 10000, 0, 0, 0}, {5000, 0, 0, 0, 0}}, "委差预警|委比预警"},
      {"ask side never fires", ALARM_BID_ASK_RATIO | ALARM_BID_ASK_DIFFERENCE, Watch("600000", 99, 0, 0, 0),
       {"600000", 10000, 0, 0, 0, {100, 0, 0, 0, 0}, {90000, 0, 0, 0, 0}}, nullptr},
      {"big deal amount and share", ALARM_BIG_DEAL_AMOUNT | ALARM_BIG_DEAL_SHARE, Watch("600000", 99, 0, 0, 0),
       {"600000", 10000, 1000000, 100000}, "大笔限值预警|大笔份额预警"},
      {"halt only when asked for, and alone", 0x7FF, Watch("600000", 10.5, 9.5, 0, 0), {"600000", 0}, "停板预警"},
      {"without the halt bit a quiet stock breaks the lower price", 0, Watch("600000", 10.5, 9.5, 0, 0), {"600000", 0},
       "冲破下破价预警"},
      {"a previous close of 0 gives no percentage", ALARM_RISE | ALARM_FALL, Watch("600002", 99, 0, 0, 0), {"600002", 10000}, nullptr},
      {"a stock not watched", 0x7FF, Watch("600001", 0, 0, 0, 0), {"600000", 99999}, nullptr},
  };
  for (const Case& c : cases) {
    CQvAlarmManager alarm(path);
    alarm.m_nConditionMask = c.mask;
    alarm.m_records.Add(c.record);
    const std::vector<BYTE> bytes = QuoteBytes(c.quote);
    AlarmQuote quote;
    memcpy(&quote, bytes.data(), sizeof quote);
    AlarmHit hit;
    const BOOL met = alarm.CheckItem(quote, hit);
    EXPECT_EQ(met, c.reason != nullptr) << c.name;
    if (met && c.reason) {
      EXPECT_STREQ((LPCSTR)hit.reason, c.reason) << c.name;
      EXPECT_EQ(hit.price, c.quote.last / 1000.0) << c.name;
      EXPECT_EQ(hit.hands, (int)(c.quote.current / 100)) << c.name;
      EXPECT_EQ(hit.time, 930) << c.name;  // minute 0 of a market that opens at 09:30
    }
    if (strcmp(c.name, "a stock not watched") != 0) {
      EXPECT_EQ(alarm.m_records[0].lastTotalVolume, (int)c.quote.total) << c.name;
    }
    alarm.ClearRecords();
  }
}

TEST_F(AlarmManagerTest, VolumeRatioAndTimeFollowTheMinuteOfTheQuote) {
  CQvAlarmManager alarm(path);
  alarm.m_nConditionMask = ALARM_VOLUME_RATIO;
  alarm.m_records.Add(Watch("600001", 99, 0, 0, 0));
  FindStockByCode(&alarm.m_records[0].code, FALSE)->m_nAvgVolume = 20;  // lots a day, as the day bars
  // 130 minutes in: 09:30 + 120 minutes ends the morning, the rest after 13:00.
  const QuoteSpec q{"600001", 5000, 30000, 200, 130};
  const double ratio = std::trunc(30000.0 / 100 * 240 * 100 / (131.0 * 20));
  ASSERT_GT(ratio, 5);
  const std::vector<BYTE> bytes = QuoteBytes(q);
  AlarmQuote quote;
  memcpy(&quote, bytes.data(), sizeof quote);
  AlarmHit hit;
  ASSERT_TRUE(alarm.CheckItem(quote, hit));
  EXPECT_STREQ((LPCSTR)hit.reason, "量比预警");
  EXPECT_EQ(hit.time, 1310);
  EXPECT_EQ(hit.hands, 2);
}

// An answer with the same quotes twice adds its hits once; the new high does not repeat because
// the tracked high rose. A count beyond the bytes stops at the last whole record.
TEST_F(AlarmManagerTest, AnAnswerAddsEachHitOnce) {
  CQvAlarmManager alarm(path);
  alarm.m_records.Add(Watch("600000", 10.5, 9.5, 10000, 10000));
  alarm.m_records.Add(Watch("600001", 5.25, 4.75, 5000, 5000));
  std::vector<BYTE> answer = Answer({{"600000", 10600}, {"600001", 5010}, {"600003", 1}});
  EXPECT_EQ(alarm.CheckAnswer(answer.data(), (int)answer.size()), 1);
  ASSERT_EQ(alarm.m_hits.GetSize(), 2);
  EXPECT_STREQ((LPCSTR)alarm.m_hits[1].reason, "创新高预警");
  // The break and the rise once more, without the new high this time: a hit of its own.
  EXPECT_EQ(alarm.CheckAnswer(answer.data(), (int)answer.size()), 1);
  ASSERT_EQ(alarm.m_hits.GetSize(), 3);
  EXPECT_STREQ((LPCSTR)alarm.m_hits[2].reason, "冲破上破价预警|涨幅预警");
  EXPECT_EQ(alarm.CheckAnswer(answer.data(), (int)answer.size()), 0);
  EXPECT_EQ(alarm.m_hits.GetSize(), 3);

  const int lie = 1000;
  memcpy(&answer[16], &lie, 4);
  EXPECT_EQ(alarm.CheckAnswer(answer.data(), (int)answer.size() - 10), 0);
  EXPECT_EQ(alarm.CheckAnswer(nullptr, 0), 0);
  alarm.ClearHits();
  EXPECT_EQ(alarm.CheckAnswer(answer.data(), 20 + 144), 1);
}

TEST_F(AlarmManagerTest, ANewRecordBreaksFivePercentAroundThePreviousClose) {
  CStockInfo* stock = GetMarketList(0x1100)->GetStock(0);
  const AlarmRecord r = CQvAlarmManager::CreateAlarmRecord(stock, stock->m_code);
  EXPECT_DOUBLE_EQ(r.upper, 10.5);
  EXPECT_DOUBLE_EQ(r.lower, 9.5);
  EXPECT_EQ(r.high, 10000);
  EXPECT_EQ(r.lastTotalVolume, -1);
  const AlarmRecord unknown = CQvAlarmManager::CreateAlarmRecord(nullptr, stock->m_code);
  EXPECT_DOUBLE_EQ(unknown.upper, -1.05);
}

TEST_F(AlarmManagerTest, RecordsAreCollectedOnlyWhileTheAlarmRuns) {
  CQvAlarmManager alarm(path);
  alarm.m_records.Add(Watch("600000", 1, 0, 0, 0));
  CPtrArray records;
  EXPECT_EQ(alarm.CollectRecords(&records), 0);
  SetAlarmRunning(1);
  EXPECT_EQ(alarm.CollectRecords(&records), 1);
  EXPECT_EQ(alarm.CollectRecords(nullptr), 0);
  EXPECT_EQ(records[0], &alarm.m_records[0]);
}

}  // namespace
