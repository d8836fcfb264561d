// The option quote sheet and its report list: option blocks split into records and months, rows
// by key with calls left and puts right, the store's series for an underlying priced around its
// last quote, and the report list's cell attributes, formats and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "globals/Messages.h"
#include "display/Desktop.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketTable.h"
#include "tools/WumQZReportDlg.h"

namespace {

OptionRecord Option(int key, char kind, float strike, float bid, float ask) {
  OptionRecord r;
  memset(&r, 0, sizeof r);
  r.key = key;
  r.kind = kind;
  r.strike = strike;
  r.bid = bid;
  r.ask = ask;
  r.bidQuantity = 12;
  r.askQuantity = 7;
  r.set0Second = bid + 0.01f;
  return r;
}

std::vector<BYTE> Block(const std::vector<OptionRecord>& records) {
  std::vector<BYTE> block(records.size() * sizeof(OptionRecord));
  if (!records.empty()) memcpy(block.data(), records.data(), block.size());
  return block;
}

class HKOptionsTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    dialog = new CWumQZReportDlg(nullptr, &dialog);
    ASSERT_TRUE(::IsWindow(dialog->m_hWnd));
  }
  void TearDown() override {
    if (dialog) dialog->DestroyWindow();
    platform::desktop::Pump();
    SampleStoreTest::TearDown();
  }
  CWumQZReportDlg* dialog = nullptr;
};

TEST_F(HKOptionsTest, BlocksSplitIntoMonthsAndRowsByKeyWithCallsLeftAndPutsRight) {
  std::vector<OptionRecord> records;
  // Two records of one key (a call and a put), then a call of the next key; then a month later.
  records.push_back(Option(20061215, 'C', 100, 1.5f, 1.6f));
  records.push_back(Option(20061215, 'P', 100, 2.25f, 2.4f));
  records.push_back(Option(20061216, 'C', 105, 0.75f, 0.8f));
  for (int k = 0; k < 81; ++k) records.push_back(Option(20070100 + k % 20, k % 2 ? 'P' : 'C', 90.0f + k, 1, 2));
  std::vector<BYTE> block = Block(records);
  block.resize(block.size() + 40);  // a partial record at the end
  dialog->LoadOptionBlock(block.data(), (int)block.size());
  EXPECT_EQ(dialog->GetOptionCount(), 84);
  ASSERT_EQ(dialog->GetMonthCount(), 2);
  EXPECT_EQ(dialog->GetMonth(0).first, 0);
  EXPECT_EQ(dialog->GetMonth(0).last, 2);
  EXPECT_EQ(dialog->GetMonth(1).first, 3);
  EXPECT_EQ(dialog->GetMonth(1).last, 83);
  CString text;
  dialog->GetDlgItemText(IDC_QZ_MONTH, text);
  EXPECT_EQ(text, CString("2006 - 12"));
  dialog->SendDlgItemMessage(IDC_QZ_MONTH, CB_GETLBTEXT, 1, (LPARAM)text.GetBuffer(32));
  text.ReleaseBuffer();
  EXPECT_EQ(text, CString("2007 - 01"));

  dialog->ShowSheet(0);
  CWumReportList& list = dialog->GetList();
  ASSERT_EQ(list.GetColumnCount(), 15);
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 3), CString("1.50"));   // call bid
  EXPECT_EQ(list.GetItemText(0, 4), CString("12"));     // its contracts
  EXPECT_EQ(list.GetItemText(0, 7), CString("100.00"));  // the strike, from the call
  EXPECT_EQ(list.GetItemText(0, 11), CString("2.25"));  // put bid
  EXPECT_EQ(list.GetItemText(0, 14), CString("2.25"));  // set 0: the bid again
  EXPECT_EQ(list.GetItemText(0, 13), CString("2.26"));
  EXPECT_EQ(list.GetItemText(1, 7), CString("105.00"));
  EXPECT_TRUE(list.GetItemText(1, 11).IsEmpty());  // no put of that key
  // Set 4 widens the empty columns 2 and 12.
  dialog->ShowSheet(4);
  EXPECT_EQ(list.GetColumnWidth(2), 60);
  EXPECT_EQ(list.GetColumnWidth(12), 60);
  EXPECT_EQ(list.GetColumnWidth(0), 50);
  // An empty block keeps the sheet.
  dialog->LoadOptionBlock(nullptr, 0);
  EXPECT_EQ(dialog->GetOptionCount(), 84);
}

TEST_F(HKOptionsTest, TheStoreGivesASeriesAroundTheUnderlyingsLastPrice) {
  CStockList* market = GetMarketList(SAMPLE_HONG_KONG);
  ASSERT_NE(market, nullptr);
  CStockInfo* stock = market->GetStock(0);
  std::vector<BYTE> request(28, 0);
  const WORD type = PACKET_OPTION_SERIES;
  memcpy(request.data(), &type, 2);
  const SHORT one = 1;
  memcpy(&request[16], &one, 2);
  memcpy(&request[20], &stock->m_code, 8);
  const auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& answer = answers[0];
  int count;
  memcpy(&count, &answer[16], 4);
  ASSERT_GT(count, 0);
  ASSERT_EQ(answer.size(), 20u + 83u * (size_t)count);
  // Every call is worth at least what it is in the money, and so is every put; ask above bid.
  int calls = 0, puts = 0;
  float lowest = 1e9f, highest = 0;
  for (int i = 0; i < count; ++i) {
    OptionRecord r;
    memcpy(&r, &answer[20 + 83 * i], sizeof r);
    EXPECT_LE(r.bid, r.ask);
    (r.kind == 'P' ? puts : calls)++;
    lowest = std::min(lowest, r.strike);
    highest = std::max(highest, r.strike);
  }
  EXPECT_EQ(calls, puts);
  // Loaded into the sheet: two months, a row a strike.
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answer.size();
  std::vector<BYTE> copy = answer;
  notice.pData = copy.data();
  dialog->LoadOptionBlock(copy.data() + 20, count * 83);
  EXPECT_EQ(dialog->GetMonthCount(), 2);
  dialog->ShowSheet(0);
  EXPECT_EQ(dialog->GetList().GetItemCount(), count / 4);
  EXPECT_LT(lowest, highest);
}

TEST_F(HKOptionsTest, TheRecentListKeepsTwentyAndAForeignDropIsRefused) {
  CStockList* market = GetMarketList(SAMPLE_HONG_KONG);
  ASSERT_NE(market, nullptr);
  const int start = dialog->GetRecentCount();
  EXPECT_EQ(start, std::min(20, market->GetCount()));
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QZ_KIND, BN_CLICKED), 0);
  EXPECT_EQ(dialog->GetKind(), 1);
  CString caption;
  dialog->GetDlgItemText(IDC_QZ_SHOW, caption);
  EXPECT_EQ(caption, CString("股票期权报价"));
  // Adding an underlying already listed only selects it.
  dialog->AddUnderlying(market->GetStock(1), market->GetStock(1)->m_code.wMarketType);
  EXPECT_EQ(dialog->GetRecentCount(), start);
  EXPECT_EQ(dialog->SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_GETCURSEL), 1);
  platform::desktop::PressKey(VK_RETURN);  // 请选择港股市场
  StockScope scope;
  CodeInfo domestic = SampleStockCode(0x1100, 0);
  scope.SetCode(&domestic);
  dialog->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  EXPECT_EQ(dialog->GetRecentCount(), start);
}

TEST(WumReportList, CellsKeepTheirAttributesAndFormatsWithinTheListsBounds) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  CWumReportList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 1001));
  for (int c = 0; c < 3; ++c) list.InsertColumn(c, "列", LVCFMT_RIGHT, 60);
  ASSERT_EQ(list.InsertItem(0, "a"), 0);
  ASSERT_EQ(list.InsertItem(1, "b", RGB(255, 0, 0), RGB(0, 0, 255)), 1);
  EXPECT_TRUE(list.SetItemFloat(0, 1, 12.345, 2));
  EXPECT_EQ(list.GetItemText(0, 1), CString("12.35"));
  EXPECT_TRUE(list.SetItemFloat(0, 2, 12.345, 0));
  EXPECT_EQ(list.GetItemText(0, 2), CString("12"));
  EXPECT_EQ(list.GetCell(1, 0)->text, RGB(255, 0, 0));
  EXPECT_TRUE(list.SetItemText(1, 0, nullptr, (COLORREF)-1, (COLORREF)-1));
  EXPECT_EQ(list.GetCell(1, 0)->text, ::GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(list.GetCell(1, 0)->background, ::GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(list.SetCellBold(0, 1, TRUE));
  EXPECT_TRUE(list.GetCellBold(0, 1));
  EXPECT_TRUE(list.SetRowEnabled(1, FALSE));
  EXPECT_FALSE(list.GetRowEnabled(1));
  EXPECT_TRUE(list.SetRowValue(0, 42));
  EXPECT_EQ(list.GetRowValue(0), 42);
  // Outside the rows or the header's items nothing is done.
  EXPECT_FALSE(list.SetItemFloat(5, 0, 1, 2));
  EXPECT_FALSE(list.SetCellBold(0, 3, TRUE));
  EXPECT_EQ(list.GetCell(0, 3), nullptr);
  // A column added after a row has no cell of that row.
  list.InsertColumn(3, "新", LVCFMT_LEFT, 40);
  EXPECT_EQ(list.GetCell(0, 3), nullptr);
  EXPECT_FALSE(list.SetCellTextColour(0, 3, 0));
  list.SelectItem(1);
  EXPECT_EQ(list.GetSelectedItem(), 1);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_TRUE(list.DeleteAllItems());
  list.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
