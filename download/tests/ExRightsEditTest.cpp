// The ex-rights editor's values: per-ten-share input stored per share with its factor and cash
// term, the list's number texts, and the record dialog's refusal of a future date.
#include "download/ExRightsEditDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ExRightsEdit, PerShareValuesFactorAndCashTerm) {
  ExRightsItem item{};
  item.fBonus = 10 / 10.0f;
  item.fRights = 5 / 10.0f;
  item.fPrice = 8;
  item.fCash = 2 / 10.0f;
  ComputeExRightsTerms(item);
  // factor = 1 + bonus + rights; cash term = price x rights - cash, by hand
  EXPECT_FLOAT_EQ(item.fFactor, 1.0f + 1.0f + 0.5f);
  EXPECT_FLOAT_EQ(item.fCashTerm, 8.0f * 0.5f - 0.2f);
  ExRightsItem cashOnly{};
  cashOnly.fCash = 0.3f;
  ComputeExRightsTerms(cashOnly);
  EXPECT_FLOAT_EQ(cashOnly.fFactor, 1.0f);
  EXPECT_FLOAT_EQ(cashOnly.fCashTerm, -0.3f);

  const struct {
    double value;
    const char* text;
  } cases[] = {{10, "10"}, {2.5, "2.5"}, {0.125, "0.125"}, {0, "0"}, {3.1004, "3.1"}};
  for (const auto& c : cases) EXPECT_EQ(std::string((LPCSTR)ExRightsValueText(c.value)), c.text) << c.value;
}

namespace {
struct RecordingRecord : CExRightsRecordDlg {
  using CExRightsRecordDlg::CExRightsRecordDlg;
  std::vector<std::string> asked;
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text);
    return IDNO;
  }
};
}  // namespace

TEST(ExRightsEdit, TheRecordDialogRefusesADateToComeAndDropsAnEmptyItem) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  RecordingRecord future(&owner, CExRightsRecordDlg::MODE_ADD);
  future.m_nToday = 20070101;
  future.m_item.nDay = 20070301;
  ASSERT_TRUE(future.Create(IDD_EXRIGHTS_RECORD, &owner));
  future.SetDlgItemText(IDC_RECORD_BONUS, "10");
  future.OnOK();
  ASSERT_EQ(future.asked.size(), 1u);
  EXPECT_EQ(future.asked[0], "对不起，您不能选择还没有到来的时间！请选择有效的时间...");
  EXPECT_TRUE(::IsWindow(future.m_hWnd));
  future.DestroyWindow();

  RecordingRecord empty(&owner, CExRightsRecordDlg::MODE_ADD);
  empty.m_nToday = 20070101;
  empty.m_item.nDay = 20061201;
  ASSERT_TRUE(empty.Create(IDD_EXRIGHTS_RECORD, &owner));
  empty.OnOK();
  EXPECT_TRUE(empty.asked.empty());
  EXPECT_EQ(empty.m_item.nDay, 0);  // all four values 0: nothing to add
  owner.DestroyWindow();
}
