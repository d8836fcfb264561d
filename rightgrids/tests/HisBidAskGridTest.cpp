// The bid/ask detail page: its request by market and day, when it asks again, the rows of an answer
// (the snapshot volume against the record before, in hands), pushes on today's page only and once,
// and the day commands across a month's end and never past the market's day.
#include <memory>

#include "market/MarketTable.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "rightgrids/tests/RightGridFixture.h"
#include "pageframe/FrameUtilities.h"

namespace {

using namespace rightgridtest;

int g_bookRequestsSent = 0;

struct HisBidAskTest : RightGridFixture {
  CGridHisBuySellOrder* grid = nullptr;  // deletes itself with its window
  CStockInfo* stock = nullptr;

  void Open(CStockInfo* shown) {
    ASSERT_NE(shown, nullptr);
    stock = shown;
    g_bookRequestsSent = 0;
    CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray* packets, CShortArray*, CPtrArray*, int) {
      g_bookRequestsSent += packets ? (int)packets->GetSize() : 0;
    });
    grid = new CGridHisBuySellOrder;
    ASSERT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 800, 500), 301));
    ReportScope scope;
    scope.first = 104;
    scope.code = shown->m_code;
    grid->SetScopeAndColumns(scope);
    // The answers below answer this request's serial.
    SHORT size = 0;
    delete[] grid->BuildRequests(nullptr, 7, &size, 0, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (grid && ::IsWindow(grid->m_hWnd)) grid->DestroyWindow();
    grid = nullptr;
    RightGridFixture::TearDown();
  }
  int MarketDate() const { return GetMarketInfoOfMarket(stock->m_code.wMarketType)->nDate; }
  // Records of {minute, cumulative volume, price, buy-1 price, hand}.
  Packet BookAnswer(const std::vector<std::array<int, 5>>& records, int date = 0) {
    Packet p = Answer(0x0602, 7, grid->RequesterId(), stock->m_code, 28 + 96 * records.size());
    p.Put<int>(20, date).Put<int>(24, (int)records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      const size_t at = 28 + 96 * i;
      const auto& r = records[i];
      p.Put<SHORT>(at, (SHORT)r[0]).Put<SHORT>(at + 2, (SHORT)r[4]).Put<int>(at + 4, r[1]).Put<int>(at + 8, r[2]);
      p.Put<int>(at + 12, stock->m_nPrevClose);
      for (int k = 0; k < 5; ++k) {
        p.Put<int>(at + 16 + 8 * k, r[3] - 10 * k).Put<int>(at + 20 + 8 * k, 1000 * (k + 1));
        p.Put<int>(at + 56 + 8 * k, r[3] + 10 * (k + 1)).Put<int>(at + 60 + 8 * k, 2000 * (k + 1));
      }
    }
    return p;
  }
  Packet QuotePush(int minute, DWORD lastDeal, int price, DWORD volume) {
    Packet p = Push(stock->m_code, 112);
    p.Put<SHORT>(20 + 8, (SHORT)minute).Put<DWORD>(20 + 12, lastDeal);
    p.Put<int>(20 + 32, stock->m_nPrevClose).Put<int>(20 + 44, price).Put<DWORD>(20 + 48, volume);
    for (int k = 0; k < 5; ++k) {
      p.Put<int>(20 + 56 + 8 * k, price - 10 * k).Put<int>(20 + 60 + 8 * k, 500);
      p.Put<int>(20 + 96 + 8 * k, price + 10 * (k + 1)).Put<int>(20 + 100 + 8 * k, 700);
    }
    p.Put<SHORT>(20 + 136, 100);
    return p;
  }
  int DataRows() { return grid->GetRowCount() - grid->GetFixedRowCount(); }
  std::vector<std::string> Cell(int row, int id) {
    return Lines(grid->GetItemText(grid->GetFixedRowCount() + row, grid->FindColumnById(id)));
  }
};

TEST_F(HisBidAskTest, TheRequestNamesTheStockAndADayOtherThanTodayAndIsSentOncePerStockAndDay) {
  Open(Stock(0x1101, "600001"));
  ASSERT_EQ(grid->GetHistoryDate(), MarketDate());
  SHORT size = 0;
  std::unique_ptr<BYTE[]> packet(grid->BuildRequests(nullptr, 9, &size, 0, nullptr, nullptr, nullptr));
  ASSERT_NE(packet, nullptr);
  ASSERT_EQ(size, 36);
  Packet p(36);
  memcpy(p.bytes.data(), packet.get(), 36);
  EXPECT_EQ(p.Get<WORD>(0), 0x0602);
  EXPECT_EQ(p.Get<BYTE>(2), 9);
  EXPECT_EQ(p.Get<DWORD>(4), grid->RequesterId());
  EXPECT_EQ(p.Get<WORD>(16), 0xFFF0);
  EXPECT_EQ(p.Get<CodeInfo>(20).wMarketType, stock->m_code.wMarketType);
  EXPECT_EQ(p.Get<SHORT>(28), -1);
  EXPECT_EQ(p.Get<SHORT>(30), 0);
  EXPECT_EQ(p.Get<int>(32), 0);  // today
  grid->Reload();
  EXPECT_EQ(g_bookRequestsSent, 1);
  grid->Reload();
  EXPECT_EQ(g_bookRequestsSent, 1);
  grid->SetHistoryDate(20241203);
  grid->Reload();
  EXPECT_EQ(g_bookRequestsSent, 2);
  packet.reset(grid->BuildRequests(nullptr, 10, &size, 0, nullptr, nullptr, nullptr));
  memcpy(p.bytes.data(), packet.get(), 36);
  EXPECT_EQ(p.Get<int>(32), 20241203);
  EXPECT_EQ(grid->GetCaption(), "2024年12月3日买卖盘明细");
}

TEST_F(HisBidAskTest, FuturesAskWithTheirOwnType) {
  const struct {
    WORD type;
    const char* code;
    WORD expected;
  } cases[] = {{0x1101, "600000", 0x0602}, {0x1201, "000001", 0x0602}, {0x4501, "IF2501", 0x0608}};
  for (const auto& c : cases) {
    CStockInfo* shown = Stock(c.type, c.code);
    ASSERT_NE(shown, nullptr) << c.code;
    ASSERT_EQ(shown->m_code.wMarketType, c.type) << c.code;
    Open(shown);
    SHORT size = 0;
    std::unique_ptr<BYTE[]> packet(grid->BuildRequests(nullptr, 1, &size, 0, nullptr, nullptr, nullptr));
    ASSERT_NE(packet, nullptr) << c.code;
    WORD type;
    memcpy(&type, packet.get(), 2);
    EXPECT_EQ(type, c.expected) << c.code;
    grid->DestroyWindow();
    grid = nullptr;
  }
}

TEST_F(HisBidAskTest, AnAnswersRowsShowEachSnapshotsOwnVolumeInHands) {
  Open(Stock(0x1101, "600002"));
  const int p0 = stock->m_nPrevClose, unit = GetPriceUnitOfCode(&stock->m_code);
  const int decimals = GetDisplayPriceDecimals(&stock->m_code);
  // The first record shows its whole cumulative volume; a hand of 0 counts 100 shares.
  Packet answer = BookAnswer({{0, 120000, p0 + 20, p0 + 20, 100}, {1, 150000, p0 + 30, p0 + 20, 0}, {2, 151000, p0 - 10, p0 - 20, 200}});
  Deliver(grid, answer);
  ASSERT_EQ(grid->GetRecordCount(), 3);
  ASSERT_EQ(DataRows(), 3);
  const auto first = Cell(0, 11082), second = Cell(1, 11082), third = Cell(2, 11082);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], "09:30");
  EXPECT_EQ(first[1], Signed(p0 + 20, p0, unit, decimals));
  EXPECT_EQ(first[2], "?1200");
  EXPECT_EQ(first[3], "-卖");  // traded at the bid
  EXPECT_EQ(second[2], "?300");
  EXPECT_EQ(second[3], "+买");
  EXPECT_EQ(third[2], "?5");
  // Level 1: sell price and volume, then buy price and volume.
  const auto level = Cell(0, 11083);
  ASSERT_EQ(level.size(), 4u);
  EXPECT_EQ(level[0], Signed(p0 + 30, p0, unit, decimals));
  EXPECT_EQ(level[1], "?20");
  EXPECT_EQ(level[2], Signed(p0 + 20, p0, unit, decimals));
  EXPECT_EQ(level[3], "?10");
  // A count of 0 leaves the list; a count beyond the bytes reads what came.
  Packet none = BookAnswer({});
  Deliver(grid, none);
  EXPECT_EQ(grid->GetRecordCount(), 3);
  Packet claims = BookAnswer({{5, 1000, p0, p0, 100}});
  claims.Put<int>(24, 50000);
  Deliver(grid, claims);
  EXPECT_EQ(grid->GetRecordCount(), 1);
}

TEST_F(HisBidAskTest, PushesEnterTodaysPageOnceAndNeverAPastDay) {
  Open(Stock(0x1101, "600003"));
  const int p0 = stock->m_nPrevClose;
  Packet first = QuotePush(10, 500, p0 + 10, 90000);
  Deliver(grid, first);
  Deliver(grid, first);
  ASSERT_EQ(grid->GetRecordCount(), 1);
  // The trade price is the latest price, not the day's open.
  EXPECT_EQ(grid->GetRecord(0)->price, p0 + 10);
  EXPECT_EQ(grid->GetRecord(0)->volume, 90000);
  Packet second = QuotePush(11, 300, p0 + 20, 90300);
  Deliver(grid, second);
  EXPECT_EQ(grid->GetRecordCount(), 2);
  // A push without a last deal is refused.
  Packet empty = QuotePush(12, 0, p0 + 30, 90600);
  Deliver(grid, empty);
  EXPECT_EQ(grid->GetRecordCount(), 2);
  grid->SetHistoryDate(20241202);
  Packet past = QuotePush(13, 400, p0 + 40, 91000);
  Deliver(grid, past);
  EXPECT_EQ(grid->GetRecordCount(), 2);
}

TEST_F(HisBidAskTest, TheDayCommandsStepAcrossAMonthAndStopAtTheMarketsDay) {
  Open(Stock(0x1101, "600004"));
  const int today = MarketDate();
  EXPECT_TRUE(grid->OnDateCommand(ID_BID_ASK_NEXT_DAY));
  EXPECT_EQ(grid->GetHistoryDate(), today);
  grid->SetHistoryDate(20241201);
  grid->OnDateCommand(ID_BID_ASK_PREVIOUS_DAY);
  EXPECT_EQ(grid->GetHistoryDate(), 20241130);
  grid->OnDateCommand(ID_BID_ASK_NEXT_DAY);
  EXPECT_EQ(grid->GetHistoryDate(), 20241201);
  grid->SetHistoryDate(20240301);
  grid->OnDateCommand(ID_BID_ASK_PREVIOUS_DAY);
  EXPECT_EQ(grid->GetHistoryDate(), 20240229);
  // A day that is no date leaves the commands without effect.
  grid->SetHistoryDate(7);
  grid->OnDateCommand(ID_BID_ASK_PREVIOUS_DAY);
  EXPECT_EQ(grid->GetHistoryDate(), 7);
}

// The grid's entries in its page's menus: under the table menu's first three entries with a
// separator below, or below 返回 in the short menu of an empty day; 后一日 only before today.
TEST_F(HisBidAskTest, ThePageMenusGetTheDayEntries) {
  Open(Stock(0x1101, "600004"));
  auto texts = [](CMenu& menu) {
    std::string all;
    for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      all += (menu.GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) ? std::string("-") : std::string(text);
      all += "|";
    }
    return all;
  };
  const struct {
    BOOL backMenu;
    BOOL today;
    const char* want;
  } cases[] = {
      {FALSE, TRUE, "a|b|c|前一日|选择日期|-|d|"},
      {FALSE, FALSE, "a|b|c|前一日|后一日|选择日期|-|d|"},
      {TRUE, TRUE, "a|-|前一日|选择日期|"},
      {TRUE, FALSE, "a|-|前一日|后一日|选择日期|"},
  };
  for (const auto& c : cases) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, "a");
    if (!c.backMenu)
      for (const char* t : {"b", "c", "d"}) menu.AppendMenu(MF_STRING, 2, t);
    grid->SetHistoryDate(c.today ? MarketDate() : 19990104);
    grid->AddPageMenuItems(&menu, c.backMenu);
    EXPECT_EQ(texts(menu), c.want) << c.backMenu << c.today;
  }
}

}  // namespace
