// The detail grids of one stock: which ticks an answer yields per market class, pushes appended in
// time order, ticks derived from pushed quotes, the price distribution's sides and shares, the
// daily-bar merge with unsigned minute stamps, and answers whose counts overstate their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "grid/ctrl/GridLook.h"
#include "testing/TempFolder.h"
#include "localdata/tests/SampleTreeCopy.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// Gives a detail grid a stock of any market type.
template <class Grid>
struct Probe : Grid {
  void UseStock(WORD type, const char* code, int prevClose = 1000) {
    delete this->m_stock;
    this->m_stock = new CStockInfo;
    this->m_stock->m_code.wMarketType = type;
    memcpy(this->m_stock->m_code.szCode, code, std::min<size_t>(strlen(code), 6));
    this->m_stock->m_nPrevClose = prevClose;
  }
  void SetHand(int hand) { this->m_nHandSize = hand; }
  BYTE Serial() const { return this->m_nLastSerial; }
};
using TrendProbe = Probe<CGridTrendDetail>;
using SpreadProbe = Probe<CGridSpread>;

TickRecord Tick(short minute, int price, DWORD volume, int bid = 0, int ask = 0, BYTE second = 0) {
  TickRecord t{};
  t.nMinute = minute;
  t.bySecond = second;
  t.nPrice = price;
  t.dwVolume = volume;
  t.nBuyPrice = bid;
  t.nSellPrice = ask;
  return t;
}

std::vector<DWORD> Volumes(const CGridTrendDetail& grid) {
  std::vector<DWORD> out;
  for (int i = 0; i < grid.GetTickCount(); ++i) out.push_back(grid.GetTick(i)->dwVolume);
  return out;
}

struct DetailTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;

  void SetUp() override {
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = 10;
    spec.firstDate = 20241201;
    ASSERT_TRUE(sample_testing::MakeSampleDataOnce(folder.LinuxPath(), spec));
    InitLocalDataRoots();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr,
                                nullptr));
  }
  void TearDown() override {
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    // A batch still waiting names stocks of this test's markets, which the next one's sample frees.
    DestroyRequestTimerWindow();
    platform::desktop::Pump();
    // The roots name this test's folder, which goes with it: a later test would write there.
    ResetLocalDataRoots();
  }
  template <class Grid>
  Grid* Make(WORD type = 0x1101, const char* code = "600000", int kind = 6, int height = 400) {
    auto* grid = new Grid;
    EXPECT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 800, height), 200));
    ReportScope scope;
    scope.kind = (WORD)kind;
    scope.code.wMarketType = type;
    memcpy(scope.code.szCode, code, strlen(code));
    grid->SetScope(scope, 0);
    grid->SetupColumns("");
    return grid;
  }
  static void Send(CQvGridTable* grid, std::vector<BYTE>& packet) {
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)packet.size();
    notice.pData = packet.data();
    grid->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  // A tick answer to the grid's request carrying `ticks`, its count field given apart.
  static std::vector<BYTE> TickAnswer(CQvGridTable* grid, const CodeInfo& code, BYTE serial,
                                      const std::vector<TickRecord>& ticks, int countField) {
    std::vector<BYTE> packet(20 + ticks.size() * sizeof(TickRecord));
    const WORD type = PACKET_TICKS;
    memcpy(packet.data(), &type, 2);
    packet[2] = serial;
    const DWORD requester = grid->RequesterId();
    memcpy(packet.data() + 4, &requester, 4);
    memcpy(packet.data() + 8, &code, 8);
    memcpy(packet.data() + 16, &countField, 4);
    if (!ticks.empty()) memcpy(packet.data() + 20, ticks.data(), ticks.size() * sizeof(TickRecord));
    return packet;
  }
};

TEST_F(DetailTest, ATickAnswerYieldsTradesByMarketClass) {
  struct Case {
    const char* what;
    WORD type;
    std::vector<TickRecord> ticks;
    std::vector<DWORD> volumes;
  } cases[] = {
      // A repeated volume counts only at the day's end with a new price; a step below a hand is skipped.
      {"stock", 0x1101, {Tick(10, 1000, 100), Tick(11, 1010, 100), Tick(12, 1010, 130)}, {100}},
      {"stock close", 0x1101, {Tick(10, 1000, 100), Tick(240, 1010, 100), Tick(241, 1010, 250)}, {100, 0, 150}},
      {"futures", 0x5101, {Tick(5, 10, 40), Tick(6, 10, 70), Tick(7, 10, 100)}, {0, 70, 30}},
      {"futures earlier minute", 0x5101, {Tick(5, 10, 40), Tick(6, 10, 70), Tick(4, 10, 90), Tick(7, 10, 100)},
       {0, 70, 10}},
      {"0x5900 second back", 0x5900,
       {Tick(5, 10, 40, 0, 0, 10), Tick(6, 10, 70, 0, 0, 10), Tick(6, 10, 80, 0, 0, 5)},
       {0, 10}},
      {"hong kong", 0x2101, {Tick(5, 10, 0), Tick(6, 10, 300)}, {300}},
  };
  for (const Case& c : cases) {
    TrendProbe grid;
    grid.UseStock(c.type, "TEST01");
    grid.SetHand(100);
    grid.TakeTickAnswer(c.ticks.data(), (int)c.ticks.size());
    EXPECT_EQ(Volumes(grid), c.volumes) << c.what;
  }
}

TEST_F(DetailTest, ATickAnswerIsReadOnlyAsFarAsItsBytesGoAndFillsRows) {
  auto* grid = Make<TrendProbe>();
  ASSERT_NE(grid->GetStock(), nullptr);
  SHORT length = 0;
  delete[] grid->BuildRequests(nullptr, 7, &length, -1, nullptr, nullptr, nullptr);
  EXPECT_EQ(length, 28);
  // The count claims a thousand ticks; two arrived.
  auto packet = TickAnswer(grid, grid->GetStock()->m_code, 7, {Tick(1, 1000, 200), Tick(2, 1010, 500)}, 1000);
  Send(grid, packet);
  ASSERT_EQ(grid->GetTickCount(), 2);
  EXPECT_EQ(grid->GetTick(1)->dwVolume, 300u);
  EXPECT_EQ(grid->GetItemText(0, grid->FindColumnById(11000)), "时间");
  EXPECT_EQ(grid->GetItemText(2, grid->FindColumnById(11005)), "+3");  // at or above the previous ask (0)
  EXPECT_FALSE(grid->GetItemText(1, grid->FindColumnById(11000)).IsEmpty());
  // An answer of another serial is not current.
  auto stale = TickAnswer(grid, grid->GetStock()->m_code, 8, {Tick(1, 1000, 900)}, 1);
  Send(grid, stale);
  EXPECT_EQ(grid->GetTickCount(), 2);
}

// The tick detail opens on the day's newest ticks with every column group full: the day's
// remainder that fills no whole page is the first page, not the last.
TEST_F(DetailTest, TheTickDetailOpensOnAFullPageEndingWithTheNewestTick) {
  for (int groups : {1, 2}) {
    SCOPED_TRACE(groups);
    auto* grid = Make<TrendProbe>();
    grid->SetHand(100);
    grid->SetColumnGroups(groups);
    std::vector<TickRecord> ticks;
    for (int i = 0; i < 100; ++i) ticks.push_back(Tick((short)(i / 2), 1000 + i % 7 * 10, 100u * (i + 1)));
    ticks.back().dwVolume += 600;  // the newest trade: 7 hands
    grid->TakeTickAnswer(ticks.data(), (int)ticks.size());
    grid->ApplyRowList();
    const int rows = grid->GetRowsPerGroup();
    ASSERT_GT(rows, 0);
    ASSERT_GT(100, groups * rows);  // more than one page
    const GridPage* page = grid->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(grid->GetCurrentPageIndex(), grid->GetPageCount() - 1);
    EXPECT_EQ(page->last - page->first + 1, groups * rows);
    EXPECT_EQ(page->last, grid->GetFixedRowCount() + 99);  // the newest tick
    // The last row of the last group shows the newest trade.
    const int lastRow = grid->GetFixedRowCount() + groups * rows - 1;
    EXPECT_EQ(grid->GetItemText(lastRow, grid->FindColumnById(11005)).Mid(1), "7");
    EXPECT_EQ(grid->GetPage(0)->first, grid->GetFixedRowCount());
  }
}

TEST_F(DetailTest, PushesAppendInTimeOrderAndQuotesOnANewStamp) {
  auto* grid = Make<TrendProbe>();
  grid->SetHand(100);
  const TickRecord first[] = {Tick(5, 1000, 100, 990, 1010)};
  grid->TakeTickAnswer(first, 1);
  grid->ApplyRowList();
  const TickRecord pushed[] = {Tick(6, 990, 200, 990, 1010), Tick(4, 1000, 100), Tick(7, 1000, 100)};
  grid->AppendTicks(pushed, 3);
  EXPECT_EQ(grid->GetTickCount(), 2);  // the older tick ends the push
  // The trade at the previous bid is marked as a sale.
  EXPECT_EQ(grid->GetItemText(2, grid->FindColumnById(11005))[0], '-');

  // Pushed quotes: a stamp of all ones still counts the first time, an unchanged stamp adds nothing.
  std::vector<BYTE> quote(144, 0);
  auto put = [&](int at, int v) { memcpy(quote.data() + at, &v, 4); };
  const SHORT minute = 8, stamp = -1;
  memcpy(quote.data() + 8, &minute, 2);
  memcpy(quote.data() + 10, &stamp, 2);
  put(44, 1005), put(48, 1000), put(56, 1000), put(96, 1010);
  const int before = grid->GetTickCount();
  grid->AddQuoteTick(quote.data(), (int)quote.size());
  ASSERT_EQ(grid->GetTickCount(), before + 1);
  put(48, 1500);
  grid->AddQuoteTick(quote.data(), (int)quote.size());
  EXPECT_EQ(grid->GetTickCount(), before + 1);
  const SHORT next = 2;
  memcpy(quote.data() + 10, &next, 2);
  grid->AddQuoteTick(quote.data(), (int)quote.size());
  ASSERT_EQ(grid->GetTickCount(), before + 2);
  EXPECT_EQ(grid->GetTick(before + 1)->dwVolume, 500u);
}

TEST_F(DetailTest, TickPushEntriesAreFoundOnlyWithinTheBytesReceived) {
  CStockInfo stock;
  stock.m_code.wMarketType = 0x2101;
  memcpy(stock.m_code.szCode, "00005", 5);
  std::vector<BYTE> packet(20 + 12 + 24, 0);
  const int count = 5, n = 1, huge = 0x7FFFFFF;
  memcpy(packet.data() + 16, &count, 4);
  memcpy(packet.data() + 20, &stock.m_code, 8);
  memcpy(packet.data() + 28, &n, 4);
  EXPECT_EQ(CGridTableDetailBase::FindStockEntryOffset(packet.data(), (int)packet.size(), &stock), 0);
  CStockInfo other = stock;
  other.m_code.szCode[0] = '9';
  // The walk past the first entry runs out of bytes instead of reading beyond them.
  EXPECT_EQ(CGridTableDetailBase::FindStockEntryOffset(packet.data(), (int)packet.size(), &other), -1);
  memcpy(packet.data() + 28, &huge, 4);
  EXPECT_EQ(CGridTableDetailBase::FindStockEntryOffset(packet.data(), (int)packet.size(), &stock), -1);
}

TEST_F(DetailTest, TheSpreadSplitsSidesKeepingTheOddUnit) {
  auto* grid = Make<SpreadProbe>();
  // Two trades midway between bid 990 and ask 1010: 100 then a step of 5.
  const TickRecord ticks[] = {Tick(1, 1000, 100, 990, 1010), Tick(2, 1000, 105, 990, 1010),
                              Tick(3, 1010, 205, 990, 1010), Tick(4, 0, 999, 990, 1010)};
  grid->AddTicks(ticks, 4);
  ASSERT_EQ(grid->GetEntryCount(), 2);
  const PriceVolumeEntry* high = grid->GetEntry(0);
  const PriceVolumeEntry* mid = grid->GetEntry(1);
  EXPECT_EQ(high->nPrice, 1010);  // descending prices
  EXPECT_EQ(high->nOuter, 100);
  EXPECT_EQ(mid->nVolume, 105);
  EXPECT_EQ(mid->nInner, 52);
  EXPECT_EQ(mid->nOuter, 53);
  EXPECT_EQ(grid->GetDayVolume(), 205u);
  // The share column: two decimals and two blanks.
  const int row = 2;
  CString share = grid->GetItemText(row, grid->FindColumnById(11069));
  EXPECT_EQ(share, "51.22  ");

  // A pushed quote of a new price without volume changes nothing; with volume it is listed.
  std::vector<BYTE> quote(144, 0);
  auto put = [&](int at, int v) { memcpy(quote.data() + at, &v, 4); };
  put(44, 1020), put(48, 205), put(56, 1000), put(96, 1020);
  grid->AddPushedQuote(quote.data(), 1);
  EXPECT_EQ(grid->GetEntryCount(), 2);
  put(48, 210);
  grid->AddPushedQuote(quote.data(), 1);
  ASSERT_EQ(grid->GetEntryCount(), 3);
  EXPECT_EQ(grid->GetEntry(0)->nPrice, 1020);
  EXPECT_EQ(grid->GetEntry(0)->nVolume, 5);
}

TEST_F(DetailTest, SpreadVolumesOfDamagedTicksStopAtTheIntBound) {
  auto* grid = Make<SpreadProbe>();
  // Two trades at the ask whose steps together pass what an int holds.
  const TickRecord ticks[] = {Tick(1, 1010, 2000000000u, 990, 1010), Tick(2, 1010, 4000000000u, 990, 1010)};
  grid->AddTicks(ticks, 2);
  ASSERT_EQ(grid->GetEntryCount(), 1);
  const PriceVolumeEntry* entry = grid->GetEntry(0);
  EXPECT_EQ(entry->nVolume, INT_MAX);
  EXPECT_EQ(entry->nOuter, INT_MAX);
  EXPECT_EQ(entry->nInner, 0);
}

TEST_F(DetailTest, TheSpreadDrawsItsSidesAsBarsInTheirColours) {
  auto* grid = Make<SpreadProbe>();
  const TickRecord ticks[] = {Tick(1, 1010, 300, 990, 1010), Tick(2, 990, 500, 990, 1010)};
  grid->AddTicks(ticks, 2);
  ASSERT_EQ(grid->GetEntryCount(), 2);
  platform::RecordingDC picture(800, 400);
  platform::DrawRecorder recorder;
  grid->OnDraw(CDC::FromHandle(picture.Handle()));
  bool outerBar = false, innerBar = false, whiteVolume = false;
  for (const auto& call : recorder.Calls()) {
    if (call.kind == platform::DrawKind::Fill && call.brushColor == GridColor("上涨")) outerBar = true;
    if (call.kind == platform::DrawKind::Fill && call.brushColor == GridColor("下跌")) innerBar = true;
    if (call.kind == platform::DrawKind::Text && call.text == "3" && call.textColor == RGB(255, 255, 255))
      whiteVolume = true;
  }
  EXPECT_TRUE(outerBar);
  EXPECT_TRUE(innerBar);
  EXPECT_TRUE(whiteVolume);  // 分手 of the first price: 300 shares in hands of 100
}

// The first quote pushed after the tick answer splits only what traded since the last tick: the
// day's volume the ticks already split is not put on one side a second time (the bars of every
// other price would shrink under that side's sudden maximum).
TEST_F(DetailTest, TheFirstPushedQuoteSplitsOnlyWhatTradedAfterTheTicks) {
  auto* grid = Make<SpreadProbe>();
  const TickRecord ticks[] = {Tick(1, 1010, 300, 1000, 1010), Tick(2, 1000, 800, 1000, 1010)};
  grid->AddTicks(ticks, 2);
  std::vector<BYTE> quote(144, 0);
  auto put = [&](int at, int v) { memcpy(quote.data() + at, &v, 4); };
  auto sides = [&] {
    long long inner = 0, outer = 0, volume = 0;
    for (int i = 0; i < grid->GetEntryCount(); ++i)
      inner += grid->GetEntry(i)->nInner, outer += grid->GetEntry(i)->nOuter, volume += grid->GetEntry(i)->nVolume;
    return std::vector<long long>{inner, outer, volume};
  };
  // Nothing traded since: a push with the day's volume so far changes no side.
  put(44, 1010), put(48, 800), put(56, 1000), put(96, 1010);
  grid->AddPushedQuote(quote.data(), 1);
  EXPECT_EQ(sides(), (std::vector<long long>{500, 300, 800}));
  // 200 more at the ask: the buyers' side.
  put(48, 1000);
  grid->AddPushedQuote(quote.data(), 1);
  EXPECT_EQ(sides(), (std::vector<long long>{500, 500, 1000}));
}

TEST_F(DetailTest, IndexQuotesAddVolumeWithoutSides) {
  SpreadProbe grid;
  grid.UseStock(0x1100, "000001");
  std::vector<BYTE> quote(144, 0);
  auto put = [&](int at, int v) { memcpy(quote.data() + at, &v, 4); };
  put(44, 3000), put(48, 700), put(56, 2990), put(96, 3000);
  grid.AddPushedQuote(quote.data(), 1);
  ASSERT_EQ(grid.GetEntryCount(), 1);
  EXPECT_EQ(grid.GetEntry(0)->nVolume, 700);
  EXPECT_EQ(grid.GetEntry(0)->nInner + grid.GetEntry(0)->nOuter, 0);
}

TEST_F(DetailTest, AFailedEntryKeepsWhatWasCounted) {
  SpreadProbe grid;
  grid.UseStock(0x1101, "600000");
  const TickRecord first[] = {Tick(1, 1000, 100, 990, 1010)};
  grid.AddTicks(first, 1);
  CGridSpread::FailAllocationsForTest(TRUE);
  const TickRecord more[] = {Tick(2, 1100, 300, 990, 1010)};
  grid.AddTicks(more, 1);
  CGridSpread::FailAllocationsForTest(FALSE);
  ASSERT_EQ(grid.GetEntryCount(), 1);
  EXPECT_EQ(grid.GetEntry(0)->nVolume, 100);
}

KLineRecord Bar(DWORD time, int close, DWORD volume, BYTE mark = 0) {
  KLineRecord r{};
  r.nTime = (int)time;
  r.nOpen = r.nHigh = r.nLow = 1;
  r.nHigh = close + 5;
  r.nClose = close;
  r.nVolume = volume;
  reinterpret_cast<BYTE*>(&r)[33] = mark;
  return r;
}

TEST_F(DetailTest, BarsMergeOnePerTimeInUnsignedOrder) {
  auto* grid = Make<CGridTechDetail>(0x1101, "600000", 2);  // five-minute bars
  ASSERT_NE(grid->GetStock(), nullptr);
  // Minute stamps of 2024 lie above 2^31; those of 2011 below.
  const DWORD y2024 = 34u * 100000000u + 12311150u, y2023 = 21u * 100000000u + 12291150u;
  const KLineRecord first[] = {Bar(y2024, 100, 10)};
  grid->AddBars(first, 1);
  const KLineRecord second[] = {Bar(y2023, 90, 20), Bar(y2024, 101, 11, 0x08), Bar(y2024 + 5, 0, 30)};
  grid->AddBars(second, 3);
  ASSERT_EQ(grid->GetRawCount(), 2);
  ASSERT_EQ(grid->GetBarCount(), 2);
  EXPECT_EQ((DWORD)grid->GetBar(0)->bar.nTime, y2023);
  EXPECT_EQ(grid->GetBar(1)->bar.nClose, 100);  // the marked record does not replace
  EXPECT_EQ(grid->GetItemText(1, grid->FindColumnById(11020)), "12/29 11:50");
  const KLineRecord replace[] = {Bar(y2024, 102, 12)};
  grid->AddBars(replace, 1);
  EXPECT_EQ(grid->GetBar(1)->bar.nClose, 102);
}

TEST_F(DetailTest, DailyBarsShowDatesAndFiveBarAverages) {
  auto* grid = Make<CGridTechDetail>(0x1101, "600000", 6);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 6; ++i) bars.push_back(Bar(20240101 + i, 100 + 10 * i, 1000 * (i + 1)));
  grid->AddBars(bars.data(), (int)bars.size());
  ASSERT_EQ(grid->GetBarCount(), 6);
  EXPECT_EQ(grid->GetItemText(1, grid->FindColumnById(11020)), "2024/01/01");
  EXPECT_EQ(grid->GetBar(3)->nAvgClose, 130);  // its own close
  EXPECT_EQ(grid->GetBar(4)->nAvgClose, 120);  // (100+110+120+130+140)/5
  EXPECT_EQ(grid->GetBar(5)->nAvgVolume, 4000);
}

TEST_F(DetailTest, DailyBarsOpenOnTheNewestPage) {
  // Forty days in a window of a few rows: several pages, the last one shown first.
  auto* grid = Make<CGridTechDetail>(0x1101, "600000", 6, 27 + 6 * 20);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 40; ++i) bars.push_back(Bar(20240101 + i % 28 + 100 * (i / 28), 100 + i, 1000));
  grid->AddBars(bars.data(), (int)bars.size());
  ASSERT_GT(grid->GetPageCount(), 1);
  EXPECT_EQ(grid->GetCurrentPageIndex(), grid->GetPageCount() - 1);
  const GridPage* page = grid->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  const int column = grid->FindColumnById(11020);
  const int shown = page->last - page->first + 1;
  ASSERT_GT(shown, 0);
  EXPECT_EQ(grid->GetItemText(shown, column), "2024/02/12");  // bar 39: day 12 of the second month
}

TEST_F(DetailTest, ATinyWindowAsksForFiftyBars) {
  auto* grid = Make<CGridTechDetail>(0x1101, "600000", 6, 27 + 3 * 20);
  SHORT length = 0;
  BYTE* packet = grid->BuildRequests(nullptr, 3, &length, -1, nullptr, nullptr, nullptr);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(length, 44);
  KLinePeriodBlock block;
  memcpy(&block, packet + 20, sizeof block);
  EXPECT_EQ(block.wWantCount, 50);
  WORD type;
  memcpy(&type, packet, 2);
  EXPECT_EQ(type, 0x0402);
  delete[] packet;
}

TEST_F(DetailTest, EscClearsTheSortFirst) {
  auto* grid = Make<CGridTechDetail>();
  const KLineRecord bars[] = {Bar(20240102, 100, 10), Bar(20240103, 90, 20)};
  grid->AddBars(bars, 2);
  grid->OnFixedRowClick(CQvCellId(0, grid->FindColumnById(11025)), -1);
  EXPECT_EQ(grid->GetBar(0)->bar.nClose, 90);  // ascending on the first click
  EXPECT_NE(grid->GetSortColumn(), -1);
  EXPECT_TRUE(grid->ClearSortColumn(TRUE));
  EXPECT_EQ(grid->GetSortColumn(), -1);
}

}  // namespace
