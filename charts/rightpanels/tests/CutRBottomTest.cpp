/*
 * Drives a CCutRBottom pane through its panel kinds and checks how its tables are stacked, which
 * packets it asks with, what the cells hold after answers and pushes, and which name it gives for
 * a point. A test builds the pane on a stock and the host, places it with MoveTo and picks a kind
 * with SetPanelType; the tables are read after that. MakeRequests then returns one main buffer and
 * fills a list of further packets. Two tests pass these to the local store and feed the answers
 * back through OnCommData, while the request tests compare types, lengths and fields in the raw
 * bytes.
 */
#include "charts/rightpanels/CutRBottom.h"

#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"

#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "charts/trend/CutStockTrend.h"
#include "market/StockFind.h"

namespace {

// GoogleTest builds a new fixture for each test, so a mode set on host in one test does not carry
// over to the next.
class CutRBottomTest : public PanelFixture {
 protected:
  // 226 wide and 700 high. The left edge is 1000 rather than 0, so a table placed relative to the
  // pane instead of in the host's coordinates fails the edge checks.
  static constexpr RECT kArea{1000, 0, 1226, 700};
  // Owns what MakeRequests hands out: the main buffer and each packet in the list are freed here
  // with delete[]. An object must not be copied, as both copies would free the same buffers.
  // packets and lengths run in parallel, so lengths[i] belongs to packets[i].
  struct Requests {
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    BYTE* main = nullptr;
    SHORT length = 0;
    ~Requests() {
      delete[] main;
      for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
    }
    // A packet starts with its type in two bytes. They are copied out because a BYTE pointer
    // carries no promise of WORD alignment.
    WORD TypeOf(const BYTE* p) const {
      WORD type;
      memcpy(&type, p, 2);
      return type;
    }
  };
  // Returns a copy, so a rectangle taken before a click or a change of kind still holds the old
  // place and can be compared with the new one.
  static RECT AreaOf(CQvBase* object) {
    RECT r;
    object->GetAreaRect(&r);
    return r;
  }
  CQvViewObj host;
};

// The expected stack is title, quote, details, each starting exactly where the one above ends. The
// details stop at least 3 pixels above the pane's bottom, and right edges may fall up to 2 pixels
// short of the pane's.
TEST_F(CutRBottomTest, TheTicksKindStacksTitleQuoteAndDetails) {
  CCutRBottom pane(&kArea, Stock(), &host);
  pane.MoveTo(&kArea, nullptr);
  EXPECT_EQ(pane.RecalcLayout(&kArea, &host, 0), 0);  // no kind yet: nothing laid out
  pane.SetPanelType(PANEL_TICKS);
  ASSERT_NE(pane.GetTitleTable(), nullptr);
  ASSERT_NE(pane.GetQuoteTable(), nullptr);
  ASSERT_NE(pane.GetDetailTable(), nullptr);
  const RECT title = AreaOf(pane.GetTitleTable());
  const RECT quote = AreaOf(pane.GetQuoteTable());
  const RECT detail = AreaOf(pane.GetDetailTable());
  EXPECT_EQ(title.top, kArea.top);
  EXPECT_EQ(quote.top, title.bottom);
  EXPECT_EQ(detail.top, quote.bottom);
  EXPECT_LE(detail.bottom, kArea.bottom - 3);
  // Every table spans the pane's width.
  for (const RECT& r : {title, quote, detail}) {
    EXPECT_EQ(r.left, kArea.left);
    EXPECT_GE(r.right, kArea.right - 2);
    EXPECT_LE(r.right, kArea.right);
  }
  EXPECT_TRUE(pane.GetQuoteTable()->IsShown());
  EXPECT_TRUE(pane.GetDetailTable()->IsShown());
  // A double click on the details gives them the quote table's place, a second one gives it back.
  pane.OnLButtonDblClk(0, detail.left + 5, detail.top + 5, nullptr);
  EXPECT_FALSE(pane.GetQuoteTable()->IsShown());
  // One pixel lower than the quote table stood, which began at title.bottom itself.
  EXPECT_EQ(AreaOf(pane.GetDetailTable()).top, title.bottom + 1);
  // Read again because the first double click moved the table; the second click is aimed at its
  // new place.
  const RECT expanded = AreaOf(pane.GetDetailTable());
  pane.OnLButtonDblClk(0, expanded.left + 5, expanded.top + 5, nullptr);
  EXPECT_TRUE(pane.GetQuoteTable()->IsShown());
  EXPECT_EQ(AreaOf(pane.GetDetailTable()).top, quote.bottom);
  // The same kind again changes nothing.
  EXPECT_EQ(pane.SetPanelType(PANEL_TICKS), 0);
}

TEST_F(CutRBottomTest, TheQuoteKindAddsTheQuoteRequestBeforeTheTickRequest) {
  CCutRBottom pane(&kArea, Stock(), &host);
  pane.MoveTo(&kArea, nullptr);
  pane.SetPanelType(PANEL_TICKS);
  Requests r;
  // The pane itself stays on the ticks kind; PANEL_QUOTE_ONLY is given to this call alone. The
  // tick request is still the main buffer, and the 28-byte quote request arrives as the single
  // entry of the list.
  r.main = pane.MakeRequests(nullptr, 5, &r.length, PANEL_QUOTE_ONLY, 0, &r.packets, &r.lengths);
  ASSERT_NE(r.main, nullptr);
  ASSERT_EQ(r.length, (SHORT)sizeof(TickDetailRequest));
  TickDetailRequest ticks;
  memcpy(&ticks, r.main, sizeof ticks);
  EXPECT_EQ(ticks.head.wType, 0x0603);
  EXPECT_EQ(ticks.head.bySerial, 5);
  EXPECT_EQ(ticks.nCount, 2);
  // The count follows the layout: two ticks more than a group has rows, so a table of 20 rows
  // would ask for 22.
  EXPECT_EQ(ticks.nTickCount, pane.GetDetailTable()->GetRowsPerGroup() + 2);
  EXPECT_TRUE(IsSameCode(&ticks.code, &Stock()->m_code));
  ASSERT_EQ(r.packets.GetSize(), 1);
  EXPECT_EQ(r.TypeOf(static_cast<BYTE*>(r.packets[0])), 0x0201);
  EXPECT_EQ(r.lengths[0], 28);
}

TEST_F(CutRBottomTest, AHongKongStockAlsoAsksForItsTickPush) {
  // A copy, so that the changed market type does not reach the fixture's own record. It is
  // declared before the pane and therefore outlives it, as the pane is given its address.
  CStockInfo stock = *Stock();
  stock.m_code.wMarketType = 0x2101;
  CCutRBottom pane(&kArea, &stock, &host);
  pane.MoveTo(&kArea, nullptr);
  pane.SetPanelType(PANEL_TICKS);
  ASSERT_NE(pane.GetDetailTable(), nullptr);
  Requests r;
  r.main = pane.MakeRequests(nullptr, 5, &r.length, 0, 0, &r.packets, &r.lengths);
  ASSERT_NE(r.main, nullptr);
  EXPECT_EQ(r.TypeOf(r.main), 0x0603);
  // The Hong Kong quote table's own request first, then the tick push.
  ASSERT_EQ(r.packets.GetSize(), 2);
  EXPECT_EQ(r.TypeOf(static_cast<BYTE*>(r.packets[0])), 0x0201);
  EXPECT_EQ(r.TypeOf(static_cast<BYTE*>(r.packets[1])), 0x0A06);
  EXPECT_EQ(r.lengths[1], 28);
  // On a history page the same stock asks only for the day's ticks.
  host.SetMode(2);
  // A second holder, since r still owns the first call's buffers. Reusing it would overwrite main
  // without freeing it and leave the earlier push packet in the list, where the loop below would
  // find it.
  Requests history;
  history.main = pane.MakeRequests(nullptr, 5, &history.length, 0, 0, &history.packets, &history.lengths);
  ASSERT_NE(history.main, nullptr);
  EXPECT_EQ(history.TypeOf(history.main), 0x0604);
  EXPECT_EQ(history.length, 44);
  for (INT_PTR i = 0; i < history.packets.GetSize(); ++i)
    EXPECT_NE(history.TypeOf(static_cast<BYTE*>(history.packets[i])), 0x0A06);
}

TEST_F(CutRBottomTest, APaneWithoutRowsAsksForEighteenTicks) {
  CCutRBottom pane(&kArea, Stock(), &host);
  // No height at all, so the details have no space for rows.
  const RECT flat{0, 0, 226, 0};
  pane.MoveTo(&flat, nullptr);
  pane.SetPanelType(PANEL_TICKS_ALONE);
  ASSERT_NE(pane.GetDetailTable(), nullptr);
  // Precondition for the fallback: with at most one row, rows plus two would ask for 3 ticks at
  // the most, so the 18 below cannot come from that sum.
  ASSERT_LE(pane.GetDetailTable()->GetRowsPerGroup(), 1);
  Requests r;
  r.main = pane.MakeRequests(nullptr, 5, &r.length, 0, 0, &r.packets, &r.lengths);
  ASSERT_NE(r.main, nullptr);
  TickDetailRequest ticks;
  memcpy(&ticks, r.main, sizeof ticks);
  EXPECT_EQ(ticks.nTickCount, 18);
  // Details alone: no quote table.
  EXPECT_FALSE(pane.GetQuoteTable() && pane.GetQuoteTable()->IsShown());
}

TEST_F(CutRBottomTest, StoreAnswersFillTheTablesOfTheShownStock) {
  CStockInfo* stock = Stock(0x1100, 2);
  CCutRBottom pane(&kArea, stock, &host);
  pane.MoveTo(&kArea, nullptr);
  pane.SetPanelType(PANEL_TICKS);
  Requests r;
  // Cut to its low byte, so a serial of 261 would go out as 5.
  const int serial = (BYTE)NextRequestSerial(1);
  r.main = pane.MakeRequests(nullptr, serial, &r.length, PANEL_QUOTE_ONLY, 0, &r.packets, &r.lengths);
  ASSERT_NE(r.main, nullptr);
  // Borrows the pointers that r owns, so r has to live until the serving loop is done.
  std::vector<std::pair<BYTE*, SHORT>> all{{r.main, r.length}};
  for (INT_PTR i = 0; i < r.packets.GetSize(); ++i) all.emplace_back(static_cast<BYTE*>(r.packets[i]), r.lengths[i]);
  for (auto [packet, length] : all)
    for (auto& bytes : ServeFromLocalStore(packet, length)) {
      Answer answer(bytes);
      pane.OnCommData(&answer, nullptr);
    }
  CDrawRTable* quote = pane.GetQuoteTable();
  EXPECT_NE(quote->GetCellText(0, 11), "");  // 成交
  EXPECT_NE(quote->GetCellText(0, 11), InvalidText());
  EXPECT_GT(pane.GetDetailTable()->GetUsedRows(), 0);
  // A push of the stock moves the last trade.
  Answer push(QuotePush(stock->m_code));
  int price;
  // The price sits at byte 20 + 32 + 12 = 64 of the push. It is raised by 10 and written back, so
  // the text expected below follows from the patched bytes and not from the store's earlier
  // answers.
  memcpy(&price, push.bytes.data() + 20 + 32 + 12, 4);
  price += 10;
  memcpy(push.bytes.data() + 20 + 32 + 12, &price, 4);
  pane.OnCommData(&push, nullptr);
  EXPECT_EQ(quote->GetCellText(0, 11),
            paneltext::Long(price, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                            GetDisplayDecimals(&stock->m_code)));
}

TEST_F(CutRBottomTest, AnIndexShowsItsQuoteTableAndRelatedIndices) {
  CStockInfo* index = Index();
  CCutRBottom pane(&kArea, index, &host);
  pane.MoveTo(&kArea, nullptr);
  pane.SetPanelType(PANEL_TICKS);
  ASSERT_NE(pane.GetQuoteTable(), nullptr);
  // Compared through the MFC runtime class name, so renaming the class breaks this check even if
  // the behaviour stays the same.
  EXPECT_STREQ(pane.GetQuoteTable()->GetRuntimeClass()->m_lpszClassName, "CDrawRIndexInfo");
  ASSERT_NE(pane.GetDetailTable(), nullptr);
  EXPECT_EQ(pane.GetDetailTable()->GetLayoutKind(), TICKS_RELATED);
  Requests r;
  r.main = pane.MakeRequests(nullptr, 5, &r.length, 0, 0, &r.packets, &r.lengths);
  ASSERT_NE(r.main, nullptr);
  // For an index the main buffer is the 0x0201 request, where a stock on the ticks kind has
  // 0x0603.
  EXPECT_EQ(r.TypeOf(r.main), 0x0201);
}

}  // namespace

namespace {

// 40003 and 40004: the stock's own small trend and its market's reference index, each below the
// quote table, asking and answered through the pane, only one of them on screen at a time.
// The name under a point: the quote table's over its area, unless the kind is the cost pane or the
// kind's figure has taken the quote table's place; below it the kind's own object.
TEST_F(CutRBottomTest, TheTitleAtAPointNamesTheQuoteTableOrTheKindsObject) {
  CCutRBottom pane(&kArea, Stock(0x1100, 2), &host);
  pane.MoveTo(&kArea, nullptr);
  struct Case {
    int kind;
    const char* overQuote;
    const char* below;
  } const cases[] = {
      {PANEL_TICKS, "[个股-右小图基本信息]", "[个股-右小图明]"},
      {PANEL_LADDER, "[个股-右小图基本信息]", "[个股-右小图价]"},
      {PANEL_TREND, "[个股-右小图基本信息]", "[商品-右小图势]"},
      {PANEL_INDEX, "[个股-右小图基本信息]", "[个股-右小图指]"},
      {PANEL_COST, "[个股-右小图成]", "[个股-右小图成]"},
      {PANEL_QUOTE_ONLY, "[个股-右小图基本信息]", "底部"},
  };
  // The pane's own name is what is expected below the quote table for PANEL_QUOTE_ONLY, the one
  // case with no kind name there.
  pane.SetDisplayName("底部");
  // One pane goes through the kinds in turn, so each case also checks that nothing of the kind
  // before it still answers for the point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(pane.CanShowKind(c.kind));
    pane.SetPanelType(c.kind);
    ASSERT_NE(pane.GetQuoteTable(), nullptr);
    // Taken after the switch, because the points to ask about depend on the layout of the current
    // kind.
    const RECT quote = AreaOf(pane.GetQuoteTable());
    CString title;
    pane.GetTitleAt(title, quote.left + 3, quote.top + 3);
    EXPECT_STREQ((LPCSTR)title, c.overQuote);
    pane.GetTitleAt(title, quote.left + 3, quote.bottom + 3);
    EXPECT_STREQ((LPCSTR)title, c.below);
  }
  // The details double clicked take the quote table's place: its area names them.
  pane.SetPanelType(PANEL_TICKS);
  // Saved before the double click: the same point is asked about afterwards, when the details
  // cover it.
  const RECT quote = AreaOf(pane.GetQuoteTable());
  const RECT detail = AreaOf(pane.GetDetailTable());
  pane.OnLButtonDblClk(0, detail.left + 5, detail.top + 5, nullptr);
  CString title;
  pane.GetTitleAt(title, quote.left + 3, quote.top + 3);
  EXPECT_STREQ((LPCSTR)title, "[个股-右小图明]");
}

TEST_F(CutRBottomTest, TheSmallTrendsShowTheStockAndItsMarketsIndexFromTheStore) {
  CStockInfo* stock = Stock(0x1100, 2);
  CCutRBottom pane(&kArea, stock, &host);
  pane.MoveTo(&kArea, nullptr);
  // One round of asking and answering for whatever kind is current. The main buffer may be null
  // here, so it is added only when present, and the packets are freed when the call ends.
  auto feed = [&]() {
    Requests r;
    const int serial = (BYTE)NextRequestSerial(1);
    r.main = pane.MakeRequests(nullptr, serial, &r.length, PANEL_QUOTE_ONLY, 0, &r.packets, &r.lengths);
    std::vector<std::pair<BYTE*, SHORT>> all;
    if (r.main) all.emplace_back(r.main, r.length);
    for (INT_PTR i = 0; i < r.packets.GetSize(); ++i) all.emplace_back(static_cast<BYTE*>(r.packets[i]), r.lengths[i]);
    for (auto [packet, length] : all)
      for (auto& bytes : ServeFromLocalStore(packet, length)) {
        Answer answer(bytes);
        pane.OnCommData(&answer, nullptr);
      }
  };
  // Counts the figures by their own shown flags, which catches a page that is hidden while its
  // figures are still marked as shown.
  auto figuresShown = [](CCutStockTrend* page) {
    int shown = 0;
    for (int i = 0; i < page->GetFigureCount(); ++i) shown += page->GetFigure(i)->IsShown() ? 1 : 0;
    return shown;
  };
  struct Case {
    int kind;
    CStockInfo* expected;
  } const cases[] = {{PANEL_TREND, stock}, {PANEL_INDEX, GetReferenceIndexStock(17)}};
  // Checked before the loop, which reads the code through this pointer.
  ASSERT_NE(cases[1].expected, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(pane.CanShowKind(c.kind));
    pane.SetPanelType(c.kind);
    CCutStockTrend* page = c.kind == PANEL_TREND ? pane.GetCommodityTrend() : pane.GetIndexTrend();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &c.expected->m_code));
    EXPECT_EQ(AreaOf(page).top, AreaOf(pane.GetQuoteTable()).bottom);
    EXPECT_TRUE(page->IsShown());
    EXPECT_GT(figuresShown(page), 0);
    feed();
    // Has to stop the test when empty, since the last minute is read at index GetCount() - 1,
    // which would be -1.
    ASSERT_GT(page->GetCount(), 0) << "no minutes answered";
    // The last minute is the stock's latest price the store holds (its quote table's 成交 for a
    // share, the index's own quote for the index).
    const int last = page->Series().Points()[page->GetCount() - 1].Value;
    EXPECT_GT(last, 0);
    if (c.kind == PANEL_TREND) {
      // Ties two separate answers together: the trend's last minute, formatted against the
      // previous close, must give the same text as the quote table's cell.
      EXPECT_EQ(pane.GetQuoteTable()->GetCellText(0, 11),
                paneltext::Long(last, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                                GetDisplayDecimals(&stock->m_code)));
    }
  }
  // Only the kind shown paints: the other page and its figures are hidden.
  EXPECT_FALSE(pane.GetCommodityTrend()->IsShown());
  EXPECT_EQ(figuresShown(pane.GetCommodityTrend()), 0);
  // Another stock: the trend follows it.
  CStockInfo* other = Stock(0x1100, 3);
  // The loop ended on PANEL_INDEX, so the trend is brought back before the stock changes. No
  // answers are fed afterwards; the check is on which stock the page holds, and that the change
  // does not bring the index figures back.
  pane.SetPanelType(PANEL_TREND);
  pane.OnStockChange(other);
  EXPECT_TRUE(IsSameCode(&pane.GetCommodityTrend()->GetStock()->m_code, &other->m_code));
  EXPECT_EQ(figuresShown(pane.GetIndexTrend()), 0);
}

}  // namespace
