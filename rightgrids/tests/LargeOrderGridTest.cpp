// The large-order pane: its request and when it asks again, which trades of an answer and of a push
// fall inside the class range, the cells of a row, and the strip naming the range.
#include <memory>

#include "grid/ctrl/GridLook.h"
#include "grid/table/ColumnCatalogue.h"
#include "win32/RecordingDC.h"
#include "pageframe/FrameUtilities.h"
#include "rightgrids/GridMassData.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

struct LargeOrderTest : RightGridFixture {
  std::unique_ptr<CDefMassData> pane;
  CGridMassData* grid = nullptr;

  void Open(CStockInfo* stock, int width = 300) {
    ASSERT_NE(stock, nullptr);
    pane.reset(new CDefMassData);
    ASSERT_TRUE(pane->Create(&parent, PANE_LARGE_ORDERS));
    pane->MoveWindow(0, 0, width, 400);
    grid = dynamic_cast<CGridMassData*>(pane->GetGrid());
    ASSERT_NE(grid, nullptr);
    grid->SetClasses(4, 8);
    pane->EnsureGrid(stock);
  }
  void TearDown() override {
    pane.reset();
    RightGridFixture::TearDown();
  }
  struct Trade {
    int minute;
    const CStockInfo* stock;  // null: a code no market knows
    int price, hands, trades;
  };
  Packet MassAnswer(const std::vector<Trade>& trades, int countField = -1) {
    Packet p = Answer(0x0901, 0, grid->RequesterId(), pane->GetStock()->m_code, 148 + 24 * trades.size());
    for (int i = 0; i < 128; ++i) p.Put<BYTE>(16 + (size_t)i, (BYTE)(i + 1));
    p.Put<int>(144, countField < 0 ? (int)trades.size() : countField);
    for (size_t i = 0; i < trades.size(); ++i) {
      const size_t at = 148 + 24 * i;
      CodeInfo code{};
      if (trades[i].stock) code = trades[i].stock->m_code;
      else code.wMarketType = 0x1101, memcpy(code.szCode, "999999", 6);
      p.Put<int>(at, trades[i].minute).Put<CodeInfo>(at + 4, code).Put<int>(at + 12, trades[i].price);
      p.Put<int>(at + 16, trades[i].hands).Put<int>(at + 20, trades[i].trades);
    }
    return p;
  }
  int DataRows() { return grid->GetRowCount() - grid->GetFixedRowCount(); }
  CString Cell(int row, int id) { return grid->GetItemText(grid->GetFixedRowCount() + row, grid->FindColumnById(id)); }
};

TEST_F(LargeOrderTest, TheRequestCarriesTheClassesAndIsMadeOncePerMarket) {
  CStockInfo* index = Stock(0x1100, "1A0001");
  Open(index);
  SHORT size = 0;
  // The pane asked when it was shown: the same market again asks nothing, unless forced.
  EXPECT_EQ(grid->BuildMassRequest(index, 7, &size, FALSE), nullptr);
  EXPECT_EQ(size, 0);
  std::unique_ptr<BYTE[]> packet(grid->BuildMassRequest(index, 7, &size, TRUE));
  ASSERT_NE(packet, nullptr);
  ASSERT_EQ(size, 164);
  Packet p(164);
  memcpy(p.bytes.data(), packet.get(), 164);
  EXPECT_EQ(p.Get<WORD>(0), 0x0901);
  EXPECT_EQ(p.Get<BYTE>(2), 7);
  EXPECT_EQ(p.Get<DWORD>(4), grid->RequesterId());
  EXPECT_EQ(p.Get<WORD>(8), 0x1100);
  EXPECT_EQ(p.Get<SHORT>(16), 18);
  EXPECT_EQ(p.Get<SHORT>(20), 4);
  EXPECT_EQ(p.Get<SHORT>(22), 8);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(p.bytes[24 + (size_t)i], 0) << i;
  EXPECT_EQ(p.Get<int>(152), 1);
  // An index's market asks for the market's A shares.
  EXPECT_EQ(p.Get<WORD>(156), 0x1101);
  for (int i = 158; i < 164; ++i) EXPECT_EQ(p.bytes[(size_t)i], 0);
  // Another market asks again; a lower class of 0 asks nothing at all.
  packet.reset(grid->BuildMassRequest(Stock(0x1201, "000001"), 8, &size, FALSE));
  EXPECT_NE(packet, nullptr);
  grid->SetClasses(0, 8);
  packet.reset(grid->BuildMassRequest(Stock(0x1101, "600001"), 9, &size, TRUE));
  EXPECT_EQ(packet, nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(LargeOrderTest, AnAnswerKeepsTheTradesInsideTheClassRangeWithTheirCells) {
  CStockInfo* a = Stock(0x1101, "600000");
  CStockInfo* b = Stock(0x1101, "600001");
  Open(a);
  const int unit = GetPriceUnitOfCode(&a->m_code), decimals = GetDisplayPriceDecimals(&a->m_code);
  // Lower bound kept, upper bound and beyond dropped, unknown codes dropped; trades over 999998 blank.
  Packet answer = MassAnswer({{5, a, a->m_nPrevClose + 20, 400, 3},
                              {6, b, b->m_nPrevClose - 10, 799, 999999},
                              {7, a, a->m_nPrevClose, 800, 1},
                              {8, a, a->m_nPrevClose, 399, 1},
                              {9, nullptr, 1000, 500, 1},
                              {70, b, b->m_nPrevClose, 5000, 2}});
  Deliver(grid, answer);
  ASSERT_EQ(DataRows(), 2);
  EXPECT_EQ(grid->GetClassBlock().statistics[0], 1);
  EXPECT_EQ(grid->GetClassBlock().statistics[127], 128);
  // Ordered by time, minutes after the 09:30 open.
  EXPECT_EQ(Cell(0, 11000), "09:35");
  EXPECT_EQ(Cell(1, 11000), "09:36");
  EXPECT_EQ(Cell(0, 10047), a->GetName());
  EXPECT_EQ(std::string(Cell(0, 10049)), Signed(a->m_nPrevClose + 20, a->m_nPrevClose, unit, decimals));
  EXPECT_EQ(std::string(Cell(1, 10049)), Signed(b->m_nPrevClose - 10, b->m_nPrevClose, unit, decimals));
  EXPECT_EQ(Cell(0, 10052), "+400");
  EXPECT_EQ(Cell(1, 10052), "+799");
  // Counts carry the rising marker as every count cell of the report does.
  EXPECT_EQ(Cell(0, 11006), "+3");
  EXPECT_EQ(Cell(1, 11006), "");
  // A count beyond the bytes reads only what came; a count of 0 changes nothing.
  Packet claims = MassAnswer({{10, a, a->m_nPrevClose, 450, 1}}, 1000);
  Deliver(grid, claims);
  EXPECT_EQ(DataRows(), 1);
  Packet none = MassAnswer({}, 0);
  Deliver(grid, none);
  EXPECT_EQ(DataRows(), 1);
}

TEST_F(LargeOrderTest, PushedTradesAddRowsByTheirHundredsOfShares) {
  CStockInfo* a = Stock(0x1101, "600002");
  Open(a);
  auto push = [&](DWORD requester, std::vector<std::pair<DWORD, int>> trades, int minute = 30) {
    Packet p(18 + 20 * trades.size());
    p.Put<WORD>(0, 0x0A01).Put<DWORD>(4, requester).Put<SHORT>(16, (SHORT)trades.size());
    for (size_t i = 0; i < trades.size(); ++i) {
      const size_t at = 18 + 20 * i;
      p.Put<CodeInfo>(at, a->m_code).Put<SHORT>(at + 10, (SHORT)(minute + i)).Put<int>(at + 12, trades[i].second);
      p.Put<DWORD>(at + 16, trades[i].first);
    }
    return p;
  };
  // 39,999 shares are 399 hundreds: below a lower class of 4 (400 hands).
  Packet first = push(0x0A01, {{39999, a->m_nPrevClose}, {40000, a->m_nPrevClose - 10}, {80000, a->m_nPrevClose}});
  Deliver(grid, first);
  ASSERT_EQ(DataRows(), 1);
  EXPECT_EQ(Cell(0, 11000), "10:01");  // the second trade's minute, 31
  // The volume in hands takes the price's sign against the previous close.
  EXPECT_EQ(Cell(0, 10052), "-400");
  EXPECT_EQ(Cell(0, 11006), "");
  Packet foreign = push(0x1234, {{50000, a->m_nPrevClose}});
  Deliver(grid, foreign);
  EXPECT_EQ(DataRows(), 1);
  Packet second = push(0x0A01, {{79999, a->m_nPrevClose + 10}}, 40);
  Deliver(grid, second);
  ASSERT_EQ(DataRows(), 2);
  EXPECT_EQ(Cell(1, 10052), "+799");
}

TEST_F(LargeOrderTest, TheStripNamesTheRangeInHandsAndArrowsPageTheGrid) {
  Open(Stock(0x1101, "600000"));
  EXPECT_EQ(pane->GetStripText(), " >= 400手 < 800手的大单");
  grid->SetClasses(10, 25);
  EXPECT_EQ(pane->GetStripText(), " >= 1000手 < 2500手的大单");
  int up[7] = {0, 0x100, VK_UP, 0, 0, 0, 0}, down[7] = {0, 0x100, VK_DOWN, 0, 0, 0, 0};
  EXPECT_EQ(pane->OnGridKey((WPARAM)grid, (LPARAM)up), 0);
  EXPECT_EQ(up[2], VK_PRIOR);
  EXPECT_EQ(pane->OnGridKey((WPARAM)grid, (LPARAM)down), 0);
  EXPECT_EQ(down[2], VK_NEXT);
}

// The grid starts under the strip's line of text: its header does not cover the text.
TEST_F(LargeOrderTest, TheGridStartsUnderTheStripsLineOfText) {
  Open(Stock(0x1101, "600000"));
  CRect at;
  grid->GetWindowRect(&at);
  pane->ScreenToClient(&at);
  CClientDC dc(pane.get());
  CFont* old = dc.SelectObject(GridFont("报表字段文本"));
  const CSize text = dc.GetTextExtent(pane->GetStripText());
  dc.SelectObject(old);
  EXPECT_GE(at.top, text.cy + 1);
  EXPECT_GE(at.top, 16);  // below the class button
  EXPECT_EQ(at.bottom, 400);
}

// At the right panel's width the five columns share the pane: drawn on the grid, each caption and
// cell lies inside the grid, whole where there is room for it, in the right panel's grid font. The
// widths are the grid's own: the catalogue widths, which the quote reports use too, stay.
TEST_F(LargeOrderTest, AllFiveColumnsShareTheNarrowPaneAndTheCatalogueWidthsStay) {
  constexpr int kIds[] = {11000, 10047, 10049, 10052, 11006};
  std::vector<int> catalogue;  // as the first grid finds it
  LOGFONT panelFont{};
  ASSERT_NE(GridFont("右边小图表格字体"), nullptr);
  GridFont("右边小图表格字体")->GetLogFont(&panelFont);
  const struct {
    int width;
    bool whole;  // every text fits its column; else each column keeps a share of the width
  } cases[] = {{300, true}, {230, true}, {150, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CStockInfo* a = Stock(0x1101, "600000");
    Open(a, c.width);
    if (catalogue.empty())
      for (int id : kIds) catalogue.push_back(GetColumnDefinition(id) ? GetColumnDefinition(id)->m_width : -1);
    Packet answer = MassAnswer({{5, a, a->m_nPrevClose + 20, 400, 3}, {236, Stock(0x1101, "600001"), 123456, 799, 1234}});
    Deliver(grid, answer);
    ASSERT_EQ(DataRows(), 2);
    CRect client;
    grid->GetClientRect(&client);
    platform::RecordingDC picture(client.Width(), client.Height());
    platform::DrawRecorder recorder;
    grid->OnDraw(CDC::FromHandle(picture.Handle()));
    const std::vector<platform::DrawCall> texts = recorder.Calls(platform::DrawKind::Text);
    int total = 0;
    for (size_t col = 0; col < std::size(kIds); ++col) {
      SCOPED_TRACE(kIds[col]);
      const int column = grid->FindColumnById(kIds[col]);
      ASSERT_EQ(column, (int)col);
      EXPECT_GT(grid->GetColumnWidth(column), 0);
      total += grid->GetColumnWidth(column);
      for (int row = 0; row < grid->GetRowCount(); ++row) {
        if (grid->GetItemText(row, column).IsEmpty()) continue;
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, column, cell));
        EXPECT_LE(cell.right, client.Width()) << row;
        if (!c.whole) continue;
        // The cell's text is drawn in it (a price in two parts), whole when the column has room.
        int drawn = 0, inPanelFont = 0;
        for (const platform::DrawCall& call : texts) {
          const int middle = (call.rect.top + call.rect.bottom) / 2;
          if (middle < cell.top || middle >= cell.bottom || call.rect.left < cell.left || call.rect.left >= cell.right)
            continue;
          ++drawn;
          EXPECT_LE(call.rect.right, cell.right) << row << " " << call.text << " is cut";
          inPanelFont += std::abs(call.fontHeight) == std::abs(panelFont.lfHeight);
        }
        EXPECT_GT(drawn, 0) << "row " << row << " shows nothing";
        EXPECT_GT(inPanelFont, 0) << "row " << row << " is not in the right panel's font";
      }
    }
    EXPECT_LE(total, client.Width());
    pane.reset();
  }
  for (size_t i = 0; i < std::size(kIds); ++i)
    EXPECT_EQ(GetColumnDefinition(kIds[i]) ? GetColumnDefinition(kIds[i])->m_width : -1, catalogue[i]) << kIds[i];
}

}  // namespace
