// The information tree's files (folders and leaves of a tree file, unique items, the sector file of
// a query answer, shared records) and the information text view (page margins from the profile,
// automatic scrolling that stops at either end and never divides by a missing line height).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "info/web/InfoTextCtrl.h"
#include "info/web/NewsTreeCtrl.h"
#include "market/tests/MarketFixture.h"

namespace {

// Each test gets a visible popup host window, and the controls under test are made as its
// children. The tree objects belong to m_trees, which is released with the fixture after TearDown,
// so destroying the host takes the child windows away while their C++ objects still exist.
class InfoTreeAndTextTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    m_parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
  }
  void TearDown() override {
    if (::IsWindow(m_parent.m_hWnd)) m_parent.DestroyWindow();
    MarketTest::TearDown();
  }
  // The returned pointer stays owned by m_trees. The tree is stored only after Create, so the
  // control ids run 100, 101 and so on, one per tree of the test.
  CNewsTreeCtrl* MakeTree() {
    auto* tree = new CNewsTreeCtrl;
    tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &m_parent, 100 + (int)m_trees.size());
    m_trees.emplace_back(tree);
    return tree;
  }
  // A failed ASSERT returns from this helper alone: the test is marked failed, but its caller
  // carries on.
  static void Write(const CString& path, const std::string& text) {
    ASSERT_TRUE(WriteFileWhole(path, text.data(), text.size()));
  }
  // "A\B\K" paths of the leaves, in tree order, with their kinds.
  static void Walk(CNewsTreeCtrl* tree, HTREEITEM item, const std::string& prefix, std::vector<std::string>& out) {
    // Goes depth first, a folder before its children and then its next sibling. A leaf has no
    // child item, so the recursion below it ends at once on null.
    for (; item; item = tree->GetNextSiblingItem(item)) {
      const std::string path = prefix + (LPCSTR)tree->GetItemText(item);
      // Only items with a record get the "=kind:name" suffix, which is how the expected lists tell
      // leaves from folders.
      if (NewsTreeItem* record = tree->GetRecord(item))
        out.push_back(path + "=" + std::to_string(record->kind) + ":" + (LPCSTR)record->name);
      else
        out.push_back(path);
      Walk(tree, tree->GetChildItem(item), path + "\\", out);
    }
  }

  CWnd m_parent;
  std::vector<std::unique_ptr<CNewsTreeCtrl>> m_trees;
};

TEST_F(InfoTreeAndTextTest, TreeFilesMakeFoldersByTheirSectionsAndLeavesByTheirValues) {
  // Five values become leaves: K, L, M, P and Q. O has no semicolon, the 菜单分割条 key is a divider,
  // and the last two sections give neither folders nor leaves.
  const std::string file =
      "[A-B]\r\nK=N;url\r\nL=N;URL\r\nM=N;\r\nO=N\r\nP=N;x\r\n菜单分割条1=a;b\r\n"
      "[A-C]\r\nQ=Z;x\r\n[添加主菜单1]\r\nR=a;b\r\n[ _系统信息_ ]\r\nS=12\\12;12\\%s\r\n";
  for (bool stock : {false, true}) {
    const CString path = GetSpecialPath(SF_SETTING) + (stock ? "SelectStockTree.ini" : "InfoTree.ini");
    Write(path, file);
    CNewsTreeCtrl* tree = MakeTree();
    EXPECT_EQ(BuildNewsTreeFromFile(tree, path, stock), 5);
    std::vector<std::string> items;
    Walk(tree, tree->GetRootItem(), "", items);
    // A value's word after the semicolon picks the kind: "url" in either case gives 6, nothing
    // gives 255, and other text gives 4 in the information tree but 7 in the stock selection tree.
    const std::string query = stock ? "7" : "4";
    // Both sections start with A, so they share one top folder: three folders and five leaves.
    const std::vector<std::string> expected = {
        "A", "A\\B", "A\\B\\K=6:N", "A\\B\\L=6:N", "A\\B\\M=255:N", "A\\B\\P=" + query + ":N", "A\\C", "A\\C\\Q=" + query + ":Z",
    };
    EXPECT_EQ(items, expected) << path;
    HTREEITEM leaf = tree->FindChildItem("k", nullptr);
    ASSERT_NE(leaf, nullptr) << "found without regard to case";
    // The record keeps the section name unsplit and the key as written in the file, although the
    // tree shows A and B as separate folders.
    EXPECT_EQ(tree->GetRecord(leaf)->section, CString("A-B"));
    EXPECT_EQ(tree->GetRecord(leaf)->extra, CString("K"));
  }
}

TEST_F(InfoTreeAndTextTest, UniqueItemsAndRecordsSharedWithASecondTree) {
  CNewsTreeCtrl* tree = MakeTree();
  HTREEITEM folder = tree->InsertItem("我的收藏");
  ASSERT_NE(tree->InsertUniqueItem("我的收藏", "最近收藏", NEWS_ITEM_FAVOURITES, "f.fav", FALSE), nullptr);
  // The same text under the same parent is refused with null, and the first item stays.
  EXPECT_EQ(tree->InsertUniqueItem("我的收藏", "最近收藏", NEWS_ITEM_FAVOURITES, "f.fav", FALSE), nullptr);
  EXPECT_EQ(tree->GetChildItem(folder) != nullptr, true);
  // A parent that is not there puts the item at the root.
  HTREEITEM root = tree->InsertUniqueItem("没有", "新项", NEWS_ITEM_LIST, "s", FALSE);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree->GetParentItem(root), nullptr);
  // A second tree in mode 1 shares the records and frees none of them.
  CNewsTreeCtrl* shared = MakeTree();
  // The mode is set before the records are copied in, so that the tree already counts as a sharer
  // when it is destroyed below.
  shared->m_nMode = 1;
  tree->CopyItemsTo(shared, nullptr, nullptr);
  NewsTreeItem* record = tree->GetRecord(tree->FindChildItem("最近收藏", nullptr));
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(shared->ContainsRecord(record, nullptr));
  shared->DestroyWindow();
  EXPECT_EQ(record->section, CString("f.fav")) << "the record outlives the sharing tree";
}

TEST_F(InfoTreeAndTextTest, AQueryAnswerBecomesASectorFileOfKnownStocks) {
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 0}});
  const CString types = GetSpecialPath(SF_SETTING) + "SelectStockType.ini";
  Write(types, "[交易所代码]\r\nSH=1101\r\n[类型代号]\r\nA=A股\r\n");
  // Only the first two lines give a stock. SZ is missing from the exchange table, the fourth line
  // has no code, and 999999 is not in the test market.
  const std::string answer = "A,SH,600000\r\nB,SH,600000,注\r\nA,SZ,000001\r\nA,SH\r\nA,SH,999999\r\n";
  EXPECT_EQ(WriteSelectionBlock("选股结果", answer.c_str(), types), CString("选股结果"));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadWholeFile(GetSpecialPath(SF_BLOCK) + "选股结果.blk", bytes));
  // SH becomes market 1101 through the types file. A is labelled A股 from the same file, while B
  // has no entry there and shows its fourth field, 注. The same stock is written twice, since
  // repeats are not merged.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SELF\r\n1101.600000=浦发银行 [A股]\r\n1101.600000=浦发银行 [注]\r\n");
  EXPECT_EQ(WriteSelectionBlock("..\\escape", answer.c_str(), types), CString("")) << "a sector name is no path";
  EXPECT_EQ(WriteSelectionBlock("空", "", types), CString(""));
}

TEST_F(InfoTreeAndTextTest, PageMarginsComeFromTheProfileOnlyWhenWhole) {
  const CRect defaults(612, 1440, 1179, 1440);
  const int values[4] = {100, 200, 300, 400};
  // Four ints are 16 bytes, and each byte takes two letters, so a whole value has 32 letters.
  const CString whole = TextEncodeHexLetters(values, 16);
  struct Case {
    CString value;
    CRect margins;
  } const cases[] = {
      {whole, CRect(100, 200, 300, 400)},
      {whole.Left(31), defaults},  // odd length
      {whole.Left(24), defaults},  // twelve bytes
      {"", defaults},
  };
  // A null value makes WritePrivateProfileString delete the key, so the last case tests a missing
  // entry, not an empty one. The view is made anew after each write.
  for (const Case& c : cases) {
    ::WritePrivateProfileString("信息浏览-设置", "szPageMargin", c.value.IsEmpty() ? nullptr : (LPCSTR)c.value,
                                GetProfileIniPath());
    CInfoTextCtrl view;
    EXPECT_EQ(view.GetMargins(), c.margins) << (LPCSTR)c.value;
  }
}

TEST_F(InfoTreeAndTextTest, AutomaticScrollingStopsAtEitherEndAndAlwaysHasAPageSize) {
  CInfoTextWindow* window = CreateInfoTextCtrl(WS_CHILD | WS_VISIBLE, &m_parent, 256);
  ASSERT_NE(window, nullptr);
  auto* view = static_cast<CInfoTextCtrl*>(window->GetWnd());
  view->MoveWindow(0, 0, 300, 200);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "第" + std::to_string(i) + "行\r\n";
  // 200 lines are far more than a window 200 pixels high can show, so there is something to scroll
  // in both directions.
  view->SetText(text.c_str());
  // Whatever the recorded line height, a page step moves some lines.
  for (int height : {0, 1, 200, 5000}) EXPECT_GT(view->LinesPerPage(height), 0) << height;
  view->SendMessage(WM_COMMAND, ID_INFOTEXT_LINE_DOWN, 0);
  EXPECT_EQ(view->GetScrollInterval(), 1000u) << "line scrolling ticks every second";
  view->SendMessage(WM_COMMAND, ID_INFOTEXT_PAGE_DOWN, 0);
  EXPECT_GT(view->GetScrollStep(), 1);
  // The ticks are sent by hand, so the test need not wait for the real timer. The limit of 500
  // keeps it from hanging if scrolling never stops.
  for (int tick = 0; tick < 500 && view->GetScrollStep() != 0; ++tick) view->SendMessage(WM_TIMER, 0x1F10, 0);
  EXPECT_EQ(view->GetScrollStep(), 0) << "scrolling down ends when the rest fits";
  EXPECT_GT(view->GetRichEditCtrl().GetFirstVisibleLine(), 0);
  EXPECT_TRUE(view->IsAtScrollLimit(FALSE));
  view->SendMessage(WM_COMMAND, ID_INFOTEXT_PAGE_UP, 0);
  // The sign of the step is the direction: positive goes down, negative goes up, and zero means
  // scrolling has stopped.
  EXPECT_LT(view->GetScrollStep(), 0);
  for (int tick = 0; tick < 500 && view->GetScrollStep() != 0; ++tick) view->SendMessage(WM_TIMER, 0x1F10, 0);
  EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), 0) << "scrolling up ends at the first line";
  // TRUE asks about the top end and FALSE, as above, about the bottom.
  EXPECT_TRUE(view->IsAtScrollLimit(TRUE));
  window->Destroy();
}

}  // namespace
