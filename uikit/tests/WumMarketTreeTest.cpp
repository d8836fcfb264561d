// The check-box market tree: a click on a check box gives its state to every item below, a click
// on a label only selects, and the space bar toggles the caret item and what lies below it.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/WumMarketTree.h"

namespace desk = platform::desktop;

namespace {

class WumMarketTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(10, 10, 310, 310), nullptr, 0));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                            CRect(0, 0, 300, 300), &parent, 77));
    root = tree.InsertItem("所有品种");
    shanghai = tree.InsertItem("上海", root);
    shenzhen = tree.InsertItem("深圳", root);
    leaf = tree.InsertItem("上海A股", shanghai);
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(shanghai, TVE_EXPAND);
    desk::Pump();
  }
  void TearDown() override {
    tree.DestroyWindow();
    parent.DestroyWindow();
    desk::Pump();
  }
  // A point of the item with the wanted hit-test flag, searched along its row.
  CPoint PointOn(HTREEITEM item, UINT flag) {
    CRect row;
    tree.GetItemRect(item, &row, FALSE);
    for (int x = row.left; x < row.right; ++x) {
      UINT hit = 0;
      if (tree.HitTest(CPoint(x, row.CenterPoint().y), &hit) == item && (hit & flag)) return CPoint(x, row.CenterPoint().y);
    }
    ADD_FAILURE() << "no such place";
    return CPoint(-1, -1);
  }
  void Click(CPoint at) {
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    desk::Pump();
  }
  CWnd parent;
  CWumMarketTree tree;
  HTREEITEM root{}, shanghai{}, shenzhen{}, leaf{};
};

TEST_F(WumMarketTreeTest, ACheckBoxClickGivesItsStateToEveryItemBelow) {
  Click(PointOn(root, TVHT_ONITEMSTATEICON));
  for (HTREEITEM item : {root, shanghai, shenzhen, leaf}) EXPECT_TRUE(tree.GetCheck(item));
  EXPECT_EQ(tree.GetSelectedItem(), root);
  Click(PointOn(root, TVHT_ONITEMSTATEICON));
  for (HTREEITEM item : {root, shanghai, shenzhen, leaf}) EXPECT_FALSE(tree.GetCheck(item));
  // One class only: its market follows, the other class stays.
  Click(PointOn(shanghai, TVHT_ONITEMSTATEICON));
  EXPECT_TRUE(tree.GetCheck(shanghai));
  EXPECT_TRUE(tree.GetCheck(leaf));
  EXPECT_FALSE(tree.GetCheck(shenzhen));
  EXPECT_FALSE(tree.GetCheck(root));
}

TEST_F(WumMarketTreeTest, ALabelClickSelectsAndTheSpaceBarTogglesTheCaretItem) {
  Click(PointOn(shenzhen, TVHT_ONITEMLABEL));
  EXPECT_EQ(tree.GetSelectedItem(), shenzhen);
  for (HTREEITEM item : {root, shanghai, shenzhen, leaf}) EXPECT_FALSE(tree.GetCheck(item));
  tree.SelectItem(leaf);
  tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  desk::Pump();
  EXPECT_TRUE(tree.GetCheck(leaf));
  EXPECT_FALSE(tree.GetCheck(shanghai));
  tree.SelectItem(shanghai);
  tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  desk::Pump();
  EXPECT_TRUE(tree.GetCheck(shanghai));
  EXPECT_TRUE(tree.GetCheck(leaf));  // given, not toggled
}

}  // namespace
