// The bid/ask snapshot grid: its request and when it asks again, the rows an answer of each market
// layout gives, pushes appended once, answers that claim more than they carry, and the four-line
// cells drawn in their colours.
#include <array>
#include <memory>
#include <set>
#include <string>

#include "chartbase/PublicData.h"
#include "grid/ctrl/GridLook.h"
#include "pageframe/FrameUtilities.h"
#include "rightgrids/GridBuySellOrder.h"
#include "rightgrids/tests/RightGridFixture.h"
#include "win32/RecordingDC.h"

namespace {

using namespace rightgridtest;

struct BidAskTest : RightGridFixture {
  std::unique_ptr<CDefBuySellOrder> pane;
  CGridBuySellOrder* grid = nullptr;

  void Open(CStockInfo* stock, int height = 300, int width = 400) {
    ASSERT_NE(stock, nullptr);
    pane.reset(Make<CDefBuySellOrder>(width, height));
    grid = dynamic_cast<CGridBuySellOrder*>(pane->GetGrid());
    ASSERT_NE(grid, nullptr);
    pane->EnsureGrid(stock);
  }
  void TearDown() override {
    pane.reset();
    RightGridFixture::TearDown();
  }
  // A domestic answer to the grid's last request: records of {minute, cumulative volume, price, bid 1, ask 1}
  // with the other levels beside them.
  Packet StockAnswer(const std::vector<std::array<int, 5>>& records, int countField = -1) {
    const CStockInfo* stock = pane->GetStock();
    Packet p = Answer(0x0602, grid->GetLastSerial(), grid->RequesterId(), stock->m_code, 28 + 96 * records.size());
    p.Put<int>(24, countField < 0 ? (int)records.size() : countField);
    for (size_t i = 0; i < records.size(); ++i) {
      const size_t at = 28 + 96 * i;
      const auto& r = records[i];
      p.Put<SHORT>(at, (SHORT)r[0]).Put<SHORT>(at + 2, 100).Put<DWORD>(at + 4, (DWORD)r[1]).Put<int>(at + 8, r[2]);
      for (int k = 0; k < 5; ++k) {
        p.Put<int>(at + 16 + 8 * k, r[3] - 10 * k).Put<int>(at + 20 + 8 * k, 100 * (k + 1));
        p.Put<int>(at + 56 + 8 * k, r[4] + 10 * k).Put<int>(at + 60 + 8 * k, k == 4 ? 50 : 200 * (k + 1));
      }
    }
    return p;
  }
  int DataRows() { return grid->GetRowCount() - grid->GetFixedRowCount(); }
  std::vector<std::string> Cell(int row, int col) { return Lines(grid->GetItemText(grid->GetFixedRowCount() + row, col)); }
};

TEST_F(BidAskTest, TheRequestAsksForTheRowsTheGridShowsAndOnlyForANewStock) {
  CStockInfo* first = Stock(0x1101, "600000");
  CStockInfo* second = Stock(0x1101, "600001");
  Open(first, 302);
  // 300 pixels under the 2-pixel strip, rows of 86: 3 + 1 wanted, raised to 5.
  SHORT size = 0;
  grid->DeleteNonFixedRows();
  BYTE* packet = grid->BuildSnapshotRequest(second, 7, &size);
  ASSERT_NE(packet, nullptr);
  ASSERT_EQ(size, 36);
  Packet request(36);
  memcpy(request.bytes.data(), packet, 36);
  delete[] packet;
  EXPECT_EQ(request.Get<WORD>(0), 0x0602);
  EXPECT_EQ(request.Get<BYTE>(2), 7);
  EXPECT_EQ(request.Get<DWORD>(4), grid->RequesterId());
  EXPECT_EQ(memcmp(request.bytes.data() + 8, &second->m_code, 8), 0);
  EXPECT_EQ(request.Get<SHORT>(16), 2);
  EXPECT_EQ(memcmp(request.bytes.data() + 20, &second->m_code, 8), 0);
  EXPECT_EQ(request.Get<SHORT>(30), 5);

  // With rows of the same stock shown nothing is asked; another stock, and back again, is asked.
  grid->DeleteNonFixedRows();
  pane->EnsureGrid(first);
  Packet answer = StockAnswer({{0, 1000, 10000, 9990, 10010}});
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 1);
  EXPECT_EQ(grid->BuildSnapshotRequest(first, 8, &size), nullptr);
  EXPECT_EQ(size, 0);
  for (CStockInfo* stock : {second, first}) {
    BYTE* again = grid->BuildSnapshotRequest(stock, 9, &size);
    EXPECT_NE(again, nullptr);
    delete[] again;
  }
  // Classes without snapshots get no request.
  CStockInfo forex;
  forex.m_code.wMarketType = 0x8100;
  EXPECT_EQ(grid->BuildSnapshotRequest(&forex, 9, &size), nullptr);
}

// However narrow the panel, a shown column holds its widest line whole (the time of column 0
// never loses its hour), and the deepest levels give way first.
TEST_F(BidAskTest, ShownColumnsHoldTheirWidestLinesAndDeepLevelsGiveWayInANarrowPanel) {
  const struct {
    int width;
    int fewestLevels, mostLevels;
  } cases[] = {{400, 5, 5}, {230, 3, 5}, {150, 1, 4}, {60, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CStockInfo* stock = Stock(0x1101, "600000");
    Open(stock, 300, c.width);
    Packet answer = StockAnswer({{0, 1000, 10000, 10000, 10020}, {235, 2999900, 10010, 9990, 10030}});
    Deliver(grid, answer);
    const int levels = grid->GetShownLevels();
    EXPECT_GE(levels, c.fewestLevels);
    EXPECT_LE(levels, c.mostLevels);
    CClientDC dc(grid);
    CFont* old = dc.SelectObject(grid->GetCellFont(grid->GetFixedRowCount(), 0));
    int total = 0;
    for (int col = 0; col < 6; ++col) {
      total += grid->GetColumnWidth(col);
      if (col > levels) {
        EXPECT_EQ(grid->GetColumnWidth(col), 0) << col;
        continue;
      }
      for (int row = 0; row < 2; ++row)
        for (std::string line : Cell(row, col)) {
          if (!line.empty() && strchr("+- ?", line[0])) line = line.substr(1);
          // The cell draws its text 2 pixels in from the left and 3 from the right.
          if (col == 0 || c.width >= 150) {
            EXPECT_LE(dc.GetTextExtent(line.c_str()).cx + 5, grid->GetColumnWidth(col)) << line;
          }
        }
    }
    dc.SelectObject(old);
    CRect client;
    grid->GetClientRect(&client);
    if (c.width >= 150) {
      EXPECT_LE(total, client.Width());
    }
    // A level that gave way draws nothing: its lines would fall over the last shown column.
    std::set<std::string> shown, hidden;
    for (int col = 0; col < 6; ++col)
      for (int row = 0; row < 2; ++row)
        for (std::string line : Cell(row, col)) {
          if (!line.empty() && strchr("+- ?", line[0])) line = line.substr(1);
          (col > levels ? hidden : shown).insert(line);
        }
    platform::RecordingDC picture(c.width, 300);
    platform::DrawRecorder recorder;
    grid->OnDraw(CDC::FromHandle(picture.Handle()));
    for (const auto& call : recorder.Calls(platform::DrawKind::Text))
      if (!shown.count(call.text)) {
        EXPECT_FALSE(hidden.count(call.text)) << call.text;
      }
    pane.reset();
  }
}

TEST_F(BidAskTest, AnAnswerShowsIntervalVolumesSidesTimesAndLevels) {
  CStockInfo* stock = Stock(0x1101, "600000");
  Open(stock);
  const int base = stock->m_nPrevClose, unit = GetPriceUnitOfCode(&stock->m_code);
  // Cumulative 1000, 1500, 1200 shares: 10, 5 and (a smaller total restarts) 12 hands.
  Packet answer = StockAnswer({{0, 1000, 10000, 10000, 10020}, {120, 1500, 10010, 9990, 10030}, {121, 1200, 9980, 9970, 9990}});
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 3);
  const char* times[] = {"09:30", "11:30", "13:01"};
  const int prices[] = {10000, 10010, 9980};
  const char* volumes[] = {"?10", "?5", "?12"};
  // The first trade is at the bid: sold; the others between bid and ask: bought.
  const char* sides[] = {"-卖", "+买", "+买"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const auto lines = Cell(row, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], times[row]);
    EXPECT_EQ(lines[1], Signed(prices[row], base, unit, 2));
    EXPECT_EQ(lines[2], volumes[row]);
    EXPECT_EQ(lines[3], sides[row]);
  }
  // Level 2 of the last row: ask 9990 + 10 for 400 shares, bid 9970 - 10 for 200.
  const auto level = Cell(2, 2);
  ASSERT_EQ(level.size(), 4u);
  EXPECT_EQ(level[0], Signed(10000, base, unit, 2));
  EXPECT_EQ(level[1], "?4");
  EXPECT_EQ(level[2], Signed(9960, base, unit, 2));
  EXPECT_EQ(level[3], "?2");
  // Half a hand at ask 5 shows the empty value, with the volume marker.
  const std::string missing = "?" + std::string(GetInvalidValueText()).substr(1);
  EXPECT_EQ(Cell(2, 5)[1], missing);
}

TEST_F(BidAskTest, AnswersClaimingMoreRecordsThanTheyCarryShowOnlyWhatCame) {
  Open(Stock(0x1101, "600000"));
  struct Case {
    const char* what;
    int countField;
    int rows;
  } cases[] = {{"count beyond the bytes", 1000, 2}, {"no records", 0, 0}, {"negative count", -5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->DeleteNonFixedRows();
    Packet answer = StockAnswer({{0, 1000, 10000, 10000, 10020}, {1, 1100, 10000, 10000, 10020}}, c.countField);
    if (c.countField < 0) answer.Put<int>(24, c.countField);
    Deliver(grid, answer);
    EXPECT_EQ(DataRows(), c.rows);
  }
  // Another requester's answer and a truncated head are not taken.
  grid->DeleteNonFixedRows();
  Packet foreign = StockAnswer({{0, 1000, 10000, 10000, 10020}});
  foreign.Put<DWORD>(4, grid->RequesterId() + 1);
  Deliver(grid, foreign);
  Packet shortHead = StockAnswer({});
  shortHead.bytes.resize(26);
  Deliver(grid, shortHead);
  EXPECT_EQ(DataRows(), 0);
}

TEST_F(BidAskTest, PushesOfTheStockAppendARowOnceEach) {
  CStockInfo* stock = Stock(0x1101, "600000");
  Open(stock);
  Packet answer = StockAnswer({{0, 1000, 10000, 10000, 10020}});
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 1);
  auto push = [&](int minute, int price, DWORD volume) {
    Packet p = Push(stock->m_code, 112);
    p.Put<SHORT>(20 + 8, (SHORT)minute).Put<DWORD>(20 + 12, volume).Put<int>(20 + 44, price);
    // Five levels a side, as a station pushes them: the ask 2 price lies where a quote answer's
    // record keeps a hand size, and is no hand size here.
    for (int k = 0; k < 5; ++k) {
      p.Put<int>(20 + 56 + 8 * k, 9990 - 10 * k).Put<int>(20 + 60 + 8 * k, 300);
      p.Put<int>(20 + 96 + 8 * k, 10010 + 10 * k).Put<int>(20 + 100 + 8 * k, 700);
    }
    return p;
  };
  Packet first = push(5, 10010, 300), same = push(5, 10010, 300), later = push(6, 9990, 200);
  Packet idle = push(7, 9990, 0);
  Deliver(grid, first);
  Deliver(grid, same);
  Deliver(grid, idle);  // no trade
  ASSERT_EQ(DataRows(), 2);
  Deliver(grid, later);
  ASSERT_EQ(DataRows(), 3);
  const auto lines = Cell(2, 0);
  EXPECT_EQ(lines[0], "09:36");
  EXPECT_EQ(lines[2], "?2");
  EXPECT_EQ(lines[3], "-卖");
  // Every volume in hands of 100 shares.
  for (int col = 1; col <= 3; ++col) {
    EXPECT_EQ(Cell(1, col)[1], "?7") << col;
    EXPECT_EQ(Cell(1, col)[3], "?3") << col;
  }
  EXPECT_EQ(Cell(1, 0)[2], "?3");
  // Another stock's push adds nothing.
  Packet other = push(8, 9990, 500);
  other.Put<CodeInfo>(20, Stock(0x1101, "600001")->m_code);
  Deliver(grid, other);
  EXPECT_EQ(DataRows(), 3);
}

TEST_F(BidAskTest, HongKongLevelsStepByThePriceBandOfTheBestPrices) {
  CStockInfo* stock = Stock(0x2101, "00005");
  Open(stock);
  Packet answer = Answer(0x0607, grid->GetLastSerial(), grid->RequesterId(), stock->m_code, 28 + 84);
  answer.Put<SHORT>(24, 1).Put<SHORT>(28, 3).Put<DWORD>(32, 4000).Put<int>(36, 10200);
  answer.Put<int>(44, 10150).Put<int>(48, 10200);  // best bid, best ask
  for (int k = 0; k < 5; ++k) answer.Put<int>(52 + 4 * k, 1000 * (k + 1)).Put<int>(72 + 4 * k, 2000 * (k + 1));
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 1);
  const int unit = GetPriceUnitOfCode(&stock->m_code);
  ASSERT_EQ(unit, 1000);
  const int decimals = GetDisplayPriceDecimals(&stock->m_code);
  // Prices up to 30 step by 0.05: asks 10.20 .. 10.40; bids from 10.15 down by 0.05 (band up to 30).
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const auto lines = Cell(0, k + 1);
    EXPECT_EQ(lines[0], Signed(10200 + 50 * k, stock->m_nPrevClose, unit, decimals));
    EXPECT_EQ(lines[2], Signed(10150 - 50 * k, stock->m_nPrevClose, unit, decimals));
    EXPECT_EQ(lines[1], "?" + std::to_string(2000 * (k + 1)));  // one share a hand
  }
}

TEST_F(BidAskTest, FuturesShowOpenInterestAndItsChange) {
  CStockInfo* stock = Stock(0x4501, "IF2501");
  Open(stock);
  Packet answer = Answer(0x0608, grid->GetLastSerial(), grid->RequesterId(), stock->m_code, 28 + 2 * 58);
  answer.Put<SHORT>(24, 2);
  const int interest[] = {5000, 5300};
  for (int i = 0; i < 2; ++i) {
    const size_t at = 28 + 58 * (size_t)i;
    answer.Put<SHORT>(at, (SHORT)i).Put<DWORD>(at + 2, 10 + 5 * i).Put<int>(at + 6, 3900000);
    answer.Put<int>(at + 18, interest[i]).Put<int>(at + 22, 3899800).Put<int>(at + 26, 7);
    answer.Put<int>(at + 30, 3900200).Put<int>(at + 34, 9).Put<int>(at + 38, 4900);
    for (int v = 0; v < 4; ++v) answer.Put<int>(at + 42 + 4 * v, 11 * (v + 1));
  }
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 2);
  // First row against the reference interest, the second against the row before.
  EXPECT_EQ(Cell(0, 2)[1], "?100");
  EXPECT_EQ(Cell(1, 2)[1], "?300");
  EXPECT_EQ(Cell(1, 2)[0], "+5300");
  EXPECT_EQ(grid->GetLastOpenInterest(), 5300);
  EXPECT_EQ(Cell(1, 3)[1], "?22");
  EXPECT_EQ(Cell(1, 0)[2], "?5");
}

// Positions from a hostile station: their differences do not overflow (the checked build stops on a
// signed overflow), the change stays at an int's limit.
TEST_F(BidAskTest, ExtremePositionsShowWithoutOverflow) {
  CStockInfo* stock = Stock(0x4501, "IF2501");
  Open(stock);
  Packet answer = Answer(0x0608, grid->GetLastSerial(), grid->RequesterId(), stock->m_code, 28 + 2 * 58);
  answer.Put<SHORT>(24, 2);
  const int interest[] = {2147483647, -2147483647 - 1};
  const int reference[] = {-2147483647 - 1, 2147483647};
  for (int i = 0; i < 2; ++i) {
    const size_t at = 28 + 58 * (size_t)i;
    answer.Put<SHORT>(at, (SHORT)i).Put<DWORD>(at + 2, 10 + 5 * i).Put<int>(at + 6, 3900000);
    answer.Put<int>(at + 18, interest[i]).Put<int>(at + 38, reference[i]);
  }
  Deliver(grid, answer);
  EXPECT_EQ(DataRows(), 2);
}

TEST_F(BidAskTest, CellsDrawFourLinesWithoutTheirMarkersInTheirColours) {
  CStockInfo* stock = Stock(0x1101, "600000");
  Open(stock);
  Packet answer = StockAnswer({{0, 1000, 10000, 10000, 10020}});
  Deliver(grid, answer);
  platform::RecordingDC picture(400, 300);
  platform::DrawRecorder recorder;
  grid->OnDraw(CDC::FromHandle(picture.Handle()));
  bool sold = false, volume = false, marker = false;
  for (const auto& call : recorder.Calls(platform::DrawKind::Text)) {
    if (call.text == "卖" && call.textColor == GridColor("下跌")) sold = true;
    if (call.text == "10" && call.textColor == GridColor("现手")) volume = true;
    if (!call.text.empty() && (call.text[0] == '?' || call.text[0] == '+')) marker = true;
  }
  EXPECT_TRUE(sold);
  EXPECT_TRUE(volume);
  EXPECT_FALSE(marker);
  // The row grew or shrank to its four lines.
  CDC* dc = CDC::FromHandle(picture.Handle());
  const int row = grid->GetFixedRowCount();
  CFont* old = dc->SelectObject(grid->GetCellFont(row, 0));
  const int line = dc->GetTextExtent("A", 1).cy;
  dc->SelectObject(old);
  EXPECT_EQ(grid->GetRowHeight(row), 4 * line + 4);
}

}  // namespace
