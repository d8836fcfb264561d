// Report pages and rankings of the sample markets come back in the quote server's order and form.
#include "localdata/ReportServing.h"

#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineFile.h"
#include "localdata/StoreFile.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MassDataFile.h"
#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "localdata/tests/LocalConnection.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string CodeKey(const CodeInfo& code) { return std::string((const char*)&code, sizeof code); }

// part / whole in hundredths of a percent, rounded to the nearest (halves away from zero), as the
// report's "%.2f" of the percentage shows it.
long long RoundedTenThousandths(long long part, long long whole) {
  const long long n = part * 10000, q = n / whole, r = n % whole;
  const long long w = whole < 0 ? -whole : whole;
  if (2 * (r < 0 ? -r : r) >= w) return q + ((n < 0) != (whole < 0) ? -1 : 1);
  return q;
}

// A sorted page request; at least 3 units of 8 bytes cover its fixed fields.
std::vector<BYTE> SortedRequest(WORD selector, SHORT start, SHORT count, bool descending, SHORT column,
                                const std::vector<CodeInfo>& codes = {}) {
  std::vector<BYTE> p(std::max<size_t>(44, 36 + 8 * codes.size()), 0);
  PutAt<WORD>(p, 0, 0x0203);
  PutAt<DWORD>(p, 4, 0xC0DE);
  PutAt<SHORT>(p, 16, (SHORT)((p.size() - 20) / 8));
  PutAt<WORD>(p, 20, selector);
  PutAt<SHORT>(p, 22, start);
  PutAt<SHORT>(p, 24, count);
  p[26] = descending ? 1 : 0;
  PutAt<SHORT>(p, 28, column);
  PutAt<SHORT>(p, 32, (SHORT)codes.size());
  for (size_t i = 0; i < codes.size(); ++i) memcpy(p.data() + 36 + 8 * i, &codes[i], 8);
  return p;
}

struct SortedItem {
  CodeInfo code;
  std::vector<int> common;  // empty: the item carries the code alone
  std::vector<int> q;
};

// The items of a sorted page answer, each read with its market's part size.
std::vector<SortedItem> SortedItems(const std::vector<BYTE>& a) {
  std::vector<SortedItem> items;
  const SHORT n = ReadAt<SHORT>(a, 16);
  size_t at = 20;
  for (int i = 0; i < n; ++i) {
    SortedItem item;
    memcpy(&item.code, a.data() + at, 8);
    const int size = QuotePartSize(item.code.wMarketType);
    std::vector<int> common(6), q(size / 4);
    memcpy(common.data(), a.data() + at + 8, 24);
    memcpy(q.data(), a.data() + at + 32, (size_t)size);
    if (std::any_of(common.begin(), common.end(), [](int v) { return v != 0; }) ||
        std::any_of(q.begin(), q.end(), [](int v) { return v != 0; })) {
      item.common = common;
      item.q = q;
    }
    items.push_back(item);
    at += 32 + size;
  }
  return items;
}

// The last close of each sample stock of a market, read from its day file.
std::map<std::string, int> LastCloses(WORD market, int stocks) {
  std::map<std::string, int> closes;
  for (int i = 0; i < stocks; ++i) {
    const CodeInfo code = SampleStockCode(market, i);
    std::vector<KLineRecord> bars;
    SHORT one = 1;
    if (ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars) && !bars.empty())
      closes[CodeKey(code)] = bars.back().nClose;
  }
  return closes;
}

// Each sample stock's volume ratio, x 100, from its day file: the last day's volume against the
// mean of the five days before it (the day's whole trading time has passed).
std::map<std::string, double> VolumeRatios(WORD market, int stocks) {
  std::map<std::string, double> ratios;
  for (int i = 0; i < stocks; ++i) {
    const CodeInfo code = SampleStockCode(market, i);
    std::vector<KLineRecord> bars;
    SHORT one = 1;
    if (!ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars) || bars.size() < 7) continue;
    double sum = 0;
    for (size_t k = bars.size() - 6; k < bars.size() - 1; ++k) sum += (double)(DWORD)bars[k].nVolume;
    if (sum > 0) ratios[CodeKey(code)] = (double)(DWORD)bars.back().nVolume / (sum / 5) * 100;
  }
  return ratios;
}

// Each sample A share's bid-ask ratio (委比) in hundredths of a percent, from the five bid and five
// ask volumes of its stored quote: (bids - asks) / (bids + asks) x 10000, cut towards zero.
std::map<std::string, long long> BidAskRatios(WORD market, int stocks) {
  std::map<std::string, long long> ratios;
  CStockList* list = GetMarketList(market);
  CMassDataFile* cache = list ? GetMassDataFile(list) : nullptr;
  for (int i = 0; cache && i < stocks; ++i) {
    const CodeInfo code = SampleStockCode(market, i);
    if (code.wMarketType != (market | 1)) continue;
    CDataBuffer block;
    CodeIndexRecord record;
    if (!cache->ReadData(&code, &block, &record, sizeof record)) continue;
    int q[28];
    memcpy(q, record.payload + QUOTE_MARKET_OFFSET, sizeof q);
    long long bids = 0, asks = 0;
    for (int level = 0; level < 5; ++level) bids += q[7 + 2 * level], asks += q[17 + 2 * level];
    if (q[3] > 0 && bids + asks > 0) ratios[CodeKey(code)] = (long long)((double)(bids - asks) / (double)(bids + asks) * 10000);
  }
  if (list) ReleaseMassDataFile(list, TRUE);
  return ratios;
}

}  // namespace

class ReportServingTest : public SampleStoreTest {
 protected:
  static std::vector<std::vector<BYTE>> Serve(const std::vector<BYTE>& request) {
    return ServeFromLocalStore(request.data(), (int)request.size());
  }
  const int m_stocks = Spec().stocksPerMarket;
};

TEST_F(ReportServingTest, SortedPagesRankTheMarketByLatestPrice) {
  const std::map<std::string, int> closes = LastCloses(0x1100, m_stocks);
  ASSERT_EQ((int)closes.size(), m_stocks);
  std::vector<int> ordered;
  for (const auto& [code, close] : closes) ordered.push_back(close);
  std::sort(ordered.begin(), ordered.end());

  struct Case {
    bool descending;
    SHORT start, count;
    int expected;  // items on the page
  } cases[] = {
      {true, 0, 10, 10},
      {false, 0, 10, 10},
      {true, 10, 20, 20},
      {false, (SHORT)(m_stocks - 15), 20, 15},  // runs past the end: the rest only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.descending << " " << c.start << "+" << c.count);
    const std::vector<BYTE> request = SortedRequest(0x1101, c.start, c.count, c.descending, 10049);
    const auto answers = Serve(request);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<BYTE>& a = answers[0];
    EXPECT_EQ(a.size(), 20u + 296u * (c.expected + 1));
    EXPECT_EQ(memcmp(a.data(), request.data(), 8), 0);
    const CodeInfo first = SampleStockCode(0x1100, 0);
    EXPECT_EQ(memcmp(a.data() + 8, &first, 8), 0);  // the first code selected
    const std::vector<SortedItem> items = SortedItems(a);
    ASSERT_EQ((int)items.size(), c.expected);
    for (int j = 0; j < c.expected; ++j) {
      const int rank = c.start + j;
      const int want = c.descending ? ordered[ordered.size() - 1 - rank] : ordered[rank];
      ASSERT_EQ(items[j].q.size(), 28u);
      EXPECT_EQ(items[j].q[3], want) << j;
      EXPECT_EQ(items[j].q[3], closes.at(CodeKey(items[j].code))) << j;
      EXPECT_EQ(items[j].code.wMarketType, 0x1101);
    }
  }
}

TEST_F(ReportServingTest, CodesWithoutReferenceRankLastAndCarryOnlyTheirCode) {
  // Two stocks lose their previous close: their change cannot be ranked.
  const CodeInfo lost[] = {SampleStockCode(0x1200, 2), SampleStockCode(0x1200, 5)};
  for (const CodeInfo& code : lost) FindStockByCode(&code, FALSE)->m_nPrevClose = 0;
  for (bool descending : {true, false}) {
    SCOPED_TRACE(descending);
    const auto answers = Serve(SortedRequest(0x1201, 0, 100, descending, 10057));
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<SortedItem> items = SortedItems(answers[0]);
    ASSERT_EQ((int)items.size(), m_stocks);
    std::vector<long long> changes;
    for (int j = 0; j < m_stocks - 2; ++j) {
      ASSERT_FALSE(items[j].q.empty()) << j;
      const CStockInfo* stock = FindStockByCode(&items[j].code, FALSE);
      changes.push_back(((long long)items[j].q[3] - stock->m_nPrevClose) * 10000 / stock->m_nPrevClose);
    }
    EXPECT_TRUE(descending ? std::is_sorted(changes.rbegin(), changes.rend()) : std::is_sorted(changes.begin(), changes.end()));
    std::vector<std::string> tail;
    for (int j = m_stocks - 2; j < m_stocks; ++j) {
      EXPECT_TRUE(items[j].q.empty()) << j;
      tail.push_back(CodeKey(items[j].code));
    }
    std::sort(tail.begin(), tail.end());
    EXPECT_EQ(tail, (std::vector<std::string>{CodeKey(lost[0]), CodeKey(lost[1])}));
  }
}

TEST_F(ReportServingTest, ColumnsDecideWhetherThereIsAPage) {
  struct Case {
    SHORT column;
    SHORT start, count;
    bool answered;
  } cases[] = {
      {10065, 0, 5, true},    // every code ranks with 0
      {10048, 0, 5, true},    // a quote field of its own slot
      {10999, 0, 5, false},   // not a rankable column
      {10049, -1, 5, false},
      {10049, 0, 0, false},
      {10049, 400, 5, false},  // starts beyond the selection
  };
  for (const Case& c : cases) {
    const auto answers = Serve(SortedRequest(0x1101, c.start, c.count, true, c.column));
    ASSERT_EQ(answers.size(), c.answered ? 1u : 0u) << c.column << " " << c.start;
    if (!c.answered) continue;
    for (const SortedItem& item : SortedItems(answers[0])) EXPECT_FALSE(item.q.empty()) << c.column;
  }
  // A market the table does not have answers nothing.
  EXPECT_TRUE(Serve(SortedRequest(0x1701, 0, 5, true, 10049)).empty());
}

TEST_F(ReportServingTest, ListedAndSectorCodesOfBothMarketsAreRankedTogether) {
  const std::vector<CodeInfo> codes = {SampleStockCode(0x1100, 1), SampleStockCode(0x1200, 1),
                                       SampleIndexCode(0x1100), SampleStockCode(0x1200, 7)};
  const char* sector = "跨市场";
  std::string blk(4, '\0');
  const int magic = 888;
  memcpy(blk.data(), &magic, 4);
  for (const CodeInfo& code : codes) blk.append((const char*)&code, sizeof code);
  CodeInfo unknown = codes[0];
  unknown.wMarketType = 0x1701;  // a code no market file holds is left out
  blk.append((const char*)&unknown, sizeof unknown);
  const CString blkPath = GetSpecialPath(SF_BLOCK, 0) + sector + ".blk";
  ASSERT_TRUE(WriteFileWhole(blkPath, blk.data(), blk.size()));

  std::vector<BYTE> bySector = SortedRequest(0x0400, 0, 10, false, 10049);
  bySector.resize(76, 0);
  PutAt<SHORT>(bySector, 16, 7);
  memcpy(bySector.data() + 40, sector, strlen(sector));
  const std::vector<BYTE> requests[] = {SortedRequest(0x0800, 0, 10, false, 10049, codes), bySector};
  for (const std::vector<BYTE>& request : requests) {
    SCOPED_TRACE(ReadAt<WORD>(request, 20));
    const auto answers = Serve(request);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<SortedItem> items = SortedItems(answers[0]);
    ASSERT_EQ(items.size(), codes.size());
    for (size_t j = 1; j < items.size(); ++j) EXPECT_LE(items[j - 1].q[3], items[j].q[3]);
    std::vector<std::string> got, want;
    for (const SortedItem& item : items) got.push_back(CodeKey(item.code));
    for (const CodeInfo& code : codes) want.push_back(CodeKey(code));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST_F(ReportServingTest, FieldReportPacksTheMaskedFieldsOfEachCode) {
  const int mask1 = (1 << 3) | (1 << 4) | (1 << 13);  // latest, volume, one reserved slot
  const int mask2 = (1 << 0) | (1 << 2);
  std::vector<BYTE> request(44, 0);
  PutAt<WORD>(request, 0, 0x0202);
  PutAt<SHORT>(request, 16, 3);
  PutAt<int>(request, 20, mask1);
  PutAt<int>(request, 24, mask2);
  PutAt<WORD>(request, 28, 0x1201);
  const auto answers = Serve(request);
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& a = answers[0];
  const int item = 8 + 4 * 5;
  ASSERT_EQ(a.size(), 28u + item * m_stocks);
  EXPECT_EQ(ReadAt<int>(a, 16), mask1);
  EXPECT_EQ(ReadAt<int>(a, 20), mask2);
  EXPECT_EQ(ReadAt<int>(a, 24), item * m_stocks);
  const std::map<std::string, int> closes = LastCloses(0x1200, m_stocks);
  for (int i = 0; i < m_stocks; ++i) {
    const int at = 28 + item * i;
    CodeInfo code;
    memcpy(&code, a.data() + at, 8);
    EXPECT_EQ(CodeKey(code), CodeKey(SampleStockCode(0x1200, i)));  // the file's order
    EXPECT_EQ(ReadAt<int>(a, at + 8), closes.at(CodeKey(code)));
    EXPECT_GT(ReadAt<int>(a, at + 12), 0);                                // volume
    EXPECT_EQ(ReadAt<int>(a, at + 16), 0);                                // reserved slot
    EXPECT_EQ(ReadAt<int>(a, at + 20), 240);                              // minutes of the trade block
  }
}

TEST_F(ReportServingTest, WithoutASavedRankingTheNineListsAreRankedFromTheMarketsQuotes) {
  // The comprehensive ranking's request: the market at 20, rows at 22, the lists at 24.
  std::vector<BYTE> request(36, 0);
  PutAt<WORD>(request, 0, 0x0205);
  PutAt<DWORD>(request, 4, 0xBEEF);
  PutAt<SHORT>(request, 16, 2);
  PutAt<WORD>(request, 20, 0x1101);
  PutAt<SHORT>(request, 22, 6);
  PutAt<WORD>(request, 24, 0x01FF);
  const auto answers = Serve(request);
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& a = answers[0];
  ASSERT_EQ(a.size(), 24u + 9u * 6u * 16u);
  EXPECT_EQ(memcmp(a.data(), request.data(), 8), 0);
  EXPECT_EQ(ReadAt<WORD>(a, 16), 0x01FF);
  EXPECT_EQ(ReadAt<SHORT>(a, 18), 6);

  // Rise and fall from the day files' last closes against each stock's previous close; the
  // amount from the market file, by plain loops.
  const std::map<std::string, int> closes = LastCloses(0x1100, m_stocks);
  std::vector<std::pair<long long, std::string>> changes;
  for (const auto& [key, close] : closes) {
    CodeInfo code;
    memcpy(&code, key.data(), sizeof code);
    const CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    if (code.wMarketType != 0x1101 || stock->m_nPrevClose == 0) continue;
    changes.emplace_back(RoundedTenThousandths((long long)close - stock->m_nPrevClose, stock->m_nPrevClose), key);
  }
  ASSERT_GE(changes.size(), 6u);
  // Some change of the sample lies nearer the hundredth above than the one below (2.536 % shows
  // 2.54 in the report): the lists round as the report does.
  EXPECT_TRUE(std::any_of(closes.begin(), closes.end(), [](const auto& entry) {
    CodeInfo code;
    memcpy(&code, entry.first.data(), sizeof code);
    const CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || stock->m_nPrevClose <= 0) return false;
    const long long part = (long long)entry.second - stock->m_nPrevClose;
    return RoundedTenThousandths(part, stock->m_nPrevClose) != part * 10000 / stock->m_nPrevClose;
  }));
  std::vector<long long> rises, falls;
  for (const auto& c : changes) rises.push_back(c.first);
  std::sort(rises.rbegin(), rises.rend());
  falls.assign(rises.rbegin(), rises.rend());
  auto listValues = [&](int list) {
    std::vector<long long> values;
    for (int i = 0; i < 6; ++i) values.push_back(ReadAt<int>(a, 24 + list * 6 * 16 + 16 * i + 12));
    return values;
  };
  EXPECT_EQ(listValues(0), std::vector<long long>(rises.begin(), rises.begin() + 6));
  EXPECT_EQ(listValues(1), std::vector<long long>(falls.begin(), falls.begin() + 6));
  // Each item's price is the stock's latest.
  for (int list : {0, 1}) {
    for (int i = 0; i < 6; ++i) {
      CodeInfo code;
      const int at = 24 + list * 6 * 16 + 16 * i;
      memcpy(&code, a.data() + at, 8);
      EXPECT_EQ(ReadAt<int>(a, at + 8), closes.at(CodeKey(code))) << list << " " << i;
    }
  }
  // The volume-ratio list (the eighth) in hundredths: a day like the five before it reads about 100.
  const std::map<std::string, double> ratios = VolumeRatios(0x1100, m_stocks);
  std::vector<double> largest;
  for (const auto& [key, ratio] : ratios)
    if (reinterpret_cast<const CodeInfo*>(key.data())->wMarketType == 0x1101) largest.push_back(ratio);
  ASSERT_GE(largest.size(), 6u);
  std::sort(largest.rbegin(), largest.rend());
  const std::vector<long long> shown = listValues(7);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR((double)shown[i], largest[i], 1.0) << i;
    CodeInfo code;
    memcpy(&code, a.data() + 24 + 7 * 6 * 16 + 16 * i, 8);
    EXPECT_NEAR((double)shown[i], ratios.at(CodeKey(code)), 1.0) << i;
  }
  // The bid-ask lists (the fifth and sixth): the largest and the smallest ratios of the market's
  // books, which differ from stock to stock; falls (the second list) carry their minus.
  const std::map<std::string, long long> books = BidAskRatios(0x1100, m_stocks);
  std::vector<long long> ratioOrder;
  for (const auto& [key, ratio] : books) ratioOrder.push_back(ratio);
  ASSERT_GE(ratioOrder.size(), 6u);
  std::sort(ratioOrder.rbegin(), ratioOrder.rend());
  EXPECT_NE(ratioOrder.front(), ratioOrder.back()) << "every book leans alike";
  EXPECT_EQ(listValues(4), std::vector<long long>(ratioOrder.begin(), ratioOrder.begin() + 6));
  EXPECT_EQ(listValues(5), std::vector<long long>(ratioOrder.rbegin(), ratioOrder.rbegin() + 6));
  for (int i = 0; i < 6; ++i) {
    CodeInfo code;
    memcpy(&code, a.data() + 24 + 5 * 6 * 16 + 16 * i, 8);
    EXPECT_EQ(listValues(5)[i], books.at(CodeKey(code))) << i;
  }
  if (falls.front() < 0) {
    EXPECT_LT(listValues(1).front(), 0);
  }
  // The amount list (the ninth) leads with the largest amounts.
  const std::vector<long long> amounts = listValues(8);
  EXPECT_TRUE(std::is_sorted(amounts.rbegin(), amounts.rend()));
  EXPECT_GT(amounts[0], 0);

  // A market the table does not have, no rows or no lists: no answer.
  for (auto [market, rows, lists] : {std::tuple<WORD, SHORT, WORD>{0x1701, 6, 0x1FF}, {0x1101, 0, 0x1FF}, {0x1101, 6, 0}}) {
    PutAt<WORD>(request, 20, market);
    PutAt<SHORT>(request, 22, rows);
    PutAt<WORD>(request, 24, lists);
    EXPECT_TRUE(Serve(request).empty()) << market << " " << rows << " " << lists;
  }
}

TEST(PackMaskedFieldsTest, SelectedFieldsInBitOrder) {
  LocalQuoteRecord quote{};
  quote.code.wMarketType = 0x1101;
  for (int i = 0; i < 28; ++i) quote.Q[i] = 100 + i;
  const int common[6] = {0x7FFF0003, 11, 12, 13, 14, 15};
  struct Case {
    int mask1, mask2;
    std::vector<int> written;  // -1: a reserved slot left as it was
  } cases[] = {
      {0x1009, 0, {100, 103, -1}},
      {(1 << 16) | (1 << 26) | (1 << 27), 0, {116, 126, -1}},
      {0, 0x3, {3, 11}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    int out[40];
    std::fill(std::begin(out), std::end(out), -1);
    EXPECT_EQ(PackMaskedFields(out, &quote, common, c.mask1, c.mask2), 4 * (int)c.written.size()) << c.mask1;
    EXPECT_EQ(std::vector<int>(out, out + c.written.size()), c.written) << c.mask1;
    EXPECT_EQ(out[c.written.size()], -1);
  }
  quote.code.wMarketType = 0x4001;
  EXPECT_EQ(PackMaskedFields(nullptr, &quote, common, 0x1009, 0), 0);
}

TEST(SortIndexTest, SortsIndexWithValues) {
  int values[] = {5, 1, 4, 4, 9};
  SHORT index[] = {0, 1, 2, 3, 4};
  SortIndexAscending(0, 2, index, values);
  EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{1, 4, 5, 4, 9}));
  EXPECT_EQ(std::vector<SHORT>(index, index + 5), (std::vector<SHORT>{1, 2, 0, 3, 4}));
  SortIndexDescending(0, 4, index, values);
  EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{9, 5, 4, 4, 1}));
  EXPECT_EQ(std::vector<SHORT>(index, index + 5), (std::vector<SHORT>{4, 0, 2, 3, 1}));
}

TEST(RankTopListsTest, LargestAndSmallestValidValuesInTheirLists) {
  // Changes against a previous close of 1000: +5%, invalid (no latest), -2%, +1%, 0%.
  const int latest[] = {1050, 0, 980, 1010, 1000};
  std::vector<LocalQuoteRecord> records(6);
  for (int i = 0; i < 5; ++i) {
    LocalQuoteRecord& r = records[i + 1];  // the list starts at record 1
    r.code = SampleStockCode(0x1100, i);
    r.nRef = 1000;
    r.Q[3] = latest[i];
  }
  std::vector<std::vector<BYTE>> sink;
  CLocalDiskLink link;
  link.SetAnswerSink(&sink);
  std::vector<BYTE> answer(24 + 16 * 6, 0xEE);
  int values[5] = {};
  SHORT index[5] = {};
  link.RankTopLists(1, 2, answer.data(), 6, records.data(), 1, 5, values, index, (int)answer.size());
  ASSERT_EQ(sink.size(), 2u);

  struct Expect {
    SHORT id;
    std::vector<int> codes;  // sample stock numbers, in list order
    std::vector<int> values;
  } lists[] = {{1, {0, 3, 4, 2}, {500, 100, 0, -200}}, {2, {2, 4, 3, 0}, {-200, 0, 100, 500}}};
  for (int l = 0; l < 2; ++l) {
    const std::vector<BYTE>& a = sink[l];
    ASSERT_EQ(a.size(), answer.size());
    EXPECT_EQ(ReadAt<SHORT>(a, 16), lists[l].id);
    EXPECT_EQ(a[18], 0xEE);  // bytes the caller filled stay
    for (int i = 0; i < 6; ++i) {
      const int at = 24 + 16 * i;
      if (i >= 4) {
        EXPECT_TRUE(std::all_of(a.begin() + at, a.begin() + at + 16, [](BYTE b) { return b == 0; })) << i;
        continue;
      }
      CodeInfo code;
      memcpy(&code, a.data() + at, 8);
      EXPECT_EQ(CodeKey(code), CodeKey(SampleStockCode(0x1100, lists[l].codes[i]))) << l << " " << i;
      EXPECT_EQ(ReadAt<int>(a, at + 8), latest[lists[l].codes[i]]);
      EXPECT_EQ(ReadAt<int>(a, at + 12), lists[l].values[i]) << l << " " << i;
    }
  }
  // An id of no list answers nothing.
  sink.clear();
  link.RankTopLists(3, 0, answer.data(), 6, records.data(), 1, 5, values, index, (int)answer.size());
  EXPECT_TRUE(sink.empty());
}
