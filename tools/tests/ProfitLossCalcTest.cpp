// The floating profit-and-loss calculator: bookings against plain arithmetic (averages, realised
// profit after tax, remaining funds), the refusals, the floating profit from a quote answer in the
// stock's own price unit, and ".ykh" files written whole and read back, a damaged one refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "chartbase/QvBase.h"
#include "companions/RecvSend/CommNotice.h"
#include "globals/Messages.h"
#include "display/Desktop.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketTable.h"
#include "market/PageFrameState.h"
#include "market/StockFind.h"
#include "tools/ProfitLossCalcDlg.h"

namespace {

class ProfitLossCalcTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    // Each case starts without a rate of its own in the profile.
    ::WritePrivateProfileString("浮动盈亏计算器", nullptr, nullptr, GetAppProfilePath());
    dialog = new CProfitLossCalcDlg(nullptr);
    ASSERT_TRUE(dialog->Create(IDD_PROFIT_LOSS, nullptr));
  }
  void TearDown() override {
    if (dialog && ::IsWindow(dialog->m_hWnd)) dialog->DestroyWindow();
    delete dialog;
    platform::desktop::Pump();
    SampleStoreTest::TearDown();
  }
  CStockInfo* Stock(WORD market, int index) {
    const CodeInfo code = SampleStockCode(market, index);
    return FindStockByCode(&code, FALSE);
  }
  // Chooses the stock and books one step: side 0 buy, 1 sell; commit 1 加入, 0 减出.
  BOOL Book(CStockInfo* stock, int side, int commit, const char* price, const char* quantity) {
    dialog->AddStockToCombo(stock);
    dialog->SetDlgItemText(IDC_PL_PRICE, price);
    dialog->SetDlgItemText(IDC_PL_QUANTITY, quantity);
    dialog->CheckRadioButton(IDC_PL_BUY, IDC_PL_SELL, side ? IDC_PL_SELL : IDC_PL_BUY);
    return dialog->ApplyTrade(commit, 0, 0);
  }
  CString Shown(int id) {
    CString text;
    dialog->GetDlgItemText(id, text);
    return text;
  }
  CProfitLossCalcDlg* dialog = nullptr;
};

TEST_F(ProfitLossCalcTest, BookingsFollowThePlainArithmeticOfAveragesTaxAndFunds) {
  CStockInfo* a = Stock(0x1100, 1);
  CStockInfo* b = Stock(0x1200, 2);
  ASSERT_TRUE(a && b);
  dialog->SetDlgItemText(IDC_PL_FUNDS, "100000");
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_ADD_FUNDS, BN_CLICKED), 0);
  EXPECT_EQ(dialog->GetTotalFunds(), 100000.0);

  // Two buys and a sell of one stock, a buy of another.
  ASSERT_TRUE(Book(a, 0, 1, "10.00", "100"));
  ASSERT_TRUE(Book(a, 0, 1, "12.00", "300"));
  ASSERT_TRUE(Book(a, 1, 1, "13.00", "100"));
  ASSERT_TRUE(Book(b, 0, 1, "8.50", "200"));
  ASSERT_EQ(dialog->GetRecordCount(), 2);

  const CProfitLossRecord& r = dialog->GetRecord(0);
  const double t = 10 * 0.001;  // the default rate, per mille
  const double averageBuy = (10.0 * 100 + 12.0 * 300) / 400;
  EXPECT_EQ(r.m_boughtQuantity, 400);
  EXPECT_NEAR(r.m_buyPrice, averageBuy, 1e-5);  // 11.50
  EXPECT_EQ(r.m_soldQuantity, 100);
  EXPECT_NEAR(r.m_sellPrice, 13.0, 1e-5);
  const double realised = 100 * (13.0 - averageBuy) - 100 * 13.0 * t - 100 * averageBuy * t;
  EXPECT_NEAR(r.m_profit, realised, 1e-3);
  EXPECT_NEAR(r.m_profit, 125.5, 1e-3);
  EXPECT_EQ(dialog->GetList().GetItemText(0, 2), CString("11.50"));
  EXPECT_EQ(dialog->GetList().GetItemText(0, 7), CString("125.50"));
  EXPECT_EQ(dialog->GetList().GetItemText(1, 3), CString("200"));

  // Remaining funds: what is held at cost, less what was sold, and tax on both sides' amounts.
  double used = 0;
  for (const auto& [qb, pb, qs, ps] : {std::tuple{400.0, averageBuy, 100.0, 13.0}, std::tuple{200.0, 8.5, 0.0, 0.0}})
    used += qb * pb - qs * ps + (qb * pb + qs * ps) * t;
  EXPECT_NEAR(dialog->GetRemainingFunds(), 100000 - used, 0.01);

  // A new tax rate works every record out again; quantities and averages stay.
  dialog->SetTaxRate(5);
  for (int i = 0; i < dialog->GetRecordCount(); ++i) dialog->ApplyTrade(1, 1, i);
  EXPECT_NEAR(dialog->GetRecord(0).m_profit, 100 * 1.5 - 100 * 13.0 * 0.005 - 100 * averageBuy * 0.005, 1e-3);
  EXPECT_EQ(dialog->GetRecord(0).m_boughtQuantity, 400);
}

TEST_F(ProfitLossCalcTest, RefusalsChangeNothingAndWithdrawingEverythingRemovesTheRecord) {
  CStockInfo* a = Stock(0x1100, 3);
  ASSERT_TRUE(a);
  struct Refused {
    int side, commit;
    const char *price, *quantity;
  };
  // Each refusal answers its message box.
  for (const Refused& c : {Refused{1, 1, "10", "100"}, Refused{0, 1, "0", "100"}, Refused{0, 1, "10", "0"}}) {
    platform::desktop::PressKey(VK_RETURN);
    EXPECT_FALSE(Book(a, c.side, c.commit, c.price, c.quantity));
  }
  EXPECT_EQ(dialog->GetRecordCount(), 0);
  EXPECT_FALSE(Book(a, 0, 0, "10", "100"));  // 减出 without a record: nothing, no message
  ASSERT_TRUE(Book(a, 0, 1, "10", "300"));
  ASSERT_TRUE(Book(a, 1, 1, "11", "100"));
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_FALSE(Book(a, 1, 1, "11", "201"));  // more than is held
  // Withdrawing more than is held (or sold) is refused instead of dropping the record.
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_FALSE(Book(a, 0, 0, "10", "201"));
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_FALSE(Book(a, 1, 0, "11", "101"));
  ASSERT_EQ(dialog->GetRecordCount(), 1);
  EXPECT_EQ(dialog->GetRecord(0).m_boughtQuantity, 300);
  EXPECT_EQ(dialog->GetRecord(0).m_soldQuantity, 100);
  ASSERT_TRUE(Book(a, 1, 0, "11", "100"));
  EXPECT_EQ(dialog->GetRecord(0).m_soldQuantity, 0);
  ASSERT_TRUE(Book(a, 0, 0, "10", "300"));
  EXPECT_EQ(dialog->GetRecordCount(), 0);
  EXPECT_EQ(dialog->GetList().GetItemCount(), 0);
}

TEST_F(ProfitLossCalcTest, TheFloatingProfitTakesTheLatestPriceInTheStocksOwnUnit) {
  CStockInfo* a = Stock(0x1100, 4);
  CStockInfo* hk = nullptr;
  CStockList* list = GetMarketList(SAMPLE_HONG_KONG);
  for (int i = 0; list && i < list->GetCount() && !hk; ++i)
    if (GetPriceUnitOfCode(&list->GetStock(i)->m_code) != GetPriceUnitOfCode(&a->m_code)) hk = list->GetStock(i);
  ASSERT_TRUE(a);
  ASSERT_TRUE(Book(a, 0, 1, "10", "1000"));
  ASSERT_TRUE(Book(a, 1, 1, "11", "400"));
  if (hk) {
    ASSERT_TRUE(Book(hk, 0, 1, "50", "500"));
  }
  // A quote answer with the calculator's index byte: one record a stock, latest price at 44.
  std::vector<BYTE> answer(20, 0);
  const WORD type = 0x0201;
  memcpy(answer.data(), &type, 2);
  answer[2] = 0x67;
  std::vector<std::pair<CStockInfo*, double>> prices = {{a, 12.34}};
  if (hk) prices.push_back({hk, 55.5});
  for (const auto& [stock, yuan] : prices) {
    BYTE probe[8];
    memcpy(probe, &stock->m_code, 8);
    std::vector<BYTE> record(GetQuoteRecordSize(probe), 0);
    ASSERT_GE(record.size(), 48u);
    memcpy(record.data(), &stock->m_code, 8);
    const int latest = (int)std::lround(yuan * GetPriceUnitOfCode(&stock->m_code));
    memcpy(&record[44], &latest, 4);
    answer.insert(answer.end(), record.begin(), record.end());
  }
  const int count = (int)prices.size();
  memcpy(&answer[16], &count, 4);
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answer.size();
  notice.pData = answer.data();
  EXPECT_EQ(dialog->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice), 1);
  EXPECT_NEAR(dialog->GetRecord(0).m_floatingProfit, (12.34 - 10.0) * (1000 - 400), 0.05);
  if (hk) {
    EXPECT_NEAR(dialog->GetRecord(1).m_floatingProfit, (55.5 - 50.0) * 500, 0.05);
  }
  CString sums;
  sums.Format("%.2f/%.2f", dialog->GetRecord(0).m_profit + (hk ? dialog->GetRecord(1).m_profit : 0),
              dialog->GetRecord(0).m_floatingProfit + (hk ? dialog->GetRecord(1).m_floatingProfit : 0));
  EXPECT_EQ(Shown(IDC_PL_RESULT), sums);
  // Another index byte is another window's quotes; a count past the bytes stops at the bytes.
  answer[2] = 0x66;
  EXPECT_EQ(dialog->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice), 0);
  answer[2] = 0x67;
  const int many = 1000;
  memcpy(&answer[16], &many, 4);
  EXPECT_EQ(dialog->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice), 1);
}

TEST_F(ProfitLossCalcTest, CalculationFilesAreWrittenWholeAndADamagedOneIsRefused) {
  CStockInfo* a = Stock(0x1100, 5);
  ASSERT_TRUE(a);
  dialog->SetDlgItemText(IDC_PL_FUNDS, "50000");
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_ADD_FUNDS, BN_CLICKED), 0);
  ASSERT_TRUE(Book(a, 0, 1, "9.5", "1000"));
  ASSERT_TRUE(Book(a, 1, 1, "10.5", "300"));
  const CString path = Folder().WindowsPath().c_str() + CString("\\book.ykh");
  ASSERT_TRUE(dialog->SaveFile(path));

  // The layout: funds, rate, count, then the record: code, market, texts and figures.
  std::ifstream in(Folder().LinuxPath() + "/book.ykh", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 24u + 8);
  double total;
  float rate;
  int count;
  memcpy(&total, &bytes[0], 8);
  memcpy(&rate, &bytes[16], 4);
  memcpy(&count, &bytes[20], 4);
  EXPECT_EQ(total, 50000.0);
  EXPECT_EQ(rate, 10.0f);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(memcmp(&bytes[24], a->m_code.szCode, 6), 0);
  WORD market;
  memcpy(&market, &bytes[30], 2);
  EXPECT_EQ(market, a->m_code.wMarketType);
  EXPECT_EQ(bytes[32], 6);  // the code text's length byte

  CProfitLossCalcDlg* second = new CProfitLossCalcDlg(nullptr);
  ASSERT_TRUE(second->Create(IDD_PROFIT_LOSS, nullptr));
  ASSERT_TRUE(second->LoadFile(path));
  ASSERT_EQ(second->GetRecordCount(), 1);
  const CProfitLossRecord& r = second->GetRecord(0);
  EXPECT_EQ(r.m_boughtQuantity, 1000);
  EXPECT_EQ(r.m_soldQuantity, 300);
  EXPECT_EQ(r.m_bought.GetSize(), 1);
  EXPECT_EQ(r.m_sold[0].quantity, 300);
  EXPECT_EQ(r.m_sold[0].price, 10.5f);
  EXPECT_EQ(second->GetRemainingFunds(), dialog->GetRemainingFunds());

  // Cut short, or a count far past the bytes: refused, the file left as it was.
  for (size_t keep : {bytes.size() - 3, (size_t)24}) {
    std::vector<char> damaged(bytes.begin(), bytes.begin() + (long)keep);
    if (keep == 24) {
      const int huge = 50000000;
      memcpy(&damaged[20], &huge, 4);
    }
    std::ofstream(Folder().LinuxPath() + "/bad.ykh", std::ios::binary).write(damaged.data(), (long)damaged.size());
    platform::desktop::PressKey(VK_RETURN);  // 打开文档有误!
    EXPECT_FALSE(second->LoadFile(Folder().WindowsPath().c_str() + CString("\\bad.ykh")));
    EXPECT_EQ(second->GetRecordCount(), 0);
    EXPECT_EQ(second->GetList().GetItemCount(), 0);
    std::ifstream again(Folder().LinuxPath() + "/bad.ykh", std::ios::binary | std::ios::ate);
    EXPECT_EQ((size_t)again.tellg(), keep);
  }
  second->DestroyWindow();
  delete second;
}

TEST_F(ProfitLossCalcTest, TheRateComesFromTheProfileAndGoesBackAtTheEnd) {
  EXPECT_EQ(dialog->GetTaxRate(), 10.0f);
  EXPECT_EQ(Shown(IDC_PL_TAX_TEXT), CString("千分之10.0"));
  char kept[32] = {};
  ::GetPrivateProfileString("浮动盈亏计算器", "税率", "", kept, sizeof kept, GetAppProfilePath());
  EXPECT_STREQ(kept, "10");
  dialog->SetTaxRate(7.5f);
  dialog->DestroyWindow();
  delete dialog;
  ::GetPrivateProfileString("浮动盈亏计算器", "税率", "", kept, sizeof kept, GetAppProfilePath());
  EXPECT_STREQ(kept, "7.500000");
  dialog = new CProfitLossCalcDlg(nullptr);
  ASSERT_TRUE(dialog->Create(IDD_PROFIT_LOSS, nullptr));
  EXPECT_EQ(dialog->GetTaxRate(), 7.5f);
}

}  // namespace
