// The status strip: index texts, breadth trends, what a paint draws, the rotation timer and the
// index settings file.
#include <gtest/gtest.h>

#include "app/AppResources.h"
#include "app/QvStatusWnd.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "market/ClassTables.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "app/UserDefineIndex.h"
#include "foundation/FileRoutines.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "market/tests/MarketFixture.h"
#include "win32/Clock.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

// Checks the status strip at two levels: the plain functions that turn a stock and its quote into
// texts and trend codes, and a real strip window inside a frame. The window tests share a fixture
// that sets up two small markets under a hand-driven clock, and a test that needs the strip
// creates it itself, so that a settings file can be put in place first. Settings and text items
// are reached through global accessors: a test updates the panel through one call and reads the
// result from the shared items or from a recorded paint.
CStockInfo Stock(WORD type, const char* code, const char* name, int prevClose) {
  CStockInfo s;
  FillCode(s.m_code, type, code);
  CopyText(s.m_szName, name, 16);
  s.m_nPrevClose = prevClose;
  return s;
}

// Leaves everything but price and amount at zero, so an index row without an amount expects 0.00亿.
IndexQuote Quote(int price, float amount = 0) {
  IndexQuote q{};
  q.price = price;
  q.amount = amount;
  return q;
}

TEST(StatusTextsTest, IndexTextsCarryTheirSignAndUnit) {
  struct Case {
    CStockInfo stock;
    IndexQuote quote;
    // Divisor from the stored integer to the shown price: 2990000 at 1000 reads 2990.00, and
    // 1234560000 at 100000 is 12345.6, which foreign exchange shows without decimals as 12346.
    int unit;
    const char* price;
    const char* change;
    // The scale depends on the type: 12345678 for an index is divided by 1,000,000 and reads
    // 12.35亿, while 50000 for a stock is divided by 10,000 and reads 5.00万. Foreign exchange shows
    // a lone space.
    const char* amount;
  } cases[] = {
      // Level with the previous close: "=" and a change of 0.00.
      {Stock(0x1100, "1A0001", "上证指数", 3000000), Quote(3000000, 12345678.0f), 1000, "=3000.00 ", "=0.00", " 12.35亿"},
      {Stock(0x1100, "1A0001", "上证指数", 3000000), Quote(2990000), 1000, "-2990.00 ", "-10.00", " 0.00亿"},
      {Stock(0x1101, "600000", "浦发银行", 10000), Quote(10500, 50000.0f), 1000, "+10.50 ", "+0.50", " 5.00万"},
      // Foreign exchange: decimals by the size of the price.
      {Stock(0x8100, "EURUSD", "欧元", 123456), Quote(123456), 100000, "=1.2346 ", "=0.00", " "},
      {Stock(0x8100, "JPY", "日元", 0), Quote(1234560000), 100000, "=12346 ", "=0.00", " "},
      // No previous close: no change.
      {Stock(0x1200, "2A01", "深证成指", 0), Quote(10000000), 1000, "=10000.00 ", "=0.00", " 0.00亿"},
  };
  for (const Case& c : cases) {
    CString texts[5];
    FormatIndexTexts(c.stock, c.quote, c.unit, texts);
    // The name field is 16 bytes and strnlen stops there, so a name that fills it needs no
    // terminator.
    EXPECT_EQ(std::string(texts[0]), " " + std::string(c.stock.m_szName, strnlen(c.stock.m_szName, 16)));
    EXPECT_EQ(std::string(texts[1]), c.price) << c.stock.m_szName;
    EXPECT_EQ(std::string(texts[2]), c.change) << c.stock.m_szName;
    EXPECT_EQ(std::string(texts[4]), c.amount) << c.stock.m_szName;
  }
  // The percentage: signed like the others, against the previous close.
  CString texts[5];
  // (10500 - 10000) / 10000 is 5 percent. Only the sign and the digits are looked for, which
  // leaves padding and the percent mark free.
  FormatIndexTexts(Stock(0x1101, "600000", "浦发银行", 10000), Quote(10500), 1000, texts);
  EXPECT_EQ(texts[3][0], '+');
  EXPECT_NE(texts[3].Find("5.00"), -1);
}

TEST(StatusTextsTest, TrendCodes) {
  struct Case {
    // With A below B, C against its old value decides: up gives 5, down 4, level 6. With A equal
    // to B or above it, B against its old value decides: up gives 1, down 2, level 3.
    int newA, newB, newC, oldB, oldC, code;
  } cases[] = {
      {1, 5, 9, 0, 3, 5}, {1, 5, 2, 0, 3, 4}, {1, 5, 3, 0, 3, 6},
      {5, 5, 0, 4, 0, 1}, {5, 5, 0, 5, 0, 3}, {9, 5, 0, 6, 0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(TrendCodeOf(c.newA, c.newB, c.newC, c.oldB, c.oldC), c.code);
}

// Holds the frame and the strip inside it. SetUp makes only the markets and the frame; a test
// calls MakeStatus once the files and resources it wants are in place.
class StatusWndTest : public MarketTest {
 protected:
  platform::ManualClock clock;
  // Must stay below the clock it refers to: members are destroyed in reverse order, so the scope
  // ends while the clock still exists.
  platform::ScopedClock scoped{clock};
  CFrameWnd* frame = nullptr;
  // Null in a test that does not call MakeStatus; TearDown checks for that.
  CQvStatusWnd* status = nullptr;

  void SetUp() override {
    MarketTest::SetUp();
    // The last number of each type entry equals the count of stocks listed with it, two here and
    // one below. The previous closes are the base for the changes the tests expect.
    AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 2)},
                  {{0x1100, "1A0001", "上证指数", "SZZS", 3000000}, {0x1100, "1B0007", "上证180", "SZ180", 8000000}});
    AddTestMarket(0x1200, {MakeTypeEntry("指数", 0x1200, 0, 1)}, {{0x1200, "2A01", "深证成指", "SZCZ", 10000000}});
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 200)));
  }
  void MakeStatus() {
    status = new CQvStatusWnd(1);
    ASSERT_TRUE(status->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 26), frame, 1001));
  }
  // The strip goes before its parent frame and is deleted here, while a CFrameWnd deletes itself
  // when its window is destroyed. The pump handles what the destruction left queued before the
  // market data goes.
  void TearDown() override {
    if (status) {
      status->DestroyWindow();
      delete status;
    }
    frame->DestroyWindow();
    desk::Pump();
    MarketTest::TearDown();
  }
  // An index-quote answer body with the given entries.
  static std::vector<BYTE> Answer(const std::vector<IndexQuoteEntry>& entries) {
    // Sized for exactly the given entries, which a test can then contradict by changing the count
    // alone. Bytes outside the count and the entries stay zero.
    std::vector<BYTE> body(INDEX_ANSWER_ENTRIES_OFFSET + entries.size() * sizeof(IndexQuoteEntry), 0);
    const SHORT count = (SHORT)entries.size();
    memcpy(body.data() + INDEX_ANSWER_COUNT_OFFSET, &count, 2);
    memcpy(body.data() + INDEX_ANSWER_ENTRIES_OFFSET, entries.data(), entries.size() * sizeof(IndexQuoteEntry));
    return body;
  }
  // Fills only the breadth fields; price and amount stay zero, and the total is the same 100 in
  // every entry.
  static IndexQuoteEntry Entry(WORD type, const char* code, SHORT rising, SHORT falling, SHORT a, SHORT b, SHORT c) {
    IndexQuoteEntry e{};
    FillCode(e.code, type, code);
    e.quote.rising = rising;
    e.quote.falling = falling;
    e.quote.statA = a;
    e.quote.statB = b;
    e.quote.statC = c;
    e.quote.total = 100;
    return e;
  }
};

TEST_F(StatusWndTest, OnlyTheFirstGroupDrawsItsNamePriceChangeAndAmount) {
  MakeStatus();
  CUserDefineIndex* settings = GetUserDefineIndex();
  ASSERT_NE(settings, nullptr);
  CPtrArray codes;
  EXPECT_EQ(settings->CollectCodes(codes), 4);  // the default indices fill step 0
  BuildStatusTextItems(0);
  // Against the previous close of 3000000 this is 30.00 up, and 2.5e8 divided by 1,000,000 gives
  // the 250.00亿 expected below.
  IndexQuote q = Quote(3030000, 2.5e8f);
  // Record takes the group first and the rotation step second. The quote lands in the group whose
  // index has this code; a group has five texts (name, price, change, percentage, amount), so
  // group 0 starts at item 0.
  UpdateIndexPanel(&settings->Record(0, 0).stock.m_code, &q);
  StatusTextItem* items = GetStatusTextItems();
  EXPECT_EQ(std::string(items[1].text), "+3030.00 ");

  platform::RecordingDC dc(880, 26);
  CDC* cdc = CDC::FromHandle(dc);
  const int end = status->DrawStatusTextItems(cdc, 0, 2, 26, 800, FALSE);
  std::vector<std::string> texts;
  for (const auto& call : dc.Calls())
    if (call.kind == platform::DrawKind::Text) texts.push_back(call.text);
  // Sign characters colour the texts and are not drawn; the percentage is never drawn.
  EXPECT_EQ(texts, (std::vector<std::string>{"上证指数", "3030.00 ", "30.00", "250.00亿"}));
  EXPECT_EQ(GetStatusGroupBounds().end, end);
  // Starts at the first recorded call and then moves to the price text, so the colour check below
  // has a call to look at even when that text was not drawn.
  const auto* price = dc.Calls().data();
  for (const auto& call : dc.Calls())
    if (call.kind == platform::DrawKind::Text && call.text == "3030.00 ") price = &call;
  // Red marks a price above the previous close; the sign character that decided it was left out of
  // the drawn text.
  EXPECT_EQ(price->textColor, RGB(255, 0, 0));
}

TEST_F(StatusWndTest, BreadthTrendMovesOnlyWhenTheStatisticsChange) {
  MakeStatus();
  auto first = Answer({Entry(0x1100, "1A0001", 30, 60, 1, 5, 7), Entry(0x1200, "2A01", 40, 20, 9, 4, 0)});
  status->UpdateBreadth(first.data(), (int)first.size());
  EXPECT_EQ(status->GetTrend(0)[7], 5);  // A < B and C rose
  // Slot 7 holds the newest code and slot 6 the one before it. The 3 was there before the first
  // answer came.
  EXPECT_EQ(status->GetTrend(0)[6], 3);
  EXPECT_EQ(status->GetTrend(1)[7], 1);  // A >= B and B rose
  status->UpdateBreadth(first.data(), (int)first.size());
  EXPECT_EQ(status->GetTrend(0)[7], 5);  // unchanged: nothing shifted
  EXPECT_EQ(status->GetTrend(0)[6], 3);
  // A count past the answer's end is cut to the entries that came.
  SHORT huge = 30000;
  memcpy(first.data() + INDEX_ANSWER_COUNT_OFFSET, &huge, 2);
  // The entry begins with 8 bytes of code, and statistic B lies 18 bytes into the quote after it.
  // Changing its low byte from 5 to 6 makes the statistics differ, so this answer does shift the
  // trend.
  first[INDEX_ANSWER_ENTRIES_OFFSET + 8 + 18] = 6;  // the first entry's statistic B
  status->UpdateBreadth(first.data(), (int)first.size());
  EXPECT_EQ(status->GetTrend(0)[7], 6);  // A < B, C level
  EXPECT_EQ(status->GetTrend(0)[6], 5);
  // An answer without both reference indices changes nothing.
  auto partial = Answer({Entry(0x1100, "1A0001", 1, 1, 1, 1, 1)});
  status->UpdateBreadth(partial.data(), (int)partial.size());
  // A shift would have moved the 6 from slot 7 into this slot, so the 5 shows that the answer was
  // ignored.
  EXPECT_EQ(status->GetTrend(0)[6], 5);
}

TEST_F(StatusWndTest, ShortRotationIntervalsAreRaisedAndTheClockTicks) {
  {
    // Written by an object of its own and closed before the strip exists, so that the strip starts
    // from the stored 300 and the value seen afterwards is the raised one.
    CUserDefineIndex settings;
    settings.m_interval = 300;
    EXPECT_TRUE(settings.LoadSave(TRUE));
  }
  MakeStatus();
  EXPECT_EQ(GetUserDefineIndex()->m_interval, 2000);
  EXPECT_EQ(GetUserDefineIndex()->m_step, 0);
  // Moving the clock by one full interval makes the rotation timer due, but its message is handled
  // only in the pump that follows. Without the pump the step would still be 0.
  clock.Advance(2000);
  desk::Pump();
  EXPECT_EQ(GetUserDefineIndex()->m_step, 1);
  EXPECT_EQ(status->GetClockText().GetLength(), 8);
}

TEST_F(StatusWndTest, ProgressRepaintsOnlyOnAChange) {
  MakeStatus();
  status->SetProgress(0.5f);
  EXPECT_FLOAT_EQ(status->GetProgress(), 0.5f);
  platform::RecordingDC dc(900, 30);
  // Paints straight into a recording context instead of waiting for a paint message, so the
  // rectangles can be counted by brush colour.
  status->DrawClockPanel(CDC::FromHandle(dc));
  int greys = 0;
  for (const auto& call : dc.Calls())
    if (call.kind == platform::DrawKind::Rectangle && call.brushColor == RGB(0x81, 0x81, 0x81)) {
      ++greys;
      // Progress 0.5 fills half the clock box; the integer division rounds an odd width down.
      EXPECT_EQ(call.rect.right - call.rect.left, status->GetClockBox().Width() / 2);
    }
  EXPECT_EQ(greys, 1);
}

// The connection icon on the layer's surface: offline (no site connected) the grey screens with the
// red break, connected the green screens, a transfer under way (progress between 0 and 1) the
// first screen yellow on even tenths. A rotation step whose index has no quote yet shows its name
// and dashes.
TEST_F(StatusWndTest, TheConnectionIconShowsTheStateAndAnIndexWithoutQuoteShowsDashes) {
  // The resources are registered before the formula environment is built, and the image list the
  // icons need is checked after both, before a strip is made.
  app::RegisterAppResources();
  BuildFormulaEnvironment(GetPublicData(), nullptr);
  ASSERT_NE(GetPublicData()->GetImageList(), nullptr);
  MakeStatus();
  CClientDC screen(status);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 900, 30));
  CBitmap* old = mem.SelectObject(&bitmap);
  const CRect icons = status->GetIconArea();
  // Icons are 16 pixels high and centred in their area: an area 26 high would put the top 5 pixels
  // down.
  const int x = icons.left + 2, y = icons.top + (icons.Height() - 16) / 2;
  CCommDataManager& manager = GetCommDataManager();
  const COLORREF grey = RGB(192, 192, 192), green = RGB(0, 200, 0), yellow = RGB(255, 210, 0);
  struct Case {
    const char* state;
    bool connected;
    // Tenths decide the colour: 0.4 is tenth 4, even, so yellow; 0.5 is tenth 5, odd, so green.
    // Both -1 and 1 lie outside a running transfer.
    float progress;
    COLORREF firstScreen, secondScreen;
  } cases[] = {
      {"offline", false, -1.0f, grey, grey},
      {"connected", true, 1.0f, green, green},
      {"transferring, even tenth", true, 0.4f, yellow, green},
      {"transferring, odd tenth", true, 0.5f, green, green},
  };
  for (const Case& c : cases) {
    // The sites and the connection flags outlive a round, so each case first clears them and then
    // builds its own state.
    manager.FreeSites();
    SetClassConnected(-1, 0);
    if (c.connected) {
      manager.AddSite(1, frame->m_hWnd, 258, 0xFFFF, nullptr);
      SetClassConnected(1, 1);
    }
    status->SetProgress(c.progress);
    // A colour none of the icons uses, so a pixel that still has it was not painted.
    mem.FillSolidRect(0, 0, 900, 30, RGB(1, 2, 3));
    status->DrawIcons(&mem);
    EXPECT_EQ(mem.GetPixel(x + 3, y + 3), c.firstScreen) << c.state;
    EXPECT_EQ(mem.GetPixel(x + 11, y + 11), c.secondScreen) << c.state;
    EXPECT_EQ(mem.GetPixel(x + 15, y + 15), RGB(1, 2, 3)) << c.state;  // the mask stays transparent
  }
  manager.FreeSites();
  SetClassConnected(-1, 0);
  // The bitmap is declared after the context and so destroyed first; it has to be out of the
  // context by then.
  mem.SelectObject(old);

  CUserDefineIndex* settings = GetUserDefineIndex();
  CPtrArray codes;
  settings->CollectCodes(codes);
  // A null quote stands for an index that has not been answered yet. Group 1 starts at item 1 x 5
  // = 5, so its price is item 6 and its amount item 9.
  UpdateIndexPanel(&settings->Record(1, 0).stock.m_code, nullptr);
  StatusTextItem* items = GetStatusTextItems();
  EXPECT_EQ(std::string(items[5].text), " 深证成指");
  EXPECT_EQ(std::string(items[6].text), "     —");
  EXPECT_EQ(std::string(items[9].text), "    —");
}

TEST_F(StatusWndTest, SettingsRoundTripAndADamagedFileIsRefused) {
  {
    CUserDefineIndex settings;
    settings.m_interval = 7000;
    settings.m_show[1] = 1;
    memcpy(&settings.Record(2, 3).stock, FindStock("1B0007", 0x1100, 1, FALSE), sizeof(CStockInfo));
    EXPECT_TRUE(settings.LoadSave(TRUE));
  }
  // No load call follows: the constructor itself reads the file saved above.
  CUserDefineIndex loaded;
  EXPECT_EQ(loaded.m_interval, 7000);
  EXPECT_EQ(loaded.m_show[1], 1);
  EXPECT_EQ(loaded.Record(2, 3).stock.GetCode(), "1B0007");
  // The result matches the first text item of group 2: 2 x 5 = 10.
  EXPECT_EQ(loaded.FindIndexSlotByCode(&loaded.Record(2, 3).stock.m_code, nullptr), 10);

  const std::string path = "UserDefineIndex\\UserDefineIndex.dat";
  std::string bytes = m_folder.Read(path.c_str());
  // A save that cannot finish leaves the settings saved before.
  m_folder.MakeFolder(path + WHOLE_FILE_TEMP_SUFFIX);
  // Differs from the saved 7000, so a save that did reach the file would change its bytes. The
  // folder made above occupies the temporary file's name and stops the save.
  loaded.m_interval = 3000;
  EXPECT_FALSE(loaded.LoadSave(TRUE));
  EXPECT_EQ(m_folder.Read(path.c_str()), bytes);
  ASSERT_TRUE(RemoveDirectory(m_folder.Windows(path + WHOLE_FILE_TEMP_SUFFIX).c_str()));
  m_folder.Write(path.c_str(), bytes.substr(0, bytes.size() / 2));
  CUserDefineIndex damaged;
  // Half a file yields the defaults, 5000 and empty records, and none of the values from its
  // readable part.
  EXPECT_EQ(damaged.m_interval, 5000);
  EXPECT_TRUE(damaged.Record(2, 3).IsEmpty());
  // Kept, not deleted: set aside whole under a name of its own.
  EXPECT_FALSE(m_folder.Exists(path.c_str()));
  EXPECT_EQ(m_folder.Read((path + ".damaged").c_str()), bytes.substr(0, bytes.size() / 2));
}

TEST(StatusStepTest, StepsWrapAndBadValuesRestart) {
  // An empty folder and fresh path caches come before the settings object, whose constructor would
  // otherwise read a file from elsewhere.
  platform::TempFolder folder;
  ResetProgramDirCaches();
  CUserDefineIndex settings;
  // Step 5 is the last one, so -1, which asks for the next step, wraps to 0 and then goes on to 1.
  // A step in range is taken as it is, and 9 restarts at 0.
  settings.m_step = 5;
  EXPECT_EQ(settings.ShowStep(-1), 0);
  EXPECT_EQ(settings.ShowStep(-1), 1);
  EXPECT_EQ(settings.ShowStep(4), 4);
  EXPECT_EQ(settings.ShowStep(9), 0);
}

}  // namespace
