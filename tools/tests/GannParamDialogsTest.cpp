// The Gann parameter dialogs on the headless desktop: how they show a record, what confirming
// writes back, and the number check every field goes through.
#include "tools/GannParamDialogs.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

// Checks the number reader behind the Gann parameter fields, then the square and hexagon dialogs.
// Each dialog gets a pointer to a record: Create shows its values in the controls, the test
// changes some of them, and OnOK writes the controls back into the same record. The record
// therefore has to outlive the dialog, and nothing is compared in it before OnOK has run.
TEST(GannNumber, OnlyDigitsSignsAndPointsPass) {
  struct Case {
    const char* text;
    BOOL fraction;
    BOOL valid;
    double value;
  } cases[] = {
      {"  12.5  ", TRUE, TRUE, 12.5}, {"12,5", TRUE, FALSE, 0}, {"", TRUE, TRUE, 0},     {"1-2", TRUE, TRUE, 1},
      {"0.5", TRUE, TRUE, 0.5},       {"9.5", FALSE, FALSE, 0}, {"+25", FALSE, TRUE, 25}, {"abc", TRUE, FALSE, 0},
  };
  // The check looks at characters, not at grammar: "1-2" passes and reads as 1, because conversion
  // stops at the second sign. Empty text is valid and gives 0.
  for (const Case& c : cases) {
    // A preset that no row expects, so a valid text whose value was never written shows up, even
    // where 0 is due.
    double value = -99;
    EXPECT_EQ(c.valid, ReadGannNumber(c.text, c.fraction, &value)) << c.text;
    if (c.valid) {
      EXPECT_DOUBLE_EQ(c.value, value) << c.text;
    }
  }
}

struct GannParamDialogsTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override { ResetProgramDirCaches(); }
  void TearDown() override { platform::desktop::Pump(); }
  // Returns a temporary: the callers' LPCSTR casts are good only until the end of the check they
  // stand in.
  static CString Text(CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
  }
};

TEST_F(GannParamDialogsTest, SquareShowsTheRecordAndConfirmingWritesTheChoices) {
  GannSquareParam record{10.0, 0.1, 25, 0, 1, 1};
  CDlgGannSquareParam dialog(nullptr, &record);
  ASSERT_TRUE(dialog.Create(IDD_GANN_SQUARE_PARAM, nullptr));
  EXPECT_STREQ("0.100", (LPCSTR)Text(dialog, IDC_GANN_STEP));
  EXPECT_STREQ("25 *", (LPCSTR)Text(dialog, IDC_GANN_GRID));
  EXPECT_STREQ("支撑位", (LPCSTR)Text(dialog, IDC_GANN_ALGORITHM));
  EXPECT_STREQ("10.000", (LPCSTR)Text(dialog, IDC_GANN_START_PRICE));
  EXPECT_STREQ("逆时针排列 *", (LPCSTR)Text(dialog, IDC_GANN_LAYOUT));
  EXPECT_EQ((UINT)BST_CHECKED, dialog.IsDlgButtonChecked(IDC_GANN_SHOW_NUMBERS));
  dialog.SetDlgItemText(IDC_GANN_STEP, " 0.5 ");
  dialog.SetDlgItemText(IDC_GANN_START_PRICE, "12.5");
  ((CComboBox*)dialog.GetDlgItem(IDC_GANN_GRID))->SetCurSel(0);
  ((CComboBox*)dialog.GetDlgItem(IDC_GANN_LAYOUT))->SetCurSel(1);
  dialog.CheckDlgButton(IDC_GANN_SHOW_NUMBERS, BST_UNCHECKED);
  dialog.OnOK();
  // The algorithm was left on 支撑位, which is stored as descending 1.
  EXPECT_DOUBLE_EQ(0.5, record.step);
  EXPECT_EQ(7, record.gridCount);  // "7 *" without its star
  EXPECT_EQ(1, record.descending);
  EXPECT_DOUBLE_EQ(12.5, record.startPrice);
  EXPECT_EQ(1, record.layout);
  EXPECT_EQ(0, record.showNumbers);
  // Covers both outcomes of OnOK, with the window still standing or already gone.
  if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
}

TEST_F(GannParamDialogsTest, HexagonShowsAndReturnsItsDate) {
  GannHexagonParam record{12.5, 10, 20240321};
  CDlgGannHexagon dialog(nullptr, &record);
  ASSERT_TRUE(dialog.Create(IDD_GANN_HEXAGON_PARAM, nullptr));
  EXPECT_STREQ("12.500", (LPCSTR)Text(dialog, IDC_GANN_START_PRICE));
  EXPECT_STREQ("10.000", (LPCSTR)Text(dialog, IDC_GANN_STEP));
  SYSTEMTIME t{};
  // GDT_VALID means that the picker holds a date; the fields of t count only then.
  ASSERT_EQ(GDT_VALID, (int)::SendMessage(dialog.GetDlgItem(IDC_GANN_DATE)->m_hWnd, DTM_GETSYSTEMTIME, 0, (LPARAM)&t));
  EXPECT_EQ(2024, t.wYear);
  EXPECT_EQ(3, t.wMonth);
  EXPECT_EQ(21, t.wDay);
  // The year stays from the read above: 2024 x 10000 + 6 x 100 + 1 = 20240601.
  t.wMonth = 6, t.wDay = 1;
  ::SendMessage(dialog.GetDlgItem(IDC_GANN_DATE)->m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
  dialog.SetDlgItemText(IDC_GANN_STEP, "100");
  dialog.OnOK();
  EXPECT_EQ(20240601, record.date);
  EXPECT_DOUBLE_EQ(100, record.coefficient);
  // Untouched, the price still goes through its text "12.500" and comes back whole.
  EXPECT_DOUBLE_EQ(12.5, record.startPrice);
  if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
}

}  // namespace
