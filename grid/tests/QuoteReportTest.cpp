// The quote report on a small sample tree: its stocks and pages, the quote request of the rows on
// screen and the answer filling them, ranking by a header click, the code filter and the caption
// sections of "TableColMap.cfg".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "chartbase/AnswerRoutes.h"
#include "grid/ctrl/GridLook.h"
#include "grid/reports/GridTableReport.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/tests/GridTestSupport.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeCopy.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "market/MarketTable.h"
#include "market/CurrentFinance.h"
#include "market/MarketFiles.h"
#include "market/MarketType.h"
#include "market/NegativeIndex.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "testing/TempFolder.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

struct Sent {
  std::vector<std::vector<BYTE>> packets;
};
Sent* g_sent = nullptr;

void Capture(CWnd*, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
    const auto* p = static_cast<const BYTE*>(packets->GetAt(i));
    if (g_sent) g_sent->packets.emplace_back(p, p + lengths->GetAt(i));
  }
}

struct QuoteReportTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;
  CGridTableReport* report = nullptr;
  Sent sent;

  void SetUp() override {
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = 40;
    spec.firstDate = 20240901;
    ASSERT_TRUE(sample_testing::MakeSampleDataOnce(folder.LinuxPath(), spec));
    InitLocalDataRoots();
    g_sent = &sent;
    CQvGridTable::SetRequestSender(Capture);
  }
  void TearDown() override {
    CQvGridTable::SetRequestSender(nullptr);
    g_sent = nullptr;
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    platform::desktop::Pump();
    ResetLocalDataRoots();  // they name this test's folder, which goes with it
  }
  void Open(WORD market, int height = 27 + 20 * 10, int width = 900, CGridTableReport* made = nullptr) {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr));
    report = made ? made : new CGridTableReport;
    ASSERT_TRUE(report->CreateTable(&parent, CRect(0, 0, width, height), 100));
    ReportScope scope;
    scope.first = REPORT_SCOPE_MARKET;
    scope.kind = 0x100;
    scope.code.wMarketType = market;
    ASSERT_EQ(report->SetScope(scope, 0), 1);
  }
  CString Cell(int row, int id) { return report->GetItemText(row, report->FindColumnById(id)); }
  // The list order, unsorted, from its first page: the quote request of the rows on screen.
  std::vector<BYTE> UnsortedRequest() {
    report->ClearSortColumn(FALSE);
    report->CQvGridTable::ClearNonFixedCells();
    report->GoToRowPage(-1, TRUE);
    sent.packets.clear();
    report->OnScrolled(0, 0);
    EXPECT_FALSE(sent.packets.empty());
    return sent.packets.empty() ? std::vector<BYTE>() : sent.packets.back();
  }
  // The one request a sort by the column of the id sends.
  std::vector<BYTE> SortRequest(int id) {
    const int col = report->FindColumnById(id);
    EXPECT_GE(col, 0) << id;
    report->SetSortColumn(col);
    sent.packets.clear();
    report->RequestOwnData(col, -1, 1);
    EXPECT_EQ(sent.packets.size(), 1u) << id;
    return sent.packets.empty() ? std::vector<BYTE>() : sent.packets[0];
  }
  // A push of the first record the local store answers for the rows on screen, as it came; its
  // stock's code into `code` (empty: no answer).
  std::vector<BYTE> FirstRowPush(CodeInfo& code) {
    report->ClearSortColumn(FALSE);
    report->CQvGridTable::ClearNonFixedCells();
    report->GoToRowPage(-1, TRUE);
    sent.packets.clear();
    report->OnScrolled(0, 0);
    if (sent.packets.size() != 1u) return {};
    auto answers = ServeFromLocalStore(sent.packets[0].data(), (int)sent.packets[0].size());
    if (answers.empty()) return {};
    const std::vector<BYTE>& quotes = answers.front();
    memcpy(&code, quotes.data() + 20, 8);
    const int length = 32 + QuotePartSize(code.wMarketType);
    std::vector<BYTE> push(20 + length, 0);
    const WORD type = PACKET_QUOTE_PUSH;
    const int count = 1;
    memcpy(push.data(), &type, 2);
    memcpy(push.data() + 16, &count, 4);
    memcpy(push.data() + 20, quotes.data() + 20, length);
    return push;
  }
  void Push(const std::vector<BYTE>& push) {
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)push.size();
    notice.pData = const_cast<BYTE*>(push.data());
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  void Answer(const std::vector<BYTE>& request) {
    for (auto& answer : ServeFromLocalStore(request.data(), (int)request.size())) {
      CommNotice notice{};
      notice.nStage = 4;
      notice.nTotal = (int)answer.size();
      notice.pData = answer.data();
      report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
    }
  }
};

TEST_F(QuoteReportTest, AMarketReportListsItsStocksInPagesRankedByPercent) {
  Open(0x1101);
  EXPECT_EQ(report->GetRowStocks().GetSize(), 1 + 40);
  EXPECT_GE(report->GetPageCount(), 4);
  EXPECT_EQ(report->GetRankColumnId(), COLID_PERCENT);
  EXPECT_EQ(report->GetSortAscending(), FALSE);
  EXPECT_EQ(report->GetItemText(0, report->FindColumnById(10049)), "现价");
  EXPECT_EQ(report->GetTitleText(), "上海Ａ股报价表");
  EXPECT_EQ(report->GetFixedColumnCount(), 3);
}

TEST_F(QuoteReportTest, TheAllASharesCategoryListsTheASharesOfBothMarkets) {
  // "A股" of both markets (0x1141): Shanghai's, Shenzhen's and the growth board's stocks, counted
  // here from the market tables (the report may rank them, so the kinds are compared as a set).
  std::vector<WORD> order;
  for (WORD market : {WORD(0x1100), WORD(0x1200)}) {
    CStockList* list = GetMarketList(market);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) order.push_back(list->GetStock(i)->m_code.wMarketType);
  }
  std::vector<WORD> wanted;
  for (WORD kind : {WORD(0x1101), WORD(0x1201), WORD(0x1206)})
    for (WORD type : order)
      if (type == kind) wanted.push_back(type);
  ASSERT_GE(wanted.size(), 80u);
  Open(0x1141);
  const CPtrArray& rows = report->GetRowStocks();
  ASSERT_EQ(rows.GetSize(), 1 + (INT_PTR)wanted.size());
  std::vector<WORD> listed;
  for (INT_PTR i = 1; i < rows.GetSize(); ++i) listed.push_back(static_cast<CStockInfo*>(rows[i])->m_code.wMarketType);
  std::sort(listed.begin(), listed.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(listed, wanted);
}

TEST_F(QuoteReportTest, UnsortedRowsAskForTheirQuotesAndTheAnswerFillsThem) {
  Open(0x1101);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();  // no ranking: the list order
  report->GoToRowPage(-1, TRUE);
  sent.packets.clear();
  report->OnScrolled(0, 0);
  ASSERT_EQ(sent.packets.size(), 1u);
  const std::vector<BYTE>& request = sent.packets[0];
  WORD type;
  SHORT count;
  memcpy(&type, request.data(), 2);
  memcpy(&count, request.data() + 16, 2);
  EXPECT_EQ(type, 0x0201);
  const int n = report->GetVisibleRowCount();
  EXPECT_GE(n, 8);
  EXPECT_EQ(count, 1 + n);  // the header slot and the rows on screen
  EXPECT_EQ((int)request.size(), 8 * n + 36);
  CodeInfo first;
  memcpy(&first, request.data() + 28, 8);
  EXPECT_EQ(0, memcmp(first.szCode, "600000", 6));
  EXPECT_EQ(Cell(1, 10058), "600000");
  EXPECT_EQ(Cell(1, 10049), "");
  Answer(request);
  EXPECT_NE(Cell(1, 10049), "");
  EXPECT_NE(Cell(n, 10049), "");
  // The sample's stocks carry their five-day average volume, so the volume ratio shows.
  const double ratio = atof(Cell(1, 10060));
  EXPECT_GT(ratio, 0.1) << Cell(1, 10060).GetString();
  EXPECT_LT(ratio, 10.0);
  const char sign = Cell(1, 10049)[0];
  EXPECT_TRUE(sign == '+' || sign == '-' || sign == ' ');
}

// A quote answer cut short (a frame ends inside a record) fills the rows of its whole records and
// leaves the rest as they were, wherever the cut falls.
TEST_F(QuoteReportTest, AQuoteAnswerCutShortFillsTheRowsOfItsWholeRecordsAlone) {
  Open(0x1101);
  const std::vector<BYTE> request = UnsortedRequest();
  const auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_FALSE(answers.empty());
  const std::vector<BYTE>& whole = answers[0];
  SHORT count;
  memcpy(&count, whole.data() + 16, 2);
  ASSERT_GE(count, 4);
  // Where each record ends: a Shanghai record's market part is 80 bytes for an index, else 112;
  // the store's answer is padded with zeros after its last record.
  std::vector<size_t> ends;
  for (size_t at = 20; ends.size() < (size_t)count && at + 32 <= whole.size();) {
    WORD type;
    memcpy(&type, whole.data() + at, 2);
    if (type == 0) break;
    ASSERT_EQ(type & 0xFF00, 0x1100);
    at += 32 + ((type & 0xF) == 0 || (type & 0xF) == 0xE ? 80 : 112);
    ends.push_back(at);
  }
  ASSERT_GE(ends.size(), 4u);
  const int codeCol = report->FindColumnById(COLID_CODE);
  for (size_t cut : {ends[0] - 40, ends[1], ends[1] + 31, ends[3] - 1, whole.size()}) {
    report->CQvGridTable::ClearNonFixedCells();
    report->GoToRowPage(-1, TRUE);
    std::vector<BYTE> packet(whole.begin(), whole.begin() + (ptrdiff_t)cut);
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)packet.size();
    notice.pData = packet.data();
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
    // Record k names its stock in its first bytes: its row shows a price exactly when it arrived whole.
    for (int k = 0; k < (int)ends.size(); ++k) {
      const size_t start = k == 0 ? 20 : ends[(size_t)k - 1];
      const std::string code(reinterpret_cast<const char*>(whole.data()) + start + 2, 6);
      int row = -1;
      for (int r = 1; r < report->GetRowCount() && row < 0; ++r)
        if (report->GetItemText(r, codeCol) == code.c_str()) row = r;
      ASSERT_GE(row, 1) << code;
      EXPECT_EQ(!Cell(row, COLID_LAST).IsEmpty(), ends[(size_t)k] <= cut) << "cut " << cut << " record " << k;
    }
  }
}

// A ranked page's answer names its own stocks: one asked for before the report turned to another
// market must not put the old market's stocks in the new one's rows; the next request's answer is
// taken.
TEST_F(QuoteReportTest, AnAnswerAskedForTheOldScopeIsDroppedAfterTheScopeChanges) {
  Open(0x1101);
  const std::vector<BYTE> shanghai = SortRequest(10049);
  ReportScope shenzhen = report->GetScope();
  shenzhen.code.wMarketType = 0x1201;
  ASSERT_EQ(report->SetScope(shenzhen, 0), 1);
  auto rowsInShenzhen = [&] {
    const CPtrArray& rows = report->GetRowStocks();
    for (INT_PTR row = 1; row < rows.GetSize(); ++row) {
      const auto* stock = static_cast<const CStockInfo*>(rows[row]);
      if (stock == nullptr || (stock->m_code.wMarketType & 0xFF00) != 0x1200) return false;
    }
    return rows.GetSize() > 1;
  };
  ASSERT_TRUE(rowsInShenzhen());
  Answer(shanghai);
  EXPECT_TRUE(rowsInShenzhen());
  EXPECT_EQ(Cell(1, 10049), "");

  Answer(SortRequest(10049));
  EXPECT_TRUE(rowsInShenzhen());
  EXPECT_NE(Cell(1, 10049), "");
}

// Requests carry the report's requester id, not its window: the answer that echoes it is routed to
// the report, and once the window is gone the id names nobody.
TEST_F(QuoteReportTest, TheRequesterFieldNamesTheReportAndRoutesItsAnswerUntilItsWindowGoes) {
  Open(0x1101);
  const std::vector<BYTE> quotes = UnsortedRequest();
  const std::vector<BYTE> sorted = SortRequest(10049);
  ASSERT_GE(quotes.size(), 20u);
  ASSERT_GE(sorted.size(), 20u);
  auto requesterOf = [](const std::vector<BYTE>& packet) {
    DWORD requester;
    memcpy(&requester, packet.data() + 4, 4);
    return requester;
  };
  const DWORD id = requesterOf(quotes);
  EXPECT_EQ(FindRequester(id), static_cast<void*>(static_cast<CQvGridTable*>(report)));
  EXPECT_EQ(requesterOf(sorted), id);

  // The local store's answer echoes the id; the frame's routing hands it to the report.
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  auto answers = ServeFromLocalStore(quotes.data(), (int)quotes.size());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(requesterOf(answers[0]), id);
  answers[0][2] = report->m_nLastSerial;
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answers[0].size();
  notice.pData = answers[0].data();
  ASSERT_EQ(Cell(1, 10049), "");
  {
    CRoutedAnswer routed(&notice, parent.m_hWnd);
    EXPECT_EQ(routed.Served(), 1);
  }
  EXPECT_NE(Cell(1, 10049), "");

  // The window goes (and the report with it): the same answer reaches nobody, and a new report,
  // wherever it is allocated, gets a new id.
  report->DestroyWindow();
  EXPECT_EQ(FindRequester(id), nullptr);
  {
    CRoutedAnswer routed(&notice, parent.m_hWnd);
    EXPECT_EQ(routed.Served(), 0);
  }
  report = new CGridTableReport;
  ASSERT_TRUE(report->CreateTable(&parent, CRect(0, 0, 900, 227), 100));
  EXPECT_NE(report->RequesterId(), id);
  EXPECT_EQ(FindRequester(report->RequesterId()), static_cast<void*>(static_cast<CQvGridTable*>(report)));
}

TEST_F(QuoteReportTest, AnsweredColumnsSpreadOverTheWindowWidth) {
  const int height = 27 + 20 * 10;
  Open(0x1101, height, 1400);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  // The same quotes answered at two widths: the second answer spreads the columns again.
  for (int width : {1400, 1920}) {
    parent.MoveWindow(0, 0, width, height, FALSE);
    report->MoveWindow(0, 0, width, height, FALSE);
    sent.packets.clear();
    report->OnScrolled(0, 0);
    ASSERT_EQ(sent.packets.size(), 1u);
    Answer(sent.packets[0]);
    CClientDC dc(report);
    CFont* old = dc.SelectObject(report->GetGridFont(2));
    const int w = dc.GetTextExtent("0", 1).cx;
    dc.SelectObject(old);
    const int used = report->GetVirtualWidth();
    CRect client;
    report->GetClientRect(&client);
    // Every column keeps room for its longest text; together they fill the width but for a few characters.
    EXPECT_LE(used, client.Width()) << width;
    EXPECT_GE(used, client.Width() - 3 * w) << width;
    for (int c = 0; c < report->GetColumnCount(); ++c) {
      const int id = report->GetColumnRecord(c)->GetId();
      if (id == 10075 || id == 10076) continue;  // mark and button columns keep their fixed widths
      int longest = 0;
      for (int r = 0; r < report->GetRowCount(); ++r) longest = std::max(longest, report->GetItemText(r, c).GetLength());
      EXPECT_GE(report->GetColumnWidth(c), longest * w) << c;
    }
    EXPECT_EQ(GetColumnDefinition(10058)->m_width, 9);
    // The horizontal range is the columns' width, not twice it.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    if (::GetScrollInfo(report->m_hWnd, SB_HORZ, &info)) {
      EXPECT_EQ(info.nMax, std::max(used - report->GetFixedColumnWidth() - 1, 0)) << width;
    }
  }
}

TEST_F(QuoteReportTest, AFewColumnsAreWidenedToTwiceTheirTextsAtMost) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/TableColGroup.cfg", "[两列]\r\n0=10058\r\n1=10047\r\n2=10067\r\n");
  Open(0x1101, 27 + 20 * 10, 1920);
  ASSERT_TRUE(report->ApplyColumnSet("两列"));
  Answer(UnsortedRequest());
  const int col = report->FindColumnById(10067);
  ASSERT_GE(col, 0);
  int longest = 0;
  for (int r = 1; r < report->GetRowCount(); ++r) longest = std::max(longest, report->GetItemText(r, col).GetLength());
  longest = std::max(longest, (int)strlen("金额"));
  ASSERT_GT(longest, 0);
  EXPECT_LE((int)GetColumnDefinition(10067)->m_width, 2 * (longest + 1));
}

TEST(ColumnSpreadTest, SpareCharactersGoEvenlyTheRestOneByOneToTheFirst) {
  struct Case {
    int spare, columns, index, share;
  } cases[] = {
      {3, 10, 0, 1}, {3, 10, 2, 1}, {3, 10, 3, 0},  // fewer than the columns: one each to the first
      {25, 10, 0, 3}, {25, 10, 4, 3}, {25, 10, 5, 2}, {25, 10, 9, 2},  // more: an even share, the rest first
      {10, 10, 4, 1}, {0, 10, 0, 0}, {-7, 10, 0, 0}, {5, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SpreadColumnShare(c.spare, c.columns, c.index), c.share) << c.spare << " " << c.columns << " " << c.index;
}

TEST_F(QuoteReportTest, APushedQuoteRewritesItsRowOnScreen) {
  Open(0x1101);
  CodeInfo code;
  std::vector<BYTE> push = FirstRowPush(code);
  ASSERT_FALSE(push.empty());
  const int price = 123450;
  memcpy(push.data() + 20 + 44, &price, 4);
  int row = -1;
  ASSERT_NE(report->FindVisibleStockRow(code, &row), nullptr);
  Push(push);
  EXPECT_NE(Cell(row, 10049).Find("123.45"), -1);
}

// The turnover a push shows follows the stock's finance record as it is read again: a record of
// other shares, then none at all.
TEST_F(QuoteReportTest, APushedTurnoverFollowsTheFinanceRecordsReadAgain) {
  Open(0x1101);
  CodeInfo code;
  const std::vector<BYTE> push = FirstRowPush(code);
  ASSERT_FALSE(push.empty());
  int row = -1;
  ASSERT_NE(report->FindVisibleStockRow(code, &row), nullptr);
  ASSERT_GE(report->FindColumnById(COLID_TURNOVER), 0);
  DWORD volume;
  memcpy(&volume, push.data() + 20 + 48, 4);
  ASSERT_GT(volume, 0u);
  const CString codeText(code.szCode, (int)strnlen(code.szCode, 6));
  // The share field is kept in hundreds of shares; the turnover is in hundredths of a percent.
  for (float hundreds : {50000.0f, 2000.0f, 0.0f}) {
    ClearFinanceMap(FALSE);
    if (hundreds > 0) {
      auto* record = new CurrentFinance{};
      record->f[8] = hundreds;
      ASSERT_TRUE(AddCurrentFinance(codeText, record));
    }
    Push(push);
    const double shares = hundreds * 100.0;
    const double percent = shares == 0 ? 0 : std::trunc(shares > 10000 ? volume / (shares * 0.0001) : volume / shares) / 10000;
    EXPECT_NEAR(atof(Cell(row, COLID_TURNOVER)), percent, 0.011) << hundreds << ": " << (LPCSTR)Cell(row, COLID_TURNOVER);
  }
  ClearFinanceMap(FALSE);
  LoadCurrentFinance();
}

// A report that keeps the change colour each stock row was written with.
struct FlashRecordingReport : CGridTableReport {
  std::vector<COLORREF> fills;
  void FillStockRow(int row, CStockInfo* stock, int unit, int decimals, int base, const StockQuoteRecord& quote,
                    const void* colours, int flags) override {
    if (colours) fills.push_back(static_cast<const GridHighlightStyle*>(colours)->fill);
    CGridTableReport::FillStockRow(row, stock, unit, decimals, base, quote, colours, flags);
  }
};

// The flash colour follows the move from the price the row last took, whatever its cells show.
TEST_F(QuoteReportTest, APushFlashesByItsMoveFromTheRowsLastPrice) {
  auto* recording = new FlashRecordingReport;
  Open(0x1101, 27 + 20 * 10, 900, recording);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  CStockInfo* stock = report->GetRowStock(1);
  ASSERT_NE(stock, nullptr);
  int row = -1;
  ASSERT_NE(report->FindVisibleStockRow(stock->m_code, &row), nullptr);
  const int length = 32 + QuotePartSize(stock->m_code.wMarketType);
  auto push = [&](int price) {
    std::vector<BYTE> packet(20 + length, 0);
    const WORD type = PACKET_QUOTE_PUSH;
    const int count = 1;
    memcpy(packet.data(), &type, 2);
    memcpy(packet.data() + 16, &count, 4);
    memcpy(packet.data() + 20, &stock->m_code, 8);
    memcpy(packet.data() + 20 + 44, &price, 4);
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)packet.size();
    notice.pData = packet.data();
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  };
  const int lastCol = report->FindColumnById(COLID_LAST);
  ASSERT_GE(lastCol, 0);
  push(10500);
  push(10400);
  report->SetItemTextEx(row, lastCol, "+99.99", 0, FALSE);  // a cell text the model does not follow
  push(10400);
  push(10450);
  const std::vector<COLORREF> want{GridColor("上涨"), GridColor("下跌"), RGB(255, 255, 255), GridColor("上涨")};
  EXPECT_EQ(recording->fills, want);
}

// A ranked page whose record is sized for its own market type, while the stock it names is of a
// longer layout, is not read past its bytes; the row keeps what it showed.
TEST_F(QuoteReportTest, ARankedRecordShorterThanItsStocksLayoutIsNotRead) {
  Open(0x1101);
  auto* stock = static_cast<CStockInfo*>(report->GetRowStocks()[1]);
  ASSERT_NE(stock, nullptr);
  CodeInfo code = stock->m_code;
  code.wMarketType = (WORD)((stock->m_code.wMarketType & 0xFFF0) | 0xE);  // an index kind of the same market
  ASSERT_EQ(FindStockByCode(&code, FALSE), stock);
  ASSERT_LT(QuotePartSize(code.wMarketType), QuotePartSize(stock->m_code.wMarketType));
  report->SetSortColumn(report->FindColumnById(COLID_PERCENT));
  const int before = (int)report->GetRowStocks().GetSize();
  std::vector<BYTE> answer(20 + 32 + QuotePartSize(code.wMarketType), 0);
  const WORD type = PACKET_SORTED_PAGE;
  const SHORT count = 1, total = (SHORT)(before - 1);
  const int price = 0x7FFFFFF0;
  memcpy(answer.data(), &type, 2);
  answer[2] = report->m_nLastSerial;
  const DWORD requester = report->RequesterId();
  memcpy(answer.data() + 4, &requester, 4);
  memcpy(answer.data() + 16, &count, 2);
  memcpy(answer.data() + 18, &total, 2);
  memcpy(answer.data() + 20, &code, 8);
  memcpy(answer.data() + 20 + 44, &price, 4);
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = (int)answer.size();
  notice.pData = answer.data();
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  EXPECT_EQ(Cell(1, COLID_LAST).Find("2147483"), -1);
}

TEST_F(QuoteReportTest, StatisticsAnswersFillTheirColumnsOnlyAsFarAsTheyArrived) {
  Open(0x1101);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  for (int id : {10138, 10141, 10128, 10130}) report->AddColumnById(id);
  report->RebuildColumnIndex();
  CStockInfo* first = report->GetRowStock(1);
  CStockInfo* second = report->GetRowStock(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto answer = [&](WORD kind, int count, int entries, int size) {
    std::vector<BYTE> packet(24 + entries * size, 0);
    const WORD type = PACKET_STATISTICS;
    memcpy(packet.data(), &type, 2);
    packet[2] = report->m_nLastSerial;
    const DWORD requester = report->RequesterId();
    memcpy(packet.data() + 4, &requester, 4);
    memcpy(packet.data() + 16, &kind, 2);
    memcpy(packet.data() + 20, &count, 4);
    return packet;
  };
  // Kind 100 claims three entries; one arrived.
  auto hundred = answer(100, 3, 1, 20);
  const int values[3] = {7, 8, 9};
  memcpy(hundred.data() + 24, &first->m_code, 8);
  memcpy(hundred.data() + 32, values, 12);
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = (int)hundred.size();
  notice.pData = hundred.data();
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  EXPECT_EQ(Cell(1, 10138), "7");
  EXPECT_EQ(Cell(1, 10141), "8");
  // Kind 101: a positive value goes to its rising column, a negative one to its falling column.
  auto hundredOne = answer(101, 2, 2, 18);
  const SHORT up = 5, down = -4;
  memcpy(hundredOne.data() + 24, &first->m_code, 8);
  memcpy(hundredOne.data() + 32, &up, 2);
  memcpy(hundredOne.data() + 24 + 18, &second->m_code, 8);
  memcpy(hundredOne.data() + 24 + 18 + 8, &down, 2);
  notice.nTotal = (int)hundredOne.size();
  notice.pData = hundredOne.data();
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  EXPECT_EQ(Cell(1, 10128), "5");
  EXPECT_EQ(Cell(1, 10130), "");
  EXPECT_EQ(Cell(2, 10130), "-4");
  // A 0x0901 answer shorter than its count field is not read past its end.
  std::vector<BYTE> short0901(100, 0);
  const WORD type0901 = PACKET_LARGE_ORDERS;
  memcpy(short0901.data(), &type0901, 2);
  short0901[2] = report->m_nLastSerial;
  const DWORD requester = report->RequesterId();
  memcpy(short0901.data() + 4, &requester, 4);
  notice.nTotal = (int)short0901.size();
  notice.pData = short0901.data();
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
}

TEST_F(QuoteReportTest, RankingStepsFollowTheBinaryMenuRecords) {
  CWinApp app("Merowlind");
  gridtest::UseProfileFile(app, folder.Windows("Merowlind.ini"));
  for (int id : {10057, 10051, 10067}) {
    BYTE record[76] = {};
    memcpy(record, &id, 4);
    CString key;
    key.Format("%d", id);
    WriteProfileBinary("排名菜单项目", key, record, sizeof record, app.m_pszProfileName);
  }
  Open(0x1101);
  ASSERT_EQ(report->GetRankColumnId(), 10057);
  EXPECT_EQ(report->StepRankColumn(TRUE), 10051);
  EXPECT_EQ(report->StepRankColumn(FALSE), 10067);
}

CStockInfo* g_opened = nullptr;
int g_openKey = -1;
int g_openCount = 0;
BOOL RecordOpen(IReportTable*, CStockInfo* stock, const CPtrArray& stocks, int key) {
  g_opened = stock;
  g_openKey = key;
  g_openCount = (int)stocks.GetSize();
  return TRUE;
}

TEST_F(QuoteReportTest, EnterOpensTheFocusStockAndMinusTogglesPaging) {
  Open(0x1101);
  report->ClearSortColumn(FALSE);
  report->CQvGridTable::ClearNonFixedCells();
  report->GoToRowPage(-1, TRUE);
  CQvGridTable::SetOpenStockHandler(RecordOpen);
  report->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  report->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  CQvGridTable::SetOpenStockHandler(nullptr);
  ASSERT_NE(g_opened, nullptr);
  EXPECT_EQ(g_opened, report->GetRowStock(2));
  EXPECT_EQ(g_openKey, VK_RETURN);
  EXPECT_EQ(g_openCount, 40);
  report->SendMessage(WM_KEYDOWN, VK_SUBTRACT, 0);
  EXPECT_EQ(report->GetPagingMode(), 3);
  report->SendMessage(WM_KEYDOWN, VK_SUBTRACT, 0);
  EXPECT_EQ(report->GetPagingMode(), -1);
}

TEST_F(QuoteReportTest, AHeaderClickAsksTheServerForARankedPage) {
  Open(0x1101);
  sent.packets.clear();
  const int col = report->FindColumnById(10051);
  report->OnFixedRowClick(CQvCellId(0, col), -1);
  ASSERT_FALSE(sent.packets.empty());
  const std::vector<BYTE>& request = sent.packets.back();
  WORD type;
  int column;
  memcpy(&type, request.data(), 2);
  memcpy(&column, request.data() + 28, 4);
  EXPECT_EQ(type, 0x0203);
  EXPECT_EQ(column, 10051);
  EXPECT_EQ(request[26], 0);  // ascending on the first click
  report->OnFixedRowClick(CQvCellId(0, col), -1);
  EXPECT_EQ(sent.packets.back()[26], 1);
}

TEST_F(QuoteReportTest, ATurnoverSortCarriesOneFloatPerListEntry) {
  Open(0x1101);
  const std::vector<BYTE> request = SortRequest(10122);
  ASSERT_FALSE(request.empty());
  SHORT units, count;
  memcpy(&units, request.data() + 16, 2);
  memcpy(&count, request.data() + 32, 2);
  EXPECT_EQ(count, 40);
  EXPECT_EQ((int)request.size(), 8 * units + 20);
  ASSERT_GE((int)request.size(), 36 + 4 * 40);
  int present = 0;
  for (int k = 0; k < 40; ++k) {
    float f;
    memcpy(&f, request.data() + 36 + 4 * k, 4);
    present += f != 0.0f;
  }
  EXPECT_GT(present, 0);
}

TEST_F(QuoteReportTest, TheCodeFilterOfAMarketDropsItsPrefixes) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/FilterMenu.cfg", "[DelCode]\r\n1101=60001,60002\r\n");
  Open(0x1101);
  EXPECT_EQ(report->GetRowStocks().GetSize(), 1 + 40 - 20);
}

TEST_F(QuoteReportTest, FitColumnWidthTakesAnIndexOrEveryColumnOfAnId) {
  Open(0x1101);
  const int price = report->FindColumnById(10049);
  ASSERT_GE(price, 0);
  const int want = report->GetCharExtent(1, price, 6, nullptr).cx + 3;
  struct Case {
    int columnOrId, chars, extra;
    BOOL byIndex;
    int result, widthOfPrice;
  } cases[] = {
      {price, 6, 3, TRUE, 1, want},
      {report->GetColumnCount(), 6, 3, TRUE, 0, -1},
      {10049, 6, 3, FALSE, 1, want},
      {12345, 6, 3, FALSE, -2, -1},
  };
  for (const auto& c : cases) {
    report->SetColumnWidth(price, 17);
    EXPECT_EQ(report->FitColumnWidth(c.columnOrId, c.chars, c.extra, c.byIndex), c.result) << c.columnOrId;
    EXPECT_EQ(report->GetColumnWidth(price), c.widthOfPrice < 0 ? 17 : c.widthOfPrice) << c.columnOrId;
  }
}

TEST_F(QuoteReportTest, HeaderCommandsSetGridLinesAndTheColumnsAlignment) {
  Open(0x1101);
  struct Lines {
    UINT id;
    DWORD bits;
  } lines[] = {{27435, 0x2}, {27436, 0x4}, {27437, 0x8}, {27438, 0x4001}};
  for (const auto& c : lines) {
    report->AddStyleFlags(0x400F, FALSE);
    EXPECT_TRUE(report->OnHeaderCommand(c.id));
    EXPECT_EQ(report->GetStyleWord() & 0x400F, c.bits) << c.id;
  }
  const int col = report->FindColumnById(10049);
  report->m_nContextColumn = (short)col;
  CQvColumnDef* def = GetColumnDefinition(10049);
  ASSERT_NE(def, nullptr);
  const int saved = def->m_cellFormat;
  struct Align {
    UINT id;
    int bits;
  } aligns[] = {{27440, DT_RIGHT}, {27441, DT_CENTER}, {27439, DT_LEFT}};
  for (const auto& c : aligns) {
    EXPECT_TRUE(report->OnHeaderCommand(c.id));
    EXPECT_EQ(def->m_cellFormat & 3, c.bits) << c.id;
    EXPECT_EQ(def->m_cellFormat & ~3, saved & ~3) << c.id;
  }
  def->m_cellFormat = saved;
  EXPECT_FALSE(report->OnHeaderCommand(27442));  // the column-group dialog is the settings' own
}

TEST_F(QuoteReportTest, TheHeaderMenuListsTheColumnSetsAndAppliesTheOneChosen) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/TableColGroup.cfg", "[五列]\r\n0=10058\r\n1=10047\r\n2=10049\r\n3=10050\r\n4=10051\r\n");
  Open(0x1101);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(report->FillColumnSetMenu(&menu), 1);
  CString text;
  menu.GetMenuString(27448, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "五列:代码,名称,现价...");
  // A second set's item with one set defined does nothing.
  const int columns = report->GetColumnCount();
  EXPECT_TRUE(report->OnHeaderCommand(27449));
  EXPECT_EQ(report->GetColumnCount(), columns);
  folder.Write("Setting/TableColGroup.cfg",
               "[五列]\r\n0=10058\r\n1=10047\r\n2=10049\r\n3=10050\r\n4=10051\r\n[两列]\r\n0=10058\r\n1=10067\r\n");
  EXPECT_TRUE(report->OnHeaderCommand(27449));
  EXPECT_EQ(report->GetCurrentColumnSetName(), "两列");
  EXPECT_GE(report->FindColumnById(10067), 0);
  EXPECT_LT(report->FindColumnById(10049), 0);
  CMenu again;
  ASSERT_TRUE(again.CreatePopupMenu());
  EXPECT_EQ(report->FillColumnSetMenu(&again), 2);
  EXPECT_TRUE(again.GetMenuState(27449, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(again.GetMenuState(27448, MF_BYCOMMAND) & MF_CHECKED);

  // The header menu as shown: "设置显示字段" is grayed (its dialog is missing), the sets are not.
  CMenu header;
  ASSERT_TRUE(report->BuildHeaderMenu(header));
  CString first;
  header.GetMenuString(0, first, MF_BYPOSITION);
  EXPECT_EQ(first, "设置显示字段");
  EXPECT_TRUE(header.GetMenuState(27442, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(header.GetMenuState(27448, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(header.GetMenuState(27449, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(report->IsHeaderCommandOffered(27442));
  EXPECT_FALSE(report->IsHeaderCommandOffered(27443));
  EXPECT_TRUE(report->IsHeaderCommandOffered(27433));
}

TEST_F(QuoteReportTest, MovedSectorRowsRewriteTheSectorFileInTheirNewOrder) {
  Open(0x1101);
  CPtrArray stocks;
  for (int i = 1; i <= 3; ++i) stocks.Add(report->GetRowStocks()[i]);
  ReportScope scope;
  scope.kind = 0x200;
  scope.name = "测试板块";
  report->m_scope = scope;
  report->ClearRowList();
  report->GetRowStocks().Add(nullptr);
  report->GetRowStocks().Append(stocks);
  const CString path = GetBlockFilePath("测试板块");
  ::DeleteFile(path);
  EXPECT_FALSE(report->MoveRow(2, 2));
  EXPECT_EQ(::GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);  // nothing moved, nothing written
  ASSERT_TRUE(report->MoveRow(1, 3));
  EXPECT_EQ(report->GetRowStocks()[1], stocks[1]);
  EXPECT_EQ(report->GetRowStocks()[3], stocks[0]);
  CPtrArray read;
  GetPublicData()->LoadBlockFile(&read, "测试板块", FALSE, nullptr, nullptr, nullptr);
  ASSERT_EQ(read.GetSize(), 3);
  EXPECT_EQ(read[0], stocks[1]);
  EXPECT_EQ(read[1], stocks[2]);
  EXPECT_EQ(read[2], stocks[0]);
  ::DeleteFile(path);
}

TEST_F(QuoteReportTest, TheSectorExportWritesOneLinePerStockOrSaysItFailed) {
  Open(0x1101);
  CStockInfo* first = static_cast<CStockInfo*>(report->GetRowStocks()[1]);
  CStockInfo* second = static_cast<CStockInfo*>(report->GetRowStocks()[2]);
  report->ClearRowList();
  report->GetRowStocks().Add(nullptr);
  const std::string empty = folder.Windows("empty.txt");
  EXPECT_EQ(report->WriteSectorText(empty.c_str()), 0);
  EXPECT_EQ(folder.Read("empty.txt"), "");
  report->GetRowStocks().Add(first);
  report->GetRowStocks().Add(second);
  const std::string two = folder.Windows("two.txt");
  EXPECT_EQ(report->WriteSectorText(two.c_str()), 2);
  char expected[128];
  snprintf(expected, sizeof expected, "%i %.6s %s\r\n%i %.6s %s\r\n", (int)(short)first->m_code.wMarketType,
           first->m_code.szCode, first->GetName().GetString(), (int)(short)second->m_code.wMarketType,
           second->m_code.szCode, second->GetName().GetString());
  EXPECT_EQ(folder.Read("two.txt"), expected);
  platform::desktop::PressKey(VK_RETURN);  // the failure's message box
  EXPECT_EQ(report->WriteSectorText(folder.Windows("no\\such\\x.txt").c_str()), -1);
  // An export that cannot finish leaves the file exported before.
  folder.MakeFolder(std::string("two.txt") + WHOLE_FILE_TEMP_SUFFIX);
  report->GetRowStocks().RemoveAll();
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_EQ(report->WriteSectorText(two.c_str()), -1);
  EXPECT_EQ(folder.Read("two.txt"), expected);
}

TEST_F(QuoteReportTest, APriceDroppedFromTheTableCarriesItsStock) {
  Open(0x1101);
  Answer(UnsortedRequest());
  CRect name, price;
  ASSERT_TRUE(report->GetCellRect(1, report->FindColumnById(10047), name));
  ASSERT_TRUE(report->GetCellRect(1, report->FindColumnById(10049), price));
  TablePricePoint target;
  // Over the name the last price is taken.
  ASSERT_EQ(report->GetPriceAtPoint(&target, name.CenterPoint().x, name.CenterPoint().y), 1);
  EXPECT_FLOAT_EQ(target.price, (float)atof(StripSubTags(Cell(1, 10049))));
  EXPECT_EQ(0, memcmp(&target.code, &report->GetRowStock(1)->m_code, sizeof target.code));
  EXPECT_EQ(report->GetPriceAtPoint(nullptr, price.left + 2, price.top + 2), 0);
}

TEST(SortedPageLayoutTest, UnitsAfterTheHeadByScopeAndFloats) {
  struct Case {
    int type, count;
    bool floats;
    int units, floatsAt;
  } cases[] = {
      {0x1101, 0, false, 3, 36},
      {0x1101, 40, true, 3 + 21, 36},          // one float per list entry from 36
      {0x800, 40, false, 43, 36 + 320},         // the codes
      {0x800, 41, true, 44 + 21, 36 + 328},     // codes, then floats
      {0x400, 0, false, 7, 72},                 // room for the int32 and the 32-byte name
      {0x400, 1, false, 8, 72},                 // 3 + ceil(4.5)
      {0x400, 40, true, 183 + 21, 72},          // the floats follow the name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SortedPageUnits(c.type, c.count, c.floats), c.units) << std::hex << c.type << std::dec << " " << c.count;
    EXPECT_EQ(SortedPageFloatsAt(c.type, c.count), c.floatsAt) << std::hex << c.type;
    // The floats always fit the packet.
    if (c.floats) {
      EXPECT_LE(c.floatsAt + 4 * c.count, 20 + 8 * c.units);
    }
  }
}

TEST_F(QuoteReportTest, ASectorSelectionAsksForItsSortedPageByNameAndTheLocalStoreAnswersIt) {
  Open(0x1101);
  CPtrArray members;
  for (int i = 3; i <= 5; ++i) members.Add(report->GetRowStocks()[i]);
  ASSERT_TRUE(GetPublicData()->SaveBlockFile("三只", BLOCK_SAVE_CREATE, nullptr, nullptr, FALSE));
  ASSERT_TRUE(GetPublicData()->SaveBlockFile("三只", BLOCK_SAVE_STOCKS, &members, nullptr, FALSE));
  ReportScope scope = report->GetScope();
  scope.kind = 0x400;
  scope.code.wMarketType = 0x400;
  scope.name = "三只";
  report->m_scope = scope;
  for (int id : {10051, 10122}) {
    const std::vector<BYTE> request = SortRequest(id);
    ASSERT_FALSE(request.empty()) << id;
    SHORT units, selector;
    int zero;
    memcpy(&units, request.data() + 16, 2);
    memcpy(&selector, request.data() + 20, 2);
    memcpy(&zero, request.data() + 36, 4);
    EXPECT_EQ((int)request.size(), 8 * units + 20);
    EXPECT_GE((int)request.size(), 72);
    EXPECT_EQ(selector, 0x400);
    EXPECT_EQ(zero, 0);
    EXPECT_STREQ((const char*)request.data() + 40, "三只") << id;  // the floats never cover the name
    if (id == 10122) {
      SHORT count;
      memcpy(&count, request.data() + 32, 2);
      EXPECT_EQ(8 * units + 20, 8 * SortedPageUnits(0x400, count, true) + 20);
    }
    // The local store selects the sector's stocks by that name.
    auto answers = ServeFromLocalStore(request.data(), (int)request.size());
    ASSERT_EQ(answers.size(), 1u) << id;
    SHORT records;
    memcpy(&records, answers[0].data() + 16, 2);
    EXPECT_EQ(records, 3) << id;
  }
  // A name that leaves the sector folder selects nothing, even where such a file is.
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadWholeFile(GetBlockFilePath("三只"), bytes));
  ASSERT_TRUE(WriteFileWhole(GetSpecialPath(SF_SETTING) + "三只.blk", bytes.data(), (int)bytes.size()));
  scope.name = "..\\Setting\\三只";
  report->m_scope = scope;
  sent.packets.clear();
  report->RequestOwnData(report->m_nSortColumn, -1, 1);
  ASSERT_EQ(sent.packets.size(), 1u);
  EXPECT_TRUE(ServeFromLocalStore(sent.packets[0].data(), (int)sent.packets[0].size()).empty());
  ::DeleteFile(GetBlockFilePath("三只"));
}

TEST_F(QuoteReportTest, AStockListSortCarriesTheCodeOfEveryListEntryNotOnlyThePagesOnes) {
  Open(0x1101);
  ASSERT_GE(report->GetPageCount(), 2);
  ReportScope scope = report->GetScope();
  scope.kind = 0x300;
  report->m_scope = scope;
  const std::vector<BYTE> request = SortRequest(10051);
  ASSERT_FALSE(request.empty());
  SHORT selector, count;
  memcpy(&selector, request.data() + 20, 2);
  memcpy(&count, request.data() + 32, 2);
  EXPECT_EQ(selector, 0x800);
  ASSERT_EQ(count, 40);
  for (int k = 0; k < count; ++k) {
    CodeInfo code;
    memcpy(&code, request.data() + 36 + 8 * k, 8);
    auto* stock = static_cast<CStockInfo*>(report->GetRowStocks()[1 + k]);
    EXPECT_EQ(0, memcmp(&code, &stock->m_code, 8)) << k;
  }
}

TEST_F(QuoteReportTest, ClearingTheSortReloadsTheListWithoutTouchingTheScope) {
  Open(0x1101);
  const ReportScope before = report->GetScope();
  ASSERT_NE(report->m_nSortColumn, -1);
  report->GetRowStocks().SetSize(1 + 5);  // as if the ranked list were cut
  EXPECT_TRUE(report->ClearSortColumn(FALSE));
  EXPECT_TRUE(report->GetScope().SameAs(before));
  EXPECT_EQ(report->GetRowStocks().GetSize(), 1 + 40);  // loaded again
}

TEST_F(QuoteReportTest, AMovedColumnSetIsWrittenBackWholeBesideTheOtherSets) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/TableColGroup.cfg",
               "[五列]\r\n0=10058\r\n1=10047\r\n2=10049\r\n3=10050\r\n4=10051\r\n[两列]\r\n0=10058\r\n1=10067\r\n");
  Open(0x1101);
  ASSERT_TRUE(report->ApplyColumnSet("五列"));
  report->AddColumnById(10067);
  report->RebuildColumnIndex();
  report->SaveColumnSet();
  CStringArray values;
  ASSERT_TRUE(ReadProfileSectionValues("五列", values, folder.Windows("Setting\\TableColGroup.cfg").c_str()));
  ASSERT_EQ(values.GetSize(), report->GetColumnCountOfTable());
  for (int i = 0; i < values.GetSize(); ++i)
    EXPECT_EQ(atoi(values[i]), static_cast<CQvGridColumn*>(report->m_columns[i])->GetId()) << i;
  EXPECT_EQ(values[values.GetSize() - 1], "10067");
  ASSERT_TRUE(ReadProfileSectionValues("两列", values, folder.Windows("Setting\\TableColGroup.cfg").c_str()));
  EXPECT_EQ(values.GetSize(), 2);
}

TEST_F(QuoteReportTest, RecordsOfAStockAreFoundOnlyWithinTheBytesThatCame) {
  Open(0x1101);
  auto* first = static_cast<CStockInfo*>(report->GetRowStocks()[1]);
  auto* second = static_cast<CStockInfo*>(report->GetRowStocks()[2]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const int length = 32 + QuotePartSize(first->m_code.wMarketType);
  // Records of first, second, first; the answer's count claims a thousand.
  std::vector<BYTE> answer(20 + 3 * length, 0);
  const int claimed = 1000;
  memcpy(answer.data() + 8, &second->m_code, 8);
  memcpy(answer.data() + 16, &claimed, 4);
  for (int k = 0; k < 3; ++k) memcpy(answer.data() + 20 + k * length, &(k == 1 ? second : first)->m_code, 8);
  struct Case {
    CStockInfo* stock;
    bool withList;
    int result;
  } cases[] = {{first, false, 0}, {second, false, 1}, {first, true, 2}, {second, true, 1}};
  for (const auto& c : cases) {
    const BYTE* record = nullptr;
    CPtrArray list;
    EXPECT_EQ(report->FindStockRecords(answer.data(), (int)answer.size(), &record, c.stock, c.withList ? &list : nullptr),
              c.result);
    if (!c.withList) {
      EXPECT_EQ(record, answer.data() + 20 + c.result * length);
    }
  }
  // Cut in the middle of the third record: only two are seen.
  CPtrArray list;
  EXPECT_EQ(report->FindStockRecords(answer.data(), 20 + 2 * length + 40, nullptr, first, &list), 1);
  EXPECT_TRUE(report->IsStockAnswer(answer.data(), (int)answer.size(), second));
  EXPECT_FALSE(report->IsStockAnswer(answer.data(), (int)answer.size(), first));
}

TEST(TableColMapTest, SectionsServeMarketsAndSectorNames) {
  struct Case {
    const char* section;
    const char* market;
    const char* sector;
    BOOL serves;
  } cases[] = {
      {"1***", "1101", nullptr, TRUE},   {"1***", "2101", nullptr, FALSE}, {"110*", "110F", nullptr, TRUE},
      {"110*", "1201", nullptr, FALSE},  {"1101,1201", "1201", nullptr, TRUE},
      {"*银行", nullptr, "银行", FALSE}, {"*银行", nullptr, "大银行", TRUE}, {"银行*", nullptr, "银行股", TRUE},
      {"科技,*能源", nullptr, "新能源", TRUE}, {"科技", nullptr, "高科技股", TRUE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableColMapSectionServes(c.section, c.market, c.sector), c.serves) << c.section << " " << (c.market ? c.market : c.sector);
}

// A ranked page places its stocks at the page's list entries; the stocks they displace take their
// old entries, so the list stays the market's stocks, each once, and a later sort by name or code
// shows no stock twice.
TEST_F(QuoteReportTest, ARankedPageKeepsTheListOneEntryPerStockForLaterLocalSorts) {
  Open(0x1101);
  std::set<void*> market;
  for (INT_PTR i = 1; i < report->GetRowStocks().GetSize(); ++i) market.insert(report->GetRowStocks()[i]);
  ASSERT_EQ(market.size(), 40u);
  auto listIsTheMarket = [&] {
    const CPtrArray& list = report->GetRowStocks();
    std::multiset<void*> entries;
    for (INT_PTR i = 1; i < list.GetSize(); ++i) entries.insert(list[i]);
    return entries == std::multiset<void*>(market.begin(), market.end());
  };
  for (int id : {10057, 10049}) {
    Answer(SortRequest(id));
    EXPECT_TRUE(listIsTheMarket()) << id;
  }
  const int nameCol = report->FindColumnById(10047);
  report->OnFixedRowClick(CQvCellId(0, nameCol), -1);
  EXPECT_TRUE(listIsTheMarket());
  std::set<CString> shown;
  for (int r = 1; r < report->GetRowCount(); ++r) {
    const CString code = Cell(r, 10058);
    if (!code.IsEmpty()) {
      EXPECT_TRUE(shown.insert(code).second) << code.GetString();
    }
  }
  EXPECT_GE(shown.size(), 8u);
}

// A ranked page answered again in a new order (a push): the row bar stays on its stock.
TEST_F(QuoteReportTest, TheRowBarFollowsItsStockWhenThePageIsRankedAnew) {
  Open(0x1101);
  const std::vector<BYTE> request = SortRequest(10049);
  auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_EQ(answers.size(), 1u);
  auto deliver = [&](std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)answer.size();
    notice.pData = answer.data();
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  };
  deliver(answers[0]);
  report->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  report->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(report->GetFocusCell().row, 3);
  CStockInfo* followed = report->GetFocusStock();
  ASSERT_NE(followed, nullptr);
  // The third item (a share's item: 32 + 112 bytes) moves to the top.
  std::vector<BYTE> moved = answers[0];
  const size_t item = 32 + 112;
  ASSERT_GE(moved.size(), 20 + 3 * item);
  std::rotate(moved.begin() + 20, moved.begin() + 20 + 2 * item, moved.begin() + 20 + 3 * item);
  deliver(moved);
  EXPECT_EQ(report->GetFocusCell().row, 1);
  EXPECT_EQ(report->GetFocusStock(), followed);
  EXPECT_EQ(report->GetRowStock(1), followed);
  for (int c = 0; c < report->GetColumnCount(); ++c) {
    EXPECT_EQ(*report->GetCellStateRef(1, c) & (GVIS_SELECTED | GVIS_HIGHLIGHT), GVIS_SELECTED | GVIS_HIGHLIGHT) << c;
    EXPECT_EQ(*report->GetCellStateRef(3, c) & GVIS_HIGHLIGHT, 0) << c;
  }
}

// The report made shorter and taller (a bar beside it shown or hidden, the main window sized): the
// rows per page change and the page is asked for anew, and the row bar stays on the stock it was
// on, also when that stock now stands on another page; a page still unanswered keeps the stock a
// restart asked it to follow.
TEST_F(QuoteReportTest, TheRowBarKeepsItsStockWhenTheReportIsResized) {
  Open(0x1101);
  Answer(SortRequest(10049));
  for (int k = 0; k < 7; ++k) report->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(report->GetFocusCell().row, 8);
  CStockInfo* followed = report->GetFocusStock();
  ASSERT_NE(followed, nullptr);
  struct Step {
    int rows;
    bool answered;
  };
  const Step steps[] = {{6, true}, {14, true}, {3, true}, {10, false}, {5, true}};
  for (const Step& step : steps) {
    sent.packets.clear();
    report->MoveWindow(0, 0, 900, 27 + 20 * step.rows);
    ASSERT_FALSE(sent.packets.empty()) << step.rows << " rows: the page is not asked for again";
    // Unanswered, the page waits for the next resize's answer; its bar still names its stock
    // (what a close saves for the next start).
    if (!step.answered) {
      EXPECT_EQ(report->GetFocusStock(), followed) << step.rows << " rows, unanswered";
      continue;
    }
    Answer(sent.packets.back());
    const int row = report->GetFocusCell().row;
    EXPECT_GE(row, report->GetFixedRowCount()) << step.rows;
    EXPECT_EQ(report->GetFocusStock(), followed) << step.rows << " rows";
    EXPECT_EQ(report->GetRowStock(row), followed) << step.rows << " rows";
  }
  // A restored report (its list entry in view, the stock to follow given) resized before its first
  // answer puts the bar on the stock it was given.
  const int entry = 12;
  CStockInfo* restored = report->GetListStock(entry);
  ASSERT_NE(restored, nullptr);
  ASSERT_NE(restored, followed);
  report->GoToRowPage(entry, TRUE);
  report->SetPendingFocusStock(restored);
  sent.packets.clear();
  report->MoveWindow(0, 0, 900, 27 + 20 * 8);
  ASSERT_FALSE(sent.packets.empty());
  Answer(sent.packets.back());
  EXPECT_EQ(report->GetFocusStock(), restored);
}

// The horizontal bar follows the width alone too: narrowed until its columns no longer fit, the
// report shows the bar (a row goes to it); widened again, the bar goes and the row comes back.
TEST_F(QuoteReportTest, TheHorizontalBarFollowsAChangeOfWidthAndGivesItsRowBack) {
  const int height = 27 + 20 * 10;
  Open(0x1101, height);
  const int all = report->GetVirtualWidth();
  report->MoveWindow(0, 0, all + 40, height);
  const int rows = report->GetRowsPerGroup();
  ASSERT_GT(rows, 1);
  EXPECT_FALSE(report->GetStyle() & WS_HSCROLL) << "every column fits";
  report->MoveWindow(0, 0, all / 2, height);
  EXPECT_TRUE(report->GetStyle() & WS_HSCROLL) << "half the columns are out of sight";
  EXPECT_LT(report->GetRowsPerGroup(), rows);
  // The widths the right bar takes and gives back, with the height unchanged each time.
  for (int width : {all + 40, all / 2, all + 200}) {
    report->MoveWindow(0, 0, width, height);
    const bool fits = width > all;
    EXPECT_EQ((report->GetStyle() & WS_HSCROLL) != 0, !fits) << width;
    if (fits) {
      EXPECT_EQ(report->GetRowsPerGroup(), rows) << width;
    }
  }
}

// The window's picture of the report, read through a window DC.
std::vector<COLORREF> WindowPicture(CWnd* wnd, int width, int height) {
  HDC window = ::GetDC(wnd->m_hWnd);
  platform::RecordingDC copy(width, height);
  ::BitBlt(copy, 0, 0, width, height, window, 0, 0, SRCCOPY);
  ::ReleaseDC(wnd->m_hWnd, window);
  std::vector<COLORREF> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(copy.Pixel(x, y));
  return out;
}

// A quote answer that moves one stock's price marks only the cells whose text changed: the
// window's next paint draws those and shows what a whole repaint shows.
TEST_F(QuoteReportTest, AnAnswerRepaintsOnlyTheCellsItChanged) {
  Open(0x1101);
  const std::vector<BYTE> request = UnsortedRequest();
  Answer(request);
  report->UpdateWindow();
  auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_FALSE(answers.empty());
  // The third record of the answer (row 3) ten cents higher.
  std::vector<BYTE>& answer = answers.front();
  size_t at = 20;
  for (int k = 0; k < 3; ++k) {
    CodeInfo code;
    memcpy(&code, answer.data() + at, 8);
    if (k < 2) at += 32 + QuotePartSize(code.wMarketType);
  }
  int price;
  memcpy(&price, answer.data() + at + 44, 4);
  price += 100;
  memcpy(answer.data() + at + 44, &price, 4);
  CodeInfo moved;
  memcpy(&moved, answer.data() + at, 8);
  int row = -1;
  ASSERT_NE(report->FindVisibleStockRow(moved, &row), nullptr);
  const CString before = Cell(row, 10049), other = Cell(row + 2, 10049);
  answer[2] = report->m_nLastSerial;  // the answer to the table's latest request
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = (int)answer.size();
  notice.pData = answer.data();
  report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  ASSERT_NE(Cell(row, 10049), before);
  size_t partial = 0;
  {
    platform::DrawRecorder recorder;
    report->UpdateWindow();
    partial = recorder.Calls(platform::DrawKind::Text).size();
  }
  CRect client;
  report->GetClientRect(client);
  platform::RecordingDC whole(client.Width(), client.Height());
  size_t all = 0;
  {
    platform::DrawRecorder recorder;
    report->OnDraw(CDC::FromHandle(whole.Handle()));
    all = recorder.Calls(platform::DrawKind::Text).size();
  }
  EXPECT_GT(partial, 0u);
  EXPECT_LT(partial * 3, all) << "the paint drew more than the changed cells";
  std::vector<COLORREF> expected;
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) expected.push_back(whole.Pixel(x, y));
  EXPECT_TRUE(WindowPicture(report, client.Width(), client.Height()) == expected);
  EXPECT_EQ(Cell(row + 2, 10049), other);
}

// A number written again unchanged keeps its text without being formatted anew; a text written over
// it in between, or another value, is formatted as ever.
TEST_F(QuoteReportTest, ANumberWrittenAgainIsFormattedWheneverItsCellShowsSomethingElse) {
  Open(0x1101);
  Answer(UnsortedRequest());
  const int col = report->FindColumnById(COLID_LAST);
  ASSERT_GE(col, 0);
  const int row = 1;
  struct Step {
    const char* overwrite;  // a text written over the cell first, or null
    int value;
    const char* shown;
  } steps[] = {
      {nullptr, 123456, "+1234.56"}, {nullptr, 123456, "+1234.56"}, {"x", 123456, "+1234.56"},
      {nullptr, -5, "-0.05"},        {"", -5, "-0.05"},             {nullptr, 123456, "+1234.56"},
  };
  for (const Step& step : steps) {
    if (step.overwrite) report->SetCellText(row, col, step.overwrite, CELL_WRITE_BY_POSITION, nullptr);
    report->SetCellValue(row, col, step.value, 0, 100, 2, CELL_WRITE_BY_POSITION, nullptr);
    EXPECT_EQ(report->GetItemText(row, col), step.shown) << step.value << " " << (step.overwrite ? step.overwrite : "-");
  }
  // A float of the same bits is a same value; another one is written.
  const float amount = 12345.0f, other = 12346.0f;
  report->SetCellDouble(row, col, &amount, 0, 100, 1, CELL_WRITE_BY_POSITION, nullptr);
  EXPECT_EQ(report->GetItemText(row, col), "+123.5");
  report->SetCellDouble(row, col, &amount, 0, 100, 1, CELL_WRITE_BY_POSITION, nullptr);
  EXPECT_EQ(report->GetItemText(row, col), "+123.5");
  report->SetCellDouble(row, col, &other, 0, 100, 1, CELL_WRITE_BY_POSITION, nullptr);
  EXPECT_EQ(report->GetItemText(row, col), "+123.5");
  report->SetCellDouble(row, col, &other, 0, 100, 2, CELL_WRITE_BY_POSITION, nullptr);
  EXPECT_EQ(report->GetItemText(row, col), "+123.46");
}

// An answer's walk skips the numbers whose cells show them already: each cell still shows its
// latest value whatever came between. A price that moves and moves back, a text written over the
// cell by other means, a base that turns the sign and back, and a column the table did not have
// at the last answer.
TEST_F(QuoteReportTest, AnAnswersCellsShowTheirLatestValuesWhateverCameBetween) {
  Open(0x1101);
  const std::vector<BYTE> request = UnsortedRequest();
  auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_FALSE(answers.empty());
  std::vector<BYTE> same = answers.front();
  same[2] = report->m_nLastSerial;  // the answer to the table's latest request
  // The first record: its stock's row, its last price (the stock part's fourth field) and its
  // first bid (the stock part's seventh).
  ASSERT_GE(same.size(), 20u + 32 + 112);
  CodeInfo code;
  memcpy(&code, same.data() + 20, 8);
  int row = -1;
  CStockInfo* stock = report->FindVisibleStockRow(code, &row);
  ASSERT_NE(stock, nullptr);
  int last, bid;
  memcpy(&last, same.data() + 20 + 32 + 12, 4);
  memcpy(&bid, same.data() + 20 + 32 + 24, 4);
  std::vector<BYTE> moved = same;
  const int higher = last + 100;
  memcpy(moved.data() + 20 + 32 + 12, &higher, 4);
  const int unit = GetPriceUnitOfCode(&code), decimals = GetPriceDecimals(&code);
  int step = unit;
  for (int d = 0; d < decimals; ++d) step /= 10;
  ASSERT_TRUE(step >= 1 && last % step == 0 && bid % step == 0 && last > 0) << last << " " << bid;
  // A price as the report shows it: the sign of its move from the base, then its value.
  const auto shown = [&](int price, int base) {
    char text[64];
    snprintf(text, sizeof text, "%c%.*f", price > base ? '+' : price < base ? '-' : ' ', decimals, (double)price / unit);
    return std::string(text);
  };
  const auto send = [&](const std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = (int)answer.size();
    notice.pData = const_cast<BYTE*>(answer.data());
    report->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  };
  const int prevClose = stock->m_nPrevClose;
  const int lastCol = report->FindColumnById(COLID_LAST);
  ASSERT_GE(lastCol, 0);
  ASSERT_LT(report->FindColumnById(COLID_BOOK_BID_PRICE), 0);
  struct Step {
    const char* name;
    const std::vector<BYTE>* answer;
    int price;
    int base;
    bool overwrite;  // a text written over the price cell first
  } steps[] = {
      {"first", &same, last, prevClose, false},       {"same again", &same, last, prevClose, false},
      {"moved", &moved, higher, prevClose, false},    {"moved back", &same, last, prevClose, false},
      {"written over", &same, last, prevClose, true}, {"base above", &same, last, last + 1, false},
      {"base back", &same, last, prevClose, false},
  };
  for (const Step& s : steps) {
    stock->m_nPrevClose = s.base;
    if (s.overwrite) report->SetItemText(row, lastCol, "x");
    send(*s.answer);
    EXPECT_EQ(std::string(Cell(row, COLID_LAST)), shown(s.price, s.base)) << s.name;
  }
  stock->m_nPrevClose = prevClose;
  // Columns added since the last answer are filled by the next one: a price, and a volume in lots
  // (the stock part's eighth field over its lot, the 27th).
  int bidVolume, lot;
  memcpy(&bidVolume, same.data() + 20 + 32 + 28, 4);
  memcpy(&lot, same.data() + 20 + 32 + 104, 4);
  if (lot == 0) lot = 100;
  const int lots = bidVolume / lot;
  ASSERT_GT(lots, 0);
  ASSERT_LT(report->FindColumnById(COLID_BOOK_BID_PRICE + 1), 0);
  report->AddColumnById(COLID_BOOK_BID_PRICE);
  report->AddColumnById(COLID_BOOK_BID_PRICE + 1);
  report->RebuildColumnIndex();
  send(same);
  EXPECT_EQ(std::string(Cell(row, COLID_BOOK_BID_PRICE)), shown(bid, prevClose));
  EXPECT_EQ(std::string(Cell(row, COLID_BOOK_BID_PRICE + 1)), "+" + std::to_string(lots));
  EXPECT_EQ(std::string(Cell(row, COLID_LAST)), shown(last, prevClose));
}

// An answer over rows of two markets: a market class's own text for a column reaches the rows of
// that class alone, and the next answer after the text has gone shows every row's value again.
TEST_F(QuoteReportTest, AMarketClassesColumnTextReachesItsOwnRowsAlone) {
  Open(0x1141, 27 + 20 * 130);
  CStockList* list = GetMarketList(MarketOfType(0x1201));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->AddText("10049-1200", "停牌"));
  const std::vector<BYTE> request = UnsortedRequest();
  Answer(request);
  // The market tables outlive the test: later tests of the program must not meet the text.
  list->m_texts.RemoveKey("10049-1200");
  const int shown = std::min(report->GetVisibleRowCount(), report->GetRowCount() - 1);
  std::set<WORD> types;
  for (int r = 1; r <= shown; ++r) {
    const CStockInfo* stock = report->GetRowStock(r);
    ASSERT_NE(stock, nullptr) << r;
    types.insert(stock->m_code.wMarketType);
    const bool shenzhen = (stock->m_code.wMarketType & 0xFFF0) == 0x1200;
    EXPECT_EQ(Cell(r, COLID_LAST) == "停牌", shenzhen) << r << " " << std::hex << stock->m_code.wMarketType;
    EXPECT_FALSE(Cell(r, COLID_LAST).IsEmpty()) << r;
    EXPECT_NE(Cell(r, COLID_OPEN), "停牌") << r;
  }
  EXPECT_EQ(types, (std::set<WORD>{0x1101, 0x1201}));
  Answer(request);
  for (int r = 1; r <= shown; ++r) EXPECT_NE(Cell(r, COLID_LAST), "停牌") << r;
}

// A stock's text in its market's information-source list ("NegativeIndex.ini" names the list
// file, whose key is the column id and whose entries are code=text) replaces that stock's pushed
// value in that column alone; the list is loaded when the market's rows are filled.
TEST_F(QuoteReportTest, AStocksInformationSourceTextReplacesItsPushedValue) {
  Open(0x1101);
  const std::vector<BYTE> request = UnsortedRequest();
  Answer(request);
  const CStockInfo* stock = report->GetRowStock(2);
  ASSERT_NE(stock, nullptr);
  const std::string code(stock->m_code.szCode, strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode));
  const CString setting = GetMarketFileFolder(MARKET_FOLDER_SETTING);
  struct Lists {
    CString setting;
    ~Lists() {  // the lists are the process's: no later test may meet them
      ::DeleteFile(setting + "NegativeIndex.ini");
      ::DeleteFile(setting + "1100.ini");
      LoadNegativeIndexSettings();
    }
  } lists{setting};
  ASSERT_TRUE(::WritePrivateProfileString("SHOWVALUE", "1100", "", setting + "NegativeIndex.ini"));
  const std::string entries = "999999=x\x02" + code + "=停牌";
  ASSERT_TRUE(::WritePrivateProfileString("INFO", "10049", entries.c_str(), setting + "1100.ini"));
  LoadNegativeIndexSettings();
  Answer(request);
  EXPECT_EQ(Cell(2, COLID_LAST), "停牌");
  EXPECT_NE(Cell(2, COLID_OPEN), "停牌");
  const int shown = std::min(report->GetVisibleRowCount(), report->GetRowCount() - 1);
  for (int r = 1; r <= shown; ++r)
    if (r != 2) { EXPECT_NE(Cell(r, COLID_LAST), "停牌") << r; }
  CString text;
  GetInfoSourceText(("10049-" + code).c_str(), 0x1101, text);
  EXPECT_EQ(text, "停牌");
}

// A market's own text for a column ("<id>-<market class>") replaces the pushed value of its stocks.
TEST_F(QuoteReportTest, AColumnsMarketTextReplacesItsPushedValue) {
  Open(0x1101);
  const std::vector<BYTE> request = UnsortedRequest();
  CStockList* list = GetMarketList(MarketOfType(0x1101));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->AddText("10049-1100", "停牌"));
  Answer(request);
  const CString last = Cell(1, COLID_LAST), open = Cell(1, COLID_OPEN);
  // The market tables outlive the test: later tests of the program must not meet the text.
  list->m_texts.RemoveKey("10049-1100");
  EXPECT_EQ(last, "停牌");
  EXPECT_NE(open, "停牌");
}

// Tiled page windows: a report in a page behind the active one keeps its rows when its window is
// resized (answers go to the active page alone, so pages laid out anew there stay empty); once
// its page is active again its next paint or resize lays the pages out and asks for them.
TEST_F(QuoteReportTest, AReportInAPageBehindKeepsItsRowsWhenResized) {
  auto* main = new CMDIFrameWnd;
  ASSERT_TRUE(main->Create(nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760)));
  auto* behind = new CMDIChildWnd;
  ASSERT_TRUE(behind->Create(nullptr, "报价", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 940, 300), main));
  report = new CGridTableReport;
  ASSERT_TRUE(report->CreateTable(behind, CRect(0, 0, 900, 27 + 20 * 10), 100));
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = 0x1101;
  ASSERT_EQ(report->SetScope(scope, 0), 1);
  Answer(SortRequest(10049));
  CStockInfo* top = report->GetRowStock(1);
  const CString price = Cell(1, 10049);
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(price.IsEmpty());

  auto* front = new CMDIChildWnd;
  ASSERT_TRUE(front->Create(nullptr, "资讯", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 300, 940, 600), main));
  main->MDIActivate(front);
  ASSERT_EQ(main->MDIGetActive(), front);
  for (int rows : {6, 14}) {
    sent.packets.clear();
    report->MoveWindow(0, 0, 900, 27 + 20 * rows);
    EXPECT_TRUE(sent.packets.empty()) << rows;
    EXPECT_EQ(report->GetRowStock(1), top) << rows;
    EXPECT_EQ(Cell(1, 10049), price) << rows;
  }

  // Maximised from behind, the window is resized before it comes forward: its first paint in front
  // lays the pages out for the height it has and asks for the rows it now shows.
  const int tiledRows = report->GetRowsPerGroup();
  main->MDIActivate(behind);
  sent.packets.clear();
  report->UpdateWindow();
  EXPECT_FALSE(sent.packets.empty());
  EXPECT_GT(report->GetRowsPerGroup(), tiledRows);

  sent.packets.clear();
  report->MoveWindow(0, 0, 900, 27 + 20 * 8);
  EXPECT_FALSE(sent.packets.empty());
  main->DestroyWindow();
}

}  // namespace
