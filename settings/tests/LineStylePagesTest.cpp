// The "线条风格" and "直线状态" pages in a sheet on the headless desktop: what they show of the
// style block and the values, and what OK reads back.
#include "settings/LineStylePages.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

// Holds both pages and one sheet, of which a test opens a single page. Members go in reverse order
// of declaration, so the sheet is destroyed before the pages, and the temporary folder goes last.
struct LineStylePagesTest : ::testing::Test {
  platform::TempFolder folder;
  // The pages outlive the sheet that holds them.
  CLineStylePage page;
  CLineStatPage values;
  CPropertySheet sheet{"属性"};
  void SetUp() override { ResetProgramDirCaches(); }
  void TearDown() override {
    // A test can end with its sheet already closed by OK, so the window is destroyed just when one
    // is left.
    if (sheet.m_hWnd) sheet.DestroyWindow();
    platform::desktop::Pump();
  }
  // The members of a page have to be set before this call, since its controls are filled from them
  // as the window is made.
  void Open(CPropertyPage* page) {
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create(nullptr));
    platform::desktop::Pump();
  }
  void PressOk() {
    sheet.SendMessage(WM_COMMAND, IDOK, 0);
    platform::desktop::Pump();
  }
};

TEST_F(LineStylePagesTest, BoxesShowTheStyleBlockAndOkReadsTheChoices) {
  page.m_nWidth = 3, page.m_colour = RGB(0, 128, 0), page.m_nPenStyle = PS_DASH;
  Open(&page);
  EXPECT_EQ(7, page.m_widthBox.GetCount());
  // Width 3 sits at index 2, and index 4 is read back as 5 below: the index is the width less one.
  EXPECT_EQ(2, page.m_widthBox.GetCurSel());
  EXPECT_EQ(16, page.m_colourBox.GetCount());
  EXPECT_EQ(10, page.m_colourBox.GetCurSel());  // 深绿色
  EXPECT_STREQ("深绿色", page.m_colourBox.GetEntry(10)->text);
  // Styles in the order solid, dot, dash, dash-dot, dash-dot-dot.
  EXPECT_EQ(2, page.m_styleBox.GetCurSel());
  page.m_widthBox.SetCurSel(4);
  page.m_colourBox.SetCurSel(1);
  // The list order is not the order of the PS_ constants: index 1 is the dotted style, although
  // PS_DASH has the value 1.
  page.m_styleBox.SetCurSel(1);
  page.CheckDlgButton(IDC_LINE_RIGHT, BST_CHECKED);
  PressOk();
  EXPECT_EQ(1, page.m_bRead);
  EXPECT_EQ(5, page.m_nWidth);
  EXPECT_EQ(RGB(0, 0, 255), page.m_colour);
  EXPECT_EQ(PS_DOT, page.m_nPenStyle);
  EXPECT_EQ(0, page.m_bLeft);
  EXPECT_EQ(1, page.m_bRight);
}

TEST_F(LineStylePagesTest, AValueOutsideTheListsLeavesItsBoxEmptyAndOkThenReadsNothing) {
  // Neither the width 0 nor this colour is in its list, while the solid style is, at index 0.
  page.m_nWidth = 0, page.m_colour = RGB(1, 2, 3), page.m_nPenStyle = PS_SOLID;
  page.m_bExtension = 0;
  Open(&page);
  EXPECT_EQ(-1, page.m_widthBox.GetCurSel());
  EXPECT_EQ(-1, page.m_colourBox.GetCurSel());
  EXPECT_EQ(0, page.m_styleBox.GetCurSel());
  EXPECT_FALSE(page.GetDlgItem(IDC_LINE_LEFT)->IsWindowEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_LINE_TEXT)->IsWindowEnabled());
  // A valid choice, made to show that reading stops early: index 3 would change the style if the
  // page got as far as this box.
  page.m_styleBox.SetCurSel(3);
  PressOk();
  EXPECT_EQ(0, page.m_bRead);
  EXPECT_EQ(0, page.m_nWidth);
  EXPECT_EQ(PS_SOLID, page.m_nPenStyle);  // not read after the empty width box
  EXPECT_EQ(RGB(1, 2, 3), page.m_colour);
}

TEST_F(LineStylePagesTest, TheTextEditShowsAndReturnsTheTextWhenEnabled) {
  page.m_bTextEnabled = 1;
  page.m_strText = "突破";
  Open(&page);
  CString shown;
  page.GetDlgItemText(IDC_LINE_TEXT, shown);
  EXPECT_STREQ("突破", (LPCSTR)shown);
  page.SetDlgItemText(IDC_LINE_TEXT, "回踩");
  PressOk();
  EXPECT_STREQ("回踩", (LPCSTR)page.m_strText);
}

TEST_F(LineStylePagesTest, ValuePageShowsPositiveValuesAndReadsNegativesAsZero) {
  CLineStatPage& page = values;
  page.m_dValues[0] = 5, page.m_dValues[2] = 8;
  Open(&page);
  CString text;
  page.GetDlgItemText(IDC_LINE_VALUE_EDIT + 0, text);
  EXPECT_STREQ("5.000000", (LPCSTR)text);
  page.GetDlgItemText(IDC_LINE_VALUE_EDIT + 1, text);
  EXPECT_STREQ("", (LPCSTR)text);
  EXPECT_FALSE(page.GetDlgItem(IDC_LINE_VALUE_EDIT + 1)->IsWindowEnabled());
  EXPECT_EQ((UINT)BST_CHECKED, page.IsDlgButtonChecked(IDC_LINE_VALUE_CHECK + 2));
  // Ticking a box opens its edit; unticking empties it again.
  page.CheckDlgButton(IDC_LINE_VALUE_CHECK + 3, BST_CHECKED);
  // CheckDlgButton sets the state without notifying the parent, so the click is sent by hand to
  // run the page's handler.
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINE_VALUE_CHECK + 3, BN_CLICKED), 0);
  EXPECT_TRUE(page.GetDlgItem(IDC_LINE_VALUE_EDIT + 3)->IsWindowEnabled());
  page.SetDlgItemText(IDC_LINE_VALUE_EDIT + 3, "-3");
  page.CheckDlgButton(IDC_LINE_VALUE_CHECK + 2, BST_UNCHECKED);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINE_VALUE_CHECK + 2, BN_CLICKED), 0);
  PressOk();
  // Slot 2 held 8 and falls to 0 because its box was unticked; slot 3 is ticked, but its -3 counts
  // as 0.
  EXPECT_EQ(5.0, page.m_dValues[0]);
  EXPECT_EQ(0.0, page.m_dValues[2]);
  EXPECT_EQ(0.0, page.m_dValues[3]);
}

TEST(LineValues, TheCallerKeepsThePositiveValuesInOrderWithoutGaps) {
  const double in[LINE_STAT_VALUES] = {5, 0, 8, -1, 0.5};
  // Left uninitialised on purpose of the check: all slots are compared, so the slots after 5, 8
  // and 0.5 must be written as zeros too.
  double out[LINE_STAT_VALUES];
  CompactLineValues(in, out, LINE_STAT_VALUES);
  const double want[LINE_STAT_VALUES] = {5, 8, 0.5};
  for (int i = 0; i < LINE_STAT_VALUES; ++i) EXPECT_EQ(want[i], out[i]) << i;
}

}  // namespace
