/*
 * Checks the values that field ids yield from a quote, a finance record and the current-finance
 * data, and how finance records are loaded and searched. Keyword lookup goes through a field map
 * that GetFinanceFieldMap must build first and that finds nothing once freed. The current-finance
 * tests share a second map, filled by AddCurrentFinance or LoadCurrentFinance and searched by
 * FindFinanceRecord. That map takes over the records it accepts, and TearDown clears it so that no
 * test sees another's codes.
 */
#include "MarketFixture.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>
#include <cctype>

namespace {

// Prices are in thousandths, matching the price unit 1000 that the checks pass. Volumes are in
// shares, 100 to a lot, except the average volume. The book adds up to 4500 shares bid and 1500
// asked.
StockQuoteRecord SampleQuote() {
  StockQuoteRecord q;
  q.Init();
  q.stock.m_nPrevClose = 10000;
  q.stock.m_nAvgVolume = 2400;  // in lots, as the day bars
  q.nOpen = 10100, q.nHigh = 10500, q.nLow = 9900, q.nLast = 10200;
  q.dwVolume = 120000;
  q.dwCurVolume = 1050;
  q.fAmount = 1224000.0f;
  q.nMinute = 119;
  q.nDayMinutes = 241;
  q.nHandSize = 100;
  for (int i = 0; i < 5; ++i) {
    q.bids[i] = {10190 - 10 * i, (DWORD)(300 * (i + 1))};
    q.asks[i] = {10200 + 10 * i, (DWORD)(100 * (i + 1))};
  }
  q.dwOuterVolume = 70000;
  q.dwInnerVolume = 50000;
  q.dShares = 1000000;
  q.dEarnings = 0.5;
  return q;
}

}  // namespace

TEST(FieldValues, QuoteFields) {
  const StockQuoteRecord q = SampleQuote();
  // Some values worked out: 9 is 1050 shares cut to 10 whole lots; 13 is (10500 - 9900) / 10000 in
  // percent; 15 is (4500 - 1500) / 6000 in percent, and 16 the same difference in lots; 17 is 1200
  // lots against 2400 * 120 / 240, as minute 119 is the 120th and 241 day minutes count as 240; 39
  // is 10.2 / 0.5.
  const struct {
    int id;
    double value;
  } cases[] = {
      {3, 10.0},    {10059, 10.0}, {4, 10.1},     {5, 10.5},   {7, 10.2},      {8, 1200},   {9, 10},
      {10, 122.4},  {11, 10.2},    {12, 0.2},     {13, 6.0},   {14, 2.0},      {15, 50.0},  {16, 30},
      {17, 1.0},    {18, 3},       {19, 1},       {20, 10.19}, {28, 10.19},    {21, 10.2},  {22, 700},
      {23, 500},    {27, 9},       {29, 10.18},   {31, 1},     {33, 3},        {36, 10.22}, {37, 0.12},
      {38, 2400},   {39, 20.4},    {24, INVALID_FIELD_VALUE},  {10000, INVALID_FIELD_VALUE},
  };
  for (const auto& c : cases) EXPECT_NEAR(GetQuoteFieldValue(&q, c.id, 1000), c.value, 1e-4) << c.id;
}

TEST(FieldValues, QuoteFieldsWithoutTheirDivisors) {
  StockQuoteRecord q = SampleQuote();
  q.stock.m_nPrevClose = 0;
  q.stock.m_nAvgVolume = 0;
  q.nHandSize = 0;
  q.dwVolume = 0;
  q.dShares = 0;
  q.dEarnings = 0;
  // Fields 13 and 14 divide by the previous close, 17 by the average volume, 11 by the volume and
  // 39 by the earnings, so none of them has a value here. Field 37 has no share count to divide by
  // either, but gives 0.
  for (int id : {13, 14, 17, 11, 39}) EXPECT_EQ(GetQuoteFieldValue(&q, id, 1000), INVALID_FIELD_VALUE) << id;
  EXPECT_EQ(GetQuoteFieldValue(&q, 9, 1000), 10);  // hand size 0 reads as 100
  EXPECT_EQ(GetQuoteFieldValue(&q, 37, 1000), 0);
  EXPECT_EQ(GetQuoteFieldValue(&q, 7, 0), 10200);   // price unit 0 reads as 1
  // Field 15 divides by the total of both sides of the book, so both have to be emptied.
  for (auto& level : q.bids) level.dwVolume = 0;
  for (auto& level : q.asks) level.dwVolume = 0;
  EXPECT_EQ(GetQuoteFieldValue(&q, 15, 1000), INVALID_FIELD_VALUE);
}

TEST(FieldValues, FinanceKeywordsAndIds) {
  // Called for its effect: the lookups below search the map it builds.
  GetFinanceFieldMap();
  // Keywords match after trimming and in either letter case. A number from 0 to 999 is added to
  // 50000, so "5" gives 50005, while 1000 and -3 are out of range.
  const struct {
    const char* text;
    int id;
  } cases[] = {{"  mgsy ", 50081}, {"ZGB", 50000}, {"RQ", 50118}, {"5", 50005}, {"999", 50999},
               {"1000", -1},       {"-3", -1},     {"ABC", -1},   {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(GetFinanceFieldId(c.text), c.id) << c.text;
  FinanceFieldEntry entry;
  EXPECT_EQ(GetFinanceFieldId("jzcsyl", &entry), 50092);
  EXPECT_EQ(entry.strKeyword, "JZCSYL");
  FreeFinanceFieldMap();
  // MGSY was found above and is now unknown: a lookup does not build the map again.
  EXPECT_EQ(GetFinanceFieldId("MGSY"), -1);
}

TEST(FieldValues, FinanceRecordAndCurrentFinanceFields) {
  FinanceRecord record{};
  memcpy(record.szCode, "600000", 6);
  record.nDate = 20231231;
  // Each field holds its own index, so a value tells which slot it came from. Id 50118 lies just
  // past the 118 floats and yields the date.
  for (int i = 0; i < 118; ++i) record.fields[i] = (float)i;
  EXPECT_EQ(GetFinanceFieldValue(&record, 50007), 7.0);
  EXPECT_EQ(GetFinanceFieldValue(&record, 50118), 20231231.0);
  EXPECT_EQ(GetFinanceFieldValue(&record, 50119), INVALID_FIELD_VALUE);
  EXPECT_EQ(GetFinanceFieldValue(nullptr, 50000), INVALID_FIELD_VALUE);
  GetFinanceFieldMap();
  EXPECT_EQ(GetFinanceFieldValueByKeyword(&record, "GB"), 32.0);
  FreeFinanceFieldMap();

  CurrentFinance finance{1, {}};
  // Values are ten times the index, so 11151 reads f[2], 11172 reads f[11] and 11199 reads f[38].
  // The ids from 11160 to 11171 have no field.
  for (int i = 0; i < 39; ++i) finance.f[i] = (float)(i * 10);
  EXPECT_EQ(GetExtraFieldValue(&finance, 11151), 20);
  EXPECT_EQ(GetExtraFieldValue(&finance, 11172), 110);
  EXPECT_EQ(GetExtraFieldValue(&finance, 11199), 380);
  for (int id = 11160; id <= 11171; ++id) EXPECT_EQ(GetExtraFieldValue(&finance, id), INVALID_FIELD_VALUE);
  EXPECT_EQ(GetCurrentFinanceValue(&finance, -1), 0);
  EXPECT_EQ(GetCurrentFinanceValue(&finance, 38), INVALID_FIELD_VALUE);
  CodeInfo index, bShare, aShare;
  FillCode(index, 0x1100, "1A0001");
  FillCode(bShare, 0x1102, "900901");
  FillCode(aShare, 0x1101, "600000");
  // The market type picks the slot: none for the index, f[6] for the B share and f[8] for the A
  // share, the last two times 100.
  EXPECT_EQ(GetScaledShareField(&finance, &index), 0);
  EXPECT_EQ(GetScaledShareField(&finance, &bShare), 60 * 100);
  EXPECT_EQ(GetScaledShareField(&finance, &aShare), 80 * 100);
  EXPECT_EQ(ReportQuarterOfDate(20230930), 3);
  EXPECT_EQ(ReportQuarterOfDate(20230931), 0);
}

class CurrentFinanceTest : public MarketTest {
 protected:
  void TearDown() override {
    ClearFinanceMap(TRUE);
    MarketTest::TearDown();
  }
  static std::string Record(const char* code, float first) {
    CurrentFinanceFileRecord record{};
    CopyText(record.szCode, code, 6);
    record.f[0] = first;
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
  }
};

TEST_F(CurrentFinanceTest, FirstRecordOfACodeWinsAndADownloadBecomesTheDefault) {
  // The four bytes at the end are too few for a record and are passed over. The copy in Setting
  // still equals the download, repeated code and tail included; only writing the map back drops
  // them.
  const std::string file = std::string(8, '\0') + Record("600000", 1.5f) + Record("600000", 9.0f) +
                           Record("000002", 2.5f) + "tail";
  m_folder.Write("download.fin", file);
  EXPECT_EQ(LoadCurrentFinance(m_folder.Windows("download.fin").c_str()), 2);
  CodeInfo code;
  FillCode(code, 0x1101, "600000");
  ASSERT_NE(FindFinanceRecord(&code), nullptr);
  EXPECT_EQ(FindFinanceRecord(&code)->f[0], 1.5f);
  EXPECT_EQ(FindFinanceRecord(&code)->nTag, 1);
  EXPECT_EQ(m_folder.Read("Setting/curfinance.fin"), file);

  // Naming the default file writes the map back: a head and one record per code.
  const CString defaultPath = (m_folder.WindowsPath() + "SETTING\\CurFinance.fin").c_str();
  // The default path is recognised in any letter case, and 0 means that nothing was read. The map
  // must be filled by now, as it is the source of the file.
  EXPECT_EQ(LoadCurrentFinance(defaultPath), 0);
  EXPECT_EQ(m_folder.Read("Setting/curfinance.fin").size(), 8u + 2 * 166);
  EXPECT_EQ(LoadCurrentFinance(""), 2);
  EXPECT_EQ(FindFinanceRecord(&code)->f[0], 1.5f);
}

// Codes added one by one, far more than a map started without stock lists was made for: each is
// found with its own values, a second record of a code is refused, and the file written back
// holds every code once.
TEST_F(CurrentFinanceTest, ManyCodesAddedOneByOneAreEachFoundWithTheirOwnValues) {
  std::vector<CurrentFinance*> added;
  char code[7];
  for (int i = 0; i < 3000; ++i) {
    // Steps of 7 run from 600000 to 620993, so each code has six digits and 600001 stays free for
    // the failed lookup below.
    snprintf(code, sizeof code, "%06d", 600000 + 7 * i);
    auto* value = new CurrentFinance{};
    value->f[0] = (float)i;
    ASSERT_TRUE(AddCurrentFinance(code, value));
    added.push_back(value);
  }
  auto* again = new CurrentFinance{};
  EXPECT_FALSE(AddCurrentFinance("600000", again));
  // A refused record stays with the caller, who has to delete it; the accepted ones belong to the
  // map.
  delete again;
  for (int i = 0; i < 3000; ++i) {
    CodeInfo info;
    snprintf(code, sizeof code, "%06d", 600000 + 7 * i);
    FillCode(info, 0x1101, code);
    ASSERT_EQ(FindFinanceRecord(&info), added[(size_t)i]) << code;
  }
  CodeInfo absent;
  FillCode(absent, 0x1101, "600001");
  EXPECT_EQ(FindFinanceRecord(&absent), nullptr);
  const CString defaultPath = (m_folder.WindowsPath() + "Setting\\curfinance.fin").c_str();
  m_folder.MakeFolder("Setting");
  EXPECT_EQ(LoadCurrentFinance(defaultPath), 0);
  const std::string file = m_folder.Read("Setting/curfinance.fin");
  ASSERT_EQ(file.size(), 8u + 3000 * sizeof(CurrentFinanceFileRecord));
  std::set<std::string> codes;
  for (size_t at = 8; at < file.size(); at += sizeof(CurrentFinanceFileRecord)) codes.insert(file.substr(at + 4, 6));
  EXPECT_EQ(codes.size(), 3000u);
}

// A finance file cut inside a record (a kill during an in-place write, a foreign copy): its whole
// records are read, the file is named in the run log and left on disk as it is.
TEST_F(CurrentFinanceTest, ACutFileGivesItsWholeRecordsIsNamedInTheRunLogAndKept) {
  const std::string whole = std::string(8, '\0') + Record("600000", 1.5f) + Record("000002", 2.5f);
  // The second record keeps 126 of its 166 bytes and is dropped whole.
  const std::string cut = whole.substr(0, whole.size() - 40);
  m_folder.MakeFolder("Setting");
  m_folder.Write("Setting/curfinance.fin", cut);
  EXPECT_EQ(LoadCurrentFinance(""), 1);
  std::string log = m_folder.Read("Setting/runlog.dat");
  // The log is lowered so that the name is found in any letter case; the unsigned char parameter
  // keeps tolower defined for bytes above 0x7F.
  std::transform(log.begin(), log.end(), log.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  EXPECT_NE(log.find("curfinance.fin"), std::string::npos) << log;
  EXPECT_EQ(m_folder.Read("Setting/curfinance.fin"), cut);
}

// A stock's record is found by its code's own bytes: a short code, a code longer than a stock's,
// and a code whose record was cleared and added anew each give their own record or none.
TEST_F(CurrentFinanceTest, ShortLongAndClearedCodesFindTheirOwnRecordsOnly) {
  CurrentFinance* shortCode = new CurrentFinance{};
  CurrentFinance* first = new CurrentFinance{};
  ASSERT_TRUE(AddCurrentFinance("8888", shortCode));
  ASSERT_TRUE(AddCurrentFinance("600000", first));
  CodeInfo code{}, padded, six, absent;
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "8888", 4);  // the rest zero
  FillCode(padded, 0x1101, "8888");  // the rest spaces: another code
  FillCode(six, 0x1101, "600000");
  FillCode(absent, 0x1101, "600001");
  EXPECT_EQ(FindFinanceRecord(&code), shortCode);
  EXPECT_EQ(FindFinanceRecord(&padded), nullptr);
  EXPECT_EQ(FindFinanceRecord(&six), first);
  EXPECT_EQ(FindFinanceRecord(&absent), nullptr);
  // FALSE empties the map but leaves it usable, as the additions below show. The pointers to the
  // first two records must not be followed after this.
  ClearFinanceMap(FALSE);
  EXPECT_EQ(FindFinanceRecord(&six), nullptr);
  EXPECT_EQ(FindFinanceRecord(&code), nullptr);
  CurrentFinance* again = new CurrentFinance{};
  CurrentFinance* longer = new CurrentFinance{};
  ASSERT_TRUE(AddCurrentFinance("600000", again));
  // The first six of these seven characters equal the code just added, yet it is accepted as a
  // code of its own and does not displace 600000.
  ASSERT_TRUE(AddCurrentFinance("6000001", longer));
  EXPECT_EQ(FindFinanceRecord(&six), again);
  EXPECT_EQ(FindFinanceRecord(&absent), nullptr);
  EXPECT_EQ(FindFinanceRecord(&code), nullptr);
}

TEST_F(CurrentFinanceTest, MissingFileLeavesTheMapEmpty) {
  EXPECT_EQ(LoadCurrentFinance(""), 0);
  EXPECT_EQ(LoadCurrentFinance(m_folder.Windows("none.fin").c_str()), 0);
  auto* value = new CurrentFinance{};
  EXPECT_TRUE(AddCurrentFinance("600000", value));
  CurrentFinance other{};
  // The refused record is a local object, so the map must neither keep nor delete it.
  EXPECT_FALSE(AddCurrentFinance("600000", &other));
}

TEST(FinanceRecords, FindsReportsByDate) {
  FinanceRecord records[4] = {};
  const int dates[4] = {20230331, 20230630, 20230930, 20231231};
  for (int i = 0; i < 4; ++i) memcpy(records[i].szCode, "600000", 6), records[i].nDate = dates[i];
  CFinanceRecords block;
  // The extra 100 bytes are less than one record, so the count stays 4.
  ASSERT_TRUE(block.Assign(records, sizeof records + 100));
  EXPECT_EQ(block.GetCount(), 4);
  // No report is dated 20230801. With sorted set the search settles on the next later one,
  // 20230930 at index 2; the other two flag settings want the exact date.
  const struct {
    int date;
    BOOL sorted, search;
    int index;
  } cases[] = {{20230630, TRUE, FALSE, 1}, {20230801, TRUE, FALSE, 2}, {20231231, FALSE, TRUE, 3},
               {20230801, FALSE, TRUE, -1}, {20230930, FALSE, FALSE, 2}, {20230801, FALSE, FALSE, -1}};
  for (const auto& c : cases) EXPECT_EQ(block.FindByDate(c.date, -1, -1, c.sorted, c.search), c.index) << c.date;
  int first, count;
  block.FindRange(20230630, 20231231, first, count);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 3);
  // With no dates given, the range starts at the latest report.
  block.FindRange(-1, -1, first, count);
  EXPECT_EQ(first, 3);
  block.FindRange(20230930, 20230930, first, count);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(block.IsInvalidFor("600000"));
  EXPECT_TRUE(block.IsInvalidFor("600036"));
  block.SetKey(1, 2, "600000");
  // Only the second number and the code are asked for here; the 1 given to SetKey plays no part in
  // the match.
  EXPECT_TRUE(block.HasKey(2, "600000"));
  EXPECT_FALSE(block.HasKey(3, "600000"));
  block.Release();
  EXPECT_TRUE(block.IsInvalidFor(""));
  EXPECT_EQ(block.FindByDate(20230630, -1, -1, TRUE, FALSE), -1);
}
