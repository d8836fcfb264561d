#include <gtest/gtest.h>

#include <cmath>

#include "chartbase/MainDataObject.h"
#include "chartbase/RequesterIds.h"
#include "foundation/SharedUtils.h"
#include "charts/rightpanels/DrawRFutures.h"
#include "charts/rightpanels/DrawRIndexInfo.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "localdata/EtfFile.h"
#include "localdata/SampleData.h"
#include "market/MarketType.h"

namespace {

class QuoteTablesTest : public PanelFixture {
 protected:
  // A stock of a market type the test chooses, priced in thousandths, previous close 10.000.
  CStockInfo MakeStock(WORD type) {
    CStockInfo stock = *Stock();
    stock.m_code.wMarketType = type;
    stock.m_nPrevClose = 10000;
    stock.m_nAvgVolume = 0;
    return stock;
  }
  static PanelStockQuote Quote() {
    PanelStockQuote q{};
    q.nOpen = 10100, q.nHigh = 10500, q.nLow = 9900, q.nNew = 10200;
    q.dwVolume = 1234500;  // shares
    q.fAmount = 12600000.0f;
    for (int i = 0; i < 5; ++i) {
      q.bids[i] = {10190 - 10 * i, 12000u};  // 5 x 120 hands = 600
      q.asks[i] = {10200 + 10 * i, 8000u};   // 5 x 80 hands = 400
    }
    return q;
  }
  static CString Shown(CDrawRTable& t, int row) { return t.GetCellText(0, row); }
  // A price in thousandths as the display shows it: its sign against the base, then the digits.
  static CString Price(int value, int base, int decimals) {
    CString text;
    text.Format("%c%.*f", value > base ? '+' : value < base ? '-' : ' ', decimals, std::abs(value) / 1000.0);
    return text;
  }
};

TEST_F(QuoteTablesTest, TheStockRowsFollowTheirLabels) {
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_STOCK);
  table.SetupRows(nullptr);
  ASSERT_EQ(table.GetUsedRows(), 36);
  ASSERT_EQ(table.GetRowsPerGroup(), 18);
  // Each volume row stands beside its price row: 卖⑤ (row 1) beside row 19, 买⑤ (row 10) beside row 28.
  EXPECT_STREQ(table.GetRowDefs()[1].szText, "卖⑤");
  EXPECT_STREQ(table.GetRowDefs()[18].szText, " 委差");
  EXPECT_STREQ(table.GetRowDefs()[35].szText, " 内盘");
  CStockInfo stock = MakeStock(0x1101);
  table.SetStocks(&stock, 1, nullptr);
  PanelStockQuote q = Quote();
  PanelTradeBlock t{};
  t.wMinutes = 119, t.nCurVolume = 2300, t.nOuterVolume = 700000, t.nInnerVolume = 534500;
  table.FillQuote(q, t, 0);
  // 委比 from the textbook: (B - S) / (B + S) over the five levels, in percent.
  const double bids = 5 * 12000.0, asks = 5 * 8000.0;
  CString ratio;
  ratio.Format("+%.2f%%", std::round((bids - asks) * 10000 / (bids + asks)) / 100);
  EXPECT_EQ(Shown(table, 0), ratio);
  const int d = GetDisplayDecimals(&stock.m_code);
  EXPECT_EQ(Shown(table, 1), Price(10240, 10000, d));  // 卖⑤ above the previous close
  EXPECT_EQ(Shown(table, 10), Price(10150, 10000, d));  // 买⑤
  EXPECT_EQ(Shown(table, 12), Price(200, 0, d));        // 涨跌
  EXPECT_EQ(Shown(table, 13), "+2.00%");   // 幅度
  EXPECT_EQ(Shown(table, 14), "+1.23万");  // 12345 hands
  EXPECT_EQ(Shown(table, 16), "+23");      // 现手 in hands
  EXPECT_EQ(Shown(table, 18), "+200");     // 委差 (600 - 400 hands)
  EXPECT_EQ(Shown(table, 19), "+80");      // ask volume of 卖⑤, in hands
  // 均价 = amount / shares, in thousandths.
  EXPECT_EQ(Shown(table, 29), Price((int)(12600000.0 * 1000 / 1234500), 10000, d));
  EXPECT_EQ(Shown(table, 34), "+1260万");
  EXPECT_EQ(Shown(table, 35), "+5345");  // 内盘 in hands
}

// More asked than bid: 委差 is drawn with its minus (in the fall colour), as 委比 is; the other
// rows of the book keep their unsigned volumes.
TEST_F(QuoteTablesTest, AHeavierAskSideDrawsTheDifferenceWithItsMinus) {
  const RECT area{0, 0, 200, 640};
  CDrawRStockInfo table(&area, QUOTE_STOCK);
  table.SetupRows(nullptr);
  CStockInfo stock = MakeStock(0x1101);
  table.SetStocks(&stock, 1, nullptr);
  table.MoveTo(&area, nullptr);
  PanelStockQuote q = Quote();
  long long bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    q.bids[i].dwVolume = 100u * (i + 1);   // 15 hands in all
    q.asks[i].dwVolume = 100u * (i + 10);  // 60 hands in all
    bids += q.bids[i].dwVolume, asks += q.asks[i].dwVolume;
  }
  PanelTradeBlock t{};
  t.wMinutes = 119;
  table.FillQuote(q, t, 0);
  CString difference;
  difference.Format("%lld", (bids - asks) / 100);
  ASSERT_EQ(difference, "-45");
  PanelCanvas canvas(200, 640);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  bool drawn = false;
  for (const auto& [text, colour] : DrawnTexts(recorder))
    if (text == (LPCSTR)difference) drawn = colour == *PanelColour(10);
  EXPECT_TRUE(drawn) << "委差 not drawn as " << (LPCSTR)difference;
}

TEST_F(QuoteTablesTest, NumbersThatMustNeverShowAsZero) {
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_STOCK);
  table.SetupRows(nullptr);
  CStockInfo stock = MakeStock(0x1101);
  table.SetStocks(&stock, 1, nullptr);
  PanelStockQuote q = Quote();
  for (auto& level : q.asks) level.dwVolume = 12000;  // equal sides
  q.nNew = 0;                                         // no trade yet
  table.FillQuote(q, PanelTradeBlock{}, 0);
  for (int row : {0, 12, 13, 18}) EXPECT_EQ(Shown(table, row), InvalidText()) << row;
  q.nNew = 10000;  // at the previous close
  table.FillQuote(q, PanelTradeBlock{}, 0);
  EXPECT_EQ(Shown(table, 12), InvalidText());
  EXPECT_EQ(Shown(table, 13), InvalidText());
}

TEST_F(QuoteTablesTest, LargeVolumesAndAmounts) {
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_STOCK);
  table.SetupRows(nullptr);
  CStockInfo stock = MakeStock(0x1101);
  table.SetStocks(&stock, 1, nullptr);
  const struct {
    DWORD hands;
    float amount;
    const char* volume;
    const char* amountText;
  } cases[] = {
      {54321, 54321.0f, "+5.43万", "+5万"},
      {9999, 987654321.0f, "+9999", "+9.88亿"},
  };
  for (const auto& c : cases) {
    PanelStockQuote q = Quote();
    q.dwVolume = c.hands * 100;
    q.fAmount = c.amount;
    table.FillQuote(q, PanelTradeBlock{}, 0);
    EXPECT_EQ(Shown(table, 14), c.volume);
    EXPECT_EQ(Shown(table, 34), c.amountText);
  }
  // 123456789 hands do not fit the 32-bit share count at 100 a hand: the rule on hands itself.
  EXPECT_EQ(paneltext::Hands(123456789), "+1.23亿");
}

TEST_F(QuoteTablesTest, ShanghaiKindTenCountsBookVolumesInHundreds) {
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_STOCK);
  table.SetupRows(nullptr);
  CStockInfo stock = MakeStock(0x110A);
  table.SetStocks(&stock, 1, nullptr);
  PanelStockQuote q = Quote();
  q.nHandSize = 10;  // ten shares a hand would give 800
  table.FillQuote(q, PanelTradeBlock{}, 0);
  EXPECT_EQ(Shown(table, 19), "+80");
}

TEST_F(QuoteTablesTest, EveryFundValueLandsOnItsOwnRow) {
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_FUND);
  table.SetupRows(nullptr);
  ASSERT_EQ(table.GetUsedRows(), 36);
  EXPECT_STREQ(table.GetRowDefs()[17].szText, "累计净值");
  EXPECT_STREQ(table.GetRowDefs()[34].szText, " 内盘");
  CStockInfo stock = MakeStock(0x1104);
  table.SetStocks(&stock, 1, nullptr);
  PanelStockQuote q = Quote();
  q.nExtra = 12345;  // net value 1.2345
  PanelTradeBlock t{};
  t.nFourth = 33333;  // cumulative 3.3333
  t.nInnerVolume = 9900;
  table.FillQuote(q, t, 0);
  EXPECT_EQ(Shown(table, 15), "+1.23");  // 净值
  EXPECT_EQ(Shown(table, 17), "+3.33");  // 累计净值
  EXPECT_EQ(Shown(table, 34), "+99");    // 内盘 in hands
  EXPECT_EQ(Shown(table, 35), " ");
}

TEST_F(QuoteTablesTest, APushOfTheStockFillsTheTableAndOthersDoNot) {
  CStockInfo* stock = Stock(0x1100, 1);
  ASSERT_NE(stock, nullptr);
  const RECT none{};
  CDrawRStockInfo table(&none, QUOTE_STOCK);
  table.SetupRows(nullptr);
  table.SetStocks(stock, 1, nullptr);
  Answer other(QuotePush(Stock(0x1100, 2)->m_code));
  ASSERT_GT(other.bytes.size(), 20u);
  EXPECT_EQ(table.OnCommData(&other, nullptr), 0);
  EXPECT_EQ(table.GetCellText(0, 11), "");
  Answer own(QuotePush(stock->m_code));
  EXPECT_EQ(table.OnCommData(&own, nullptr), 1);
  // The new price of the record, as the store wrote it.
  int price;
  memcpy(&price, own.bytes.data() + 20 + 32 + 12, 4);
  CString expected = paneltext::Long(price, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                                     GetDisplayDecimals(&stock->m_code));
  EXPECT_EQ(table.GetCellText(0, 11), expected);
  // A stale serial is not taken.
  Answer stale(QuotePush(stock->m_code));
  stale.bytes[2] = (BYTE)(NextRequestSerial(0) + 1);
  WORD quote = 0x0201;
  memcpy(stale.bytes.data(), &quote, 2);
  table.SetCellText(0, 11, "x");
  EXPECT_EQ(table.OnCommData(&stale, nullptr), 0);
  EXPECT_EQ(table.GetCellText(0, 11), "x");
  // A record cut off by the answer's length is not read.
  Answer cut(QuotePush(stock->m_code));
  cut.notice.nReceived = 20 + 32 + 40;
  EXPECT_EQ(table.OnCommData(&cut, nullptr), 0);
}

TEST_F(QuoteTablesTest, TheIndexTableCountsStocksAndScalesAmounts) {
  CStockInfo index = *Index();
  index.m_nPrevClose = 3000000;
  const RECT none{};
  CDrawRIndexInfo table(&none);
  table.Setup(nullptr);
  ASSERT_EQ(table.GetUsedRows(), 22);
  table.SetStocks(&index, 1, nullptr);
  PanelIndexQuote q{};
  q.nOpen = 3010000, q.nHigh = 3050000, q.nLow = 2990000, q.nNew = 3030000;
  q.dwVolume = 54321;
  q.fAmount = 12345678.0f;
  q.nRising = 523, q.nFalling = 120, q.nTotal = 700;
  q.nBidVolume = 5000, q.nAskVolume = 5000;
  table.FillIndexQuote(q, 0);
  EXPECT_EQ(table.GetCellText(0, 19).Trim(), "523");
  EXPECT_EQ(table.GetCellText(0, 20).Trim(), "57");
  EXPECT_EQ(table.GetCellText(0, 21).Trim(), "120");
  EXPECT_EQ(table.GetCellText(0, 3), "+5万");
  EXPECT_EQ(table.GetCellText(0, 4), "+12.35亿");
  EXPECT_EQ(table.GetCellText(0, 5), InvalidText());   // equal bid and ask volumes
  EXPECT_EQ(table.GetCellText(0, 16), InvalidText());  // 委差 of equal sides
  // 振幅 = (high - low) / previous close.
  CString range;
  range.Format("+%.2f%%", (3050000.0 - 2990000.0) * 100 / 3000000.0);
  EXPECT_EQ(table.GetCellText(0, 15), range);
  q.nRising = 0;
  q.fAmount = 54321.0f;
  q.nNew = 3000000;
  table.FillIndexQuote(q, 0);
  EXPECT_EQ(table.GetCellText(0, 19), " -- ");
  EXPECT_EQ(table.GetCellText(0, 4), "+543万");
  EXPECT_EQ(table.GetCellText(0, 1), InvalidText());  // no change
  EXPECT_EQ(table.GetCellText(0, 2), InvalidText());  // no change, no rise
}

// More offered than bid: 委比 and 委差 are drawn with their minus in the futures table (its
// 0x5900 layout) and the index table, as in the stock table.
TEST_F(QuoteTablesTest, APressureTowardsTheAskKeepsItsMinusInTheFuturesAndIndexTables) {
  const RECT area{0, 0, 200, 640};
  struct Drawn {
    std::string ratio, difference;
  };
  auto drawnBeside = [&](CDrawRTable& table, int ratioRow, int differenceRow) {
    table.MoveTo(&area, nullptr);
    PanelCanvas canvas(200, 640);
    platform::DrawRecorder recorder;
    table.Draw(&canvas.dc, nullptr);
    const CString ratio = table.GetCellText(0, ratioRow), difference = table.GetCellText(0, differenceRow);
    Drawn shown;
    for (const auto& [text, colour] : DrawnTexts(recorder)) {
      if (!ratio.IsEmpty() && (text == (LPCSTR)ratio || text == (LPCSTR)ratio.Mid(1))) shown.ratio = text;
      if (!difference.IsEmpty() && (text == (LPCSTR)difference || text == (LPCSTR)difference.Mid(1)))
        shown.difference = text;
    }
    return shown;
  };
  auto percent = [](long long b, long long s) {
    CString text;
    text.Format("%.2f%%", std::round((double)(b - s) * 10000.0 / (double)(b + s)) / 100.0);
    return std::string((LPCSTR)text);
  };
  {
    CStockInfo contract = MakeStock(0x5900);
    CDrawRFuturesQuote table(&area);
    table.Init(nullptr, &contract);
    table.SetStocks(&contract, 1, nullptr);
    PanelStockQuote q{};
    q.nNew = 10100, q.nHigh = 10200, q.nLow = 9900, q.nOpen = 10000;
    BYTE* raw = reinterpret_cast<BYTE*>(&q);
    // A book that is not locked (bid below ask), so no side is taken for a stale one.
    const int bid = 10090, ask = 10110;
    memcpy(raw + 24, &bid, 4), memcpy(raw + 32, &ask, 4);
    const int bids[3] = {40, 25, 15}, asks[3] = {90, 60, 30};  // at 28, 64, 88 and 36, 52, 76
    const int bidAt[3] = {28, 64, 88}, askAt[3] = {36, 52, 76};
    long long b = 0, s = 0;
    for (int i = 0; i < 3; ++i) {
      memcpy(raw + bidAt[i], &bids[i], 4), memcpy(raw + askAt[i], &asks[i], 4);
      b += bids[i], s += asks[i];
    }
    table.FillQuote(q, PanelTradeBlock{}, 0);
    const int hand = std::max(1, GetHandSize(&contract.m_code, 0));
    int ratioRow = -1, differenceRow = -1;
    for (int row = 0; row < table.GetUsedRows(); ++row) {
      if (CString(table.GetRowDefs()[(size_t)row].szText) == " 委比") ratioRow = row;
      if (CString(table.GetRowDefs()[(size_t)row].szText) == " 委差") differenceRow = row;
    }
    ASSERT_GE(ratioRow, 0);
    ASSERT_GE(differenceRow, 0);
    const Drawn shown = drawnBeside(table, ratioRow, differenceRow);
    EXPECT_EQ(shown.ratio, percent(b, s));
    EXPECT_EQ(shown.difference, std::to_string((b - s) / hand));
  }
  {
    CStockInfo index = *Index();
    index.m_nPrevClose = 3000000;
    CDrawRIndexInfo table(&area);
    table.Setup(nullptr);
    table.SetStocks(&index, 1, nullptr);
    PanelIndexQuote q{};
    q.nOpen = 3010000, q.nHigh = 3050000, q.nLow = 2990000, q.nNew = 3030000;
    q.nBidVolume = 3000, q.nAskVolume = 7000;
    table.FillIndexQuote(q, 0);
    const Drawn shown = drawnBeside(table, 5, 16);
    EXPECT_EQ(shown.ratio, percent(3000, 7000));
    EXPECT_EQ(shown.difference, "-4000");
  }
}

TEST_F(QuoteTablesTest, TheTitleExplainsItsLettersFromThePromptFile) {
  const CString ini = CString(Folder().WindowsPath().c_str()) + "\\sjsxxn.ini";
  ::WritePrivateProfileString("第一位", "N", "新股上市", ini);
  ::WritePrivateProfileString("第三位", "T", "停牌", ini);
  const DWORD code = 'N' | ('.' << 8) | ('T' << 16) | ('.' << 24);
  EXPECT_EQ(CDrawRStockTitle::ExplainInfoCode(code, ini), "[N] 新股上市\r\n[T] 停牌\r\n");
  EXPECT_EQ(CDrawRStockTitle::ExplainInfoCode('.' | ('.' << 8) | ('.' << 16) | ('.' << 24), ini), "");
  // The letters come from the pushed record of the title's own stock only.
  CStockInfo* stock = Stock(0x1100, 3);
  const RECT none{};
  CDrawRStockTitle title(&none);
  title.Setup(nullptr);
  title.SetStocks(stock, 1, nullptr);
  Answer push(QuotePush(Stock(0x1100, 4)->m_code));
  memcpy(push.bytes.data() + 20 + 28, &code, 4);
  title.OnCommData(&push, nullptr);
  EXPECT_EQ(title.GetInfoCode(), 0u);
  Answer own(QuotePush(stock->m_code));
  memcpy(own.bytes.data() + 20 + 28, &code, 4);
  title.OnCommData(&own, nullptr);
  EXPECT_EQ(title.GetInfoCode(), code);
}

}  // namespace

namespace {

class EtfQuoteTableTest : public QuoteTablesTest {};

// The ETF's panel from the store: the basket's prices and the IOPV from its ETF file's last
// minute, the fund's own levels from its quote; a push of the fund keeps the basket.
TEST_F(EtfQuoteTableTest, TheEtfPanelShowsTheFundBesideItsBasket) {
  const CodeInfo code = SampleOtherCode(0x1109, "510050");
  CStockInfo* etf = FindStockByCode(&code, FALSE);
  ASSERT_NE(etf, nullptr);
  EtfDayLines file;
  ASSERT_TRUE(ReadEtfFile(code, &file));
  PaneOfStock p(etf, PANEL_QUOTE_ONLY);
  auto* table = dynamic_cast<CDrawRStockInfo*>(p.pane.GetQuoteTable());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetVariant(), QUOTE_ETF);
  ASSERT_EQ(table->GetUsedRows(), 42);
  EXPECT_EQ(table->GetRowsPerGroup(), 21);
  const char* labels[][2] = {{"股票卖⑤", "0"}, {"ETF买①", "5"}, {"股票买①", "14"}, {"ETF卖⑤", "19"}, {"成交", "20"}, {" IOPV", "41"}};
  for (const auto& l : labels) EXPECT_STREQ(table->GetRowDefs()[(size_t)atoi(l[1])].szText, l[0]);
  // Its requests: the quotes and the ETF quote with the basket; each answered by the store.
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  BYTE* main = p.pane.MakeRequests(nullptr, 3, &length, PANEL_QUOTE_ONLY, 0, &packets, &lengths);
  if (main) packets.Add(main), lengths.Add(length);
  bool basketAsked = false;
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    WORD type;
    memcpy(&type, packets[i], 2);
    basketAsked |= type == ANSWER_ETF;
    for (auto& bytes : ServeFromLocalStore(packets[i], lengths[i])) {
      Answer answer(bytes);
      p.pane.OnCommData(&answer, nullptr);
    }
    delete[] static_cast<BYTE*>(packets[i]);
  }
  EXPECT_TRUE(basketAsked);
  const int last = 240, base = etf->m_nPrevClose, d = GetDisplayDecimals(&code);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Shown(*table, 4 - k), Price(file.Line(17 + k)[last], base, d)) << k;   // 股票卖 from ① up
    EXPECT_EQ(Shown(*table, 14 - k), Price(file.Line(12 + k)[last], base, d)) << k;  // 股票买
    CString volume;
    volume.Format("+%u", (unsigned)(file.head.basketBidVolumes[k] / 100));
    EXPECT_EQ(Shown(*table, 35 - k), volume) << k;
  }
  EXPECT_EQ(Shown(*table, 41), Price(file.Line(26)[last], base, d));
  const std::vector<BYTE> push = QuotePush(code);
  ASSERT_FALSE(push.empty());
  PanelStockQuote own;
  memcpy(&own, push.data() + 20 + 32, sizeof own);
  EXPECT_EQ(Shown(*table, 20), Price(own.nNew, base, d));
  // A push with moved levels: the fund's rows follow, the basket's stay.
  std::vector<BYTE> moved = push;
  own.bids[0].nPrice -= 3;
  own.nNew += 2;
  memcpy(moved.data() + 20 + 32, &own, sizeof own);
  const CString basket = Shown(*table, 4);
  Answer pushed(moved);
  p.pane.OnCommData(&pushed, nullptr);
  EXPECT_EQ(Shown(*table, 5), Price(own.bids[0].nPrice, base, d));
  EXPECT_EQ(Shown(*table, 20), Price(own.nNew, base, d));
  EXPECT_EQ(Shown(*table, 4), basket);
}

// An ETF quote whose code is not an ETF's, or that is cut short, changes no row.
TEST_F(EtfQuoteTableTest, ForeignOrShortEtfAnswersChangeNothing) {
  std::vector<BYTE> answer(304, 0);
  EtfQuote quote;
  const CodeInfo fund = SampleOtherCode(0x1104, "500001");
  memcpy(answer.data() + 8, &fund, 8);
  EXPECT_FALSE(ReadEtfQuoteAnswer(answer.data(), (int)answer.size(), &quote));
  const CodeInfo etf = SampleOtherCode(0x1109, "510050");
  memcpy(answer.data() + 8, &etf, 8);
  EXPECT_FALSE(ReadEtfQuoteAnswer(answer.data(), 303, &quote));
  // Prices that are no numbers read as none.
  const float bad = std::nanf("");
  memcpy(answer.data() + 264, &bad, 4);
  ASSERT_TRUE(ReadEtfQuoteAnswer(answer.data(), (int)answer.size(), &quote));
  EXPECT_EQ(quote.nIopv, 0);
}

}  // namespace
