// The line style dialog: the boxes open on the entry's values, and OK writes only what a box has
// selected.
#include <gtest/gtest.h>

#include "chartbase/PublicData.h"
#include "tools/LineDialogs.h"

namespace {

struct LineStyleRun {
  explicit LineStyleRun(ColorSetting* entry) : dialog(entry, nullptr) {
    GetPublicData()->BuildDefaultItems();
    created = dialog.Create(IDD_SET_LINE_STYLE, nullptr);
  }
  ~LineStyleRun() {
    if (dialog.m_hWnd) dialog.DestroyWindow();
  }
  CDlgSetLineStyle dialog;
  BOOL created;
};

TEST(LineStyleDialog, OpensOnTheEntrysValuesAndWritesOnlyWhatIsSelected) {
  ColorSetting entry(RGB(1, 2, 3), PS_DASH, 3);
  {
    LineStyleRun run(&entry);
    ASSERT_TRUE(run.created);
    // Widths 1..7; styles solid, dot, dash, dash-dot, dash-dot-dot.
    ASSERT_EQ(run.dialog.WidthBox().GetCount(), 7);
    ASSERT_EQ(run.dialog.StyleBox().GetCount(), 5);
    EXPECT_EQ(run.dialog.WidthBox().GetCurSel(), 2);
    EXPECT_EQ(run.dialog.StyleBox().GetCurSel(), 2);  // dash is third
    run.dialog.StyleBox().SetCurSel(1);
    run.dialog.WidthBox().SetCurSel(6);
    run.dialog.OnOK();
  }
  EXPECT_EQ(entry.penStyle, PS_DOT);
  EXPECT_EQ(entry.penWidth, 7);
  // A style still -1 opens unselected and stays -1; the chosen width is stored.
  ColorSetting unstyled(RGB(1, 2, 3), -1, 1);
  {
    LineStyleRun run(&unstyled);
    EXPECT_EQ(run.dialog.StyleBox().GetCurSel(), -1);
    run.dialog.WidthBox().SetCurSel(3);
    run.dialog.OnOK();
  }
  EXPECT_EQ(unstyled.penStyle, -1);
  EXPECT_EQ(unstyled.penWidth, 4);
}

}  // namespace
