/*
 * Checks the averages table at three levels: its figures, its layout and scrolling alone, and its
 * place in the bottom-right pane. The figures go the whole way round: the table's own request is
 * served from the local sample store, the answer is handed back, and the cell texts are compared
 * with values worked out from the same day file. The layout depends on bit 4 of the style id in
 * the shared public data, so the tests that need a set value change it before they create the
 * table or pane.
 */
#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"

#include <algorithm>
#include <cmath>

#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRAverages.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "market/MarketTable.h"

namespace {

class AveragesTableTest : public PanelFixture {
 protected:
  // The window style's bit 4 for the life of a test.
  struct StyleBit4 {
    int kept;
    explicit StyleBit4(bool on) : kept(GetPublicData()->GetCurrentStyle().id) {
      // Only 0x10 changes; the id's other bits stay.
      GetPublicData()->GetCurrentStyle().id = on ? (kept | 0x10) : (kept & ~0x10);
    }
    // The public data outlives the test, so the whole id goes back for the tests that follow.
    ~StyleBit4() { GetPublicData()->GetCurrentStyle().id = kept; }
  };
};

TEST_F(AveragesTableTest, TheDaysFiguresAreThePlainAveragesAndExtremesOfTheDayBars) {
  CStockInfo* stock = Stock(0x1200, 5);
  const RECT area{0, 0, 226, 300};
  CDrawRAverages table(&area);
  table.Init(nullptr);
  table.SetStocks(stock, 1, nullptr);
  SHORT length = 0;
  BYTE* request = table.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_EQ(length, 28);
  Answer answer(Serve(request, length));
  delete[] request;
  ASSERT_EQ(answer.bytes.size(), (size_t)AVERAGES_LENGTH);
  ASSERT_EQ(table.OnCommData(&answer, nullptr), 1);

  // The same figures by plain loops over the day file.
  SHORT one = 1;
  std::vector<KLineRecord> bars;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&stock->m_code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
  ASSERT_GE(bars.size(), 50u);
  // Needs n bars at least, or the unsigned start index wraps; the check for 50 covers the largest
  // n. The division drops the remainder: closes 10001 and 10002 give 10001.
  auto mean = [&](size_t n) {
    long long sum = 0;
    for (size_t k = bars.size() - n; k < bars.size(); ++k) sum += bars[k].nClose;
    return (int)(sum / (long long)n);
  };
  const int last = bars.back().nTime;
  int monthHigh = 0, monthLow = INT_MAX, yearHigh = 0, yearLow = INT_MAX;
  // Both ends count, so this spans 365 days: 20241206 gives 20231208.
  const int yearStart = AddDaysToPackedDate(last, -364);
  for (const KLineRecord& b : bars) {
    // Dropping the two day digits compares calendar months: 20241206 becomes 202412.
    if (b.nTime / 100 == last / 100) monthHigh = std::max(monthHigh, b.nHigh), monthLow = std::min(monthLow, b.nLow);
    if (b.nTime >= yearStart) yearHigh = std::max(yearHigh, b.nHigh), yearLow = std::min(yearLow, b.nLow);
  }
  // The close before the last bar sets the signs.
  const int reference = bars[bars.size() - 2].nClose;
  const int expected[7] = {mean(10), mean(20), mean(50), monthHigh, monthLow, yearHigh, yearLow};
  const int decimals = GetDisplayDecimals(&stock->m_code);
  for (int i = 0; i < 7; ++i) {
    CString text;
    // The sign tells the side of the reference: 12340 against 12300 reads "+12.34" with two
    // decimals, and an equal value gets a space.
    text.Format("%c%.*f", expected[i] > reference ? '+' : expected[i] < reference ? '-' : ' ', decimals,
                expected[i] / 1000.0);
    EXPECT_EQ(table.GetCellText(0, i), text) << table.GetRowDefs()[i].szText;
  }
  // A quote push for the stock leaves the day's figures as they are; an answer of another stock too.
  const CString kept = table.GetCellText(0, 0);
  Answer push(QuotePush(stock->m_code));
  table.OnCommData(&push, nullptr);
  std::vector<BYTE> other = answer.bytes;
  memcpy(other.data() + 8, &Stock(0x1200, 6)->m_code, 8);
  // The seven 4-byte figures fill bytes 52 to 79. Zeroed, they would change the cell if the table
  // took the foreign answer.
  memset(other.data() + AVERAGES_VALUES, 0, 28);
  Answer foreign(other);
  EXPECT_EQ(table.OnCommData(&foreign, nullptr), 0);
  EXPECT_EQ(table.GetCellText(0, 0), kept);
}

TEST_F(AveragesTableTest, TheWindowStyleChoosesOneColumnOrTwoGroups) {
  const RECT area{0, 0, 226, 300};
  {
    StyleBit4 on(true);
    CDrawRAverages table(&area);
    table.Init(nullptr);
    EXPECT_EQ(table.GetGroups(), 2);
    EXPECT_EQ(table.GetRowsPerGroup(), 4);
    EXPECT_STREQ(table.GetRowDefs()[0].szText, "  10天均价");
    EXPECT_STREQ(table.GetRowDefs()[4].szText, "  月最低");
  }
  // The first guard ended with its block, so this one keeps the real id.
  StyleBit4 off(false);
  CDrawRAverages table(&area);
  table.Init(nullptr);
  EXPECT_EQ(table.GetGroups(), 1);
  EXPECT_EQ(table.GetRowsPerGroup(), 7);
  EXPECT_STREQ(table.GetRowDefs()[6].szText, "52周最低");
}

TEST_F(AveragesTableTest, ArrowsAndTheWheelScrollTheRows) {
  StyleBit4 on(true);
  const RECT area{0, 0, 226, 300};
  CDrawRAverages table(&area);
  table.Init(nullptr);
  table.SetStocks(Stock(), 1, nullptr);
  struct Step {
    UINT key;
    int used, first;
  } const steps[] = {
      {VK_UP, 0, 0},     // nothing above row 0
      {VK_DOWN, 1, 1}, {VK_DOWN, 1, 2}, {VK_LEFT, 1, 2},  // a group back would be negative: kept
      {VK_RIGHT, 1, 6},  // 2 + 4
      {VK_DOWN, 0, 6},   // 7 is past the last used row
      {VK_UP, 1, 5}, {VK_UP, 1, 4},
      {VK_RIGHT, 1, 0},  // 8 is past the 7 used rows: 8 % 4
      {VK_RETURN, 0, 0},
  };
  // The steps share one table: each starts from the row the last one left.
  for (const Step& s : steps) {
    EXPECT_EQ(table.OnKeyDown(s.key, 0, 0, nullptr), s.used) << s.key;
    EXPECT_EQ(table.GetFirstRow(), s.first) << s.key;
  }
  table.SetScrollPos(0, 3);
  // 240 is two notches of 120, a row each: 3 to 1.
  EXPECT_EQ(table.OnMouseWheel(0, 240, 10, 10), 1);
  EXPECT_EQ(table.GetFirstRow(), 1);
  EXPECT_EQ(table.OnMouseWheel(0, 240, 10, 10), 1);  // stops at row 0
  EXPECT_EQ(table.GetFirstRow(), 0);
  EXPECT_EQ(table.OnMouseWheel(0, 60, 10, 10), 1);  // less than a notch: taken, nothing moves
  // x 1000 lies outside the 226 pixel wide area, so the wheel is not taken.
  EXPECT_EQ(table.OnMouseWheel(0, -120, 1000, 10), 0);
}

TEST_F(AveragesTableTest, ThePanePlacesItBelowTheQuotesTenPixelsShortUnderStyleBit4) {
  for (bool bit : {false, true}) {
    // Declared before the pane, so the bit holds until the pane is destroyed.
    StyleBit4 style(bit);
    PaneOfStock p(Stock(), PANEL_AVERAGES);
    CCutRBottom& pane = p.pane;
    const RECT area = p.area;
    CDrawRTable* table = pane.GetKindTable(PANEL_AVERAGES);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsShown());
    EXPECT_TRUE(pane.GetQuoteTable()->IsShown());
    EXPECT_TRUE(p.StandsBelowTheQuotes(table));
    RECT placed;
    table->GetAreaRect(&placed);
    // Not fixed: the rest of the pane less the kind's margin, in whole rows.
    const int limit = area.bottom - 1 - (bit ? 10 : 0);
    EXPECT_LE(placed.bottom, limit) << bit;
    // Equal whole-pixel rows can leave up to one pixel less than their number unused, 6 for seven
    // rows; the bound allows two more.
    EXPECT_GT(placed.bottom, limit - table->GetRowsPerGroup() - 2) << bit;
    EXPECT_EQ(p.OwnRequestType(PANEL_AVERAGES), ANSWER_AVERAGES);
  }
}

}  // namespace
