// The shell folder tree in the folder chooser over a temporary home: filled from the desktop,
// opened on demand and sorted as the shell sorts, the chosen folder's path shown and handed
// back, a right click selecting, folders gone from disk, and every item's data freed.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "platform/testing/TempFolder.h"
#include "resources/Resource.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/ShlObj.h"

namespace desk = platform::desktop;

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct Chooser : CTevFileDialogHook {
  using CTevFileDialogHook::CTevFileDialogHook;
  using CTevFileDialogHook::m_tree;
};

class ShellFolderTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_objects = platform::LiveShellObjects();
    m_blocks = platform::TaskMemoryBlocksInUse();
    for (const char* folder : {"home", "home/Documents", "home/Documents/9", "home/Documents/10",
                               "home/Documents/2023", "home/Desktop", "home/Desktop/empty", "home/Desktop/gone",
                               "home/Desktop/gone/inner"})
      m_dir.MakeFolder(folder);
    for (const char8_t* folder : {u8"home/Documents/报表", u8"home/Documents/报表/月报", u8"home/Desktop/行情",
                                  u8"home/Desktop/行情/日线", u8"home/Desktop/行情/分钟"})
      m_dir.MakeFolder(U8(folder));
    m_dir.Write("home/Desktop/readme.txt", "x");
    resources::RegisterProgramResources();
  }
  void TearDown() override {
    if (m_chooser) {
      m_chooser->DestroyWindow();
      desk::Pump();
      m_chooser.reset();
    }
    // Closing the chooser freed every item's data, identifiers and folder.
    EXPECT_EQ(platform::LiveShellObjects(), m_objects);
    EXPECT_EQ(platform::TaskMemoryBlocksInUse(), m_blocks);
  }

  CShellFolderTree& Open() {
    m_chooser = std::make_unique<Chooser>(&m_chosen);
    EXPECT_TRUE(m_chooser->Create(IDD_FOLDER_HOOK));
    m_chooser->ShowWindow(SW_SHOW);
    desk::Pump();
    return m_chooser->m_tree;
  }

  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> names;
    CTreeCtrl& tree = m_chooser->m_tree;
    for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h))
      names.push_back((const char*)tree.GetItemText(h));
    return names;
  }

  HTREEITEM Find(HTREEITEM parent, const std::string& name) {
    CTreeCtrl& tree = m_chooser->m_tree;
    for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h))
      if (std::string(tree.GetItemText(h)) == name) return h;
    ADD_FAILURE() << "no item " << name;
    return nullptr;
  }

  std::string Shown() {
    CString text;
    m_chooser->GetDlgItemText(IDC_FOLDER_PATH, text);
    return (const char*)text;
  }

  platform::TempFolder m_dir;
  std::unique_ptr<Chooser> m_chooser;
  CString m_chosen = "unchanged";
  long m_objects = 0, m_blocks = 0;
};

TEST_F(ShellFolderTreeTest, OpensOnTheDesktopsFirstFolderExpandedAndSelected) {
  CShellFolderTree& tree = Open();
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"我的文档", "我的电脑", "empty", "gone", "行情"}));
  HTREEITEM documents = tree.GetRootItem();
  EXPECT_EQ(tree.GetSelectedItem(), documents);
  EXPECT_TRUE(tree.GetItemState(documents, TVIS_EXPANDED) & TVIS_EXPANDED);
  // Numbers by value, then the Chinese name; files are not in the tree.
  EXPECT_EQ(Children(documents), (std::vector<std::string>{"9", "10", "2023", "报表"}));
  EXPECT_EQ(Shown(), m_dir.Windows("home\\Documents"));
  // Expand buttons only where there are subfolders, before they are listed.
  EXPECT_TRUE(tree.ItemHasChildren(Find(documents, "报表")));
  EXPECT_FALSE(tree.ItemHasChildren(Find(documents, "9")));
  EXPECT_FALSE(tree.ItemHasChildren(Find(TVI_ROOT, "empty")));
  EXPECT_TRUE(tree.ItemHasChildren(Find(TVI_ROOT, "行情")));
  // The system's small icons: a closed folder, and an open one when selected.
  auto list = (HIMAGELIST)tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL);
  ASSERT_NE(list, nullptr);
  int image = -1, selected = -1, computerImage = -1, unused;
  tree.GetItemImage(Find(TVI_ROOT, "empty"), image, selected);
  tree.GetItemImage(Find(TVI_ROOT, "我的电脑"), computerImage, unused);
  EXPECT_NE(image, selected);
  EXPECT_NE(image, computerImage);
  EXPECT_LT(selected, ImageList_GetImageCount(list));
}

TEST_F(ShellFolderTreeTest, ExpandingTwiceListsTheFolderOnce) {
  CShellFolderTree& tree = Open();
  HTREEITEM market = Find(TVI_ROOT, "行情");
  EXPECT_EQ(Children(market), std::vector<std::string>{});
  ASSERT_TRUE(tree.Expand(market, TVE_EXPAND));
  EXPECT_EQ(Children(market), (std::vector<std::string>{"分钟", "日线"}));
  m_dir.MakeFolder(U8(u8"home/Desktop/行情/周线"));
  tree.Expand(market, TVE_COLLAPSE);
  tree.Expand(market, TVE_EXPAND);
  EXPECT_EQ(Children(market), (std::vector<std::string>{"分钟", "日线"}));
}

TEST_F(ShellFolderTreeTest, SelectingGivesThePathAndFillsAFolderNeverOpened) {
  CShellFolderTree& tree = Open();
  HTREEITEM market = Find(TVI_ROOT, "行情");
  ASSERT_TRUE(tree.SelectItem(market));
  EXPECT_EQ(Shown(), m_dir.Windows("home\\Desktop\\行情"));
  EXPECT_EQ(Children(market), (std::vector<std::string>{"分钟", "日线"}));
  EXPECT_TRUE(tree.GetItemState(market, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE);
  // Opening it afterwards lists nothing twice.
  tree.Expand(market, TVE_EXPAND);
  EXPECT_EQ(Children(market).size(), 2u);

  // A virtual folder has no path: the one shown stays. Its drive has one.
  HTREEITEM computer = Find(TVI_ROOT, "我的电脑");
  ASSERT_TRUE(tree.SelectItem(computer));
  EXPECT_EQ(Shown(), m_dir.Windows("home\\Desktop\\行情"));
  EXPECT_EQ(Children(computer), (std::vector<std::string>{"本地磁盘 (Z:)"}));
  ASSERT_TRUE(tree.SelectItem(tree.GetChildItem(computer)));
  EXPECT_EQ(Shown(), "Z:\\");

  ASSERT_TRUE(tree.SelectItem(Find(market, "日线")));
  m_chooser->OnOK();
  EXPECT_EQ(std::string(m_chosen), m_dir.Windows("home\\Desktop\\行情\\日线"));
}

TEST_F(ShellFolderTreeTest, ARightClickSelectsTheItemUnderTheCursor) {
  CShellFolderTree& tree = Open();
  HTREEITEM empty = Find(TVI_ROOT, "empty");
  RECT r;
  ASSERT_TRUE(tree.GetItemRect(empty, &r, TRUE));
  desk::ClickClient(tree.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2, desk::Button::Right);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), empty);
  EXPECT_EQ(Shown(), m_dir.Windows("home\\Desktop\\empty"));
  // Below the last item there is nothing to select.
  RECT client;
  tree.GetClientRect(&client);
  desk::ClickClient(tree.m_hWnd, 5, client.bottom - 2, desk::Button::Right);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), empty);
}

TEST_F(ShellFolderTreeTest, AFolderDeletedAfterListingGetsNoChildrenAndNoCrash) {
  CShellFolderTree& tree = Open();
  HTREEITEM gone = Find(TVI_ROOT, "gone");
  ASSERT_TRUE(tree.ItemHasChildren(gone));
  rmdir(m_dir.Linux("home/Desktop/gone/inner").c_str());
  rmdir(m_dir.Linux("home/Desktop/gone").c_str());
  tree.Expand(gone, TVE_EXPAND);
  EXPECT_EQ(Children(gone), std::vector<std::string>{});
  ASSERT_TRUE(tree.SelectItem(gone));
  EXPECT_EQ(Children(gone), std::vector<std::string>{});
  // A whole branch gone, selected before it was ever opened.
  HTREEITEM market = Find(TVI_ROOT, "行情");
  for (const char8_t* folder : {u8"home/Desktop/行情/日线", u8"home/Desktop/行情/分钟", u8"home/Desktop/行情"})
    rmdir(m_dir.Linux(U8(folder)).c_str());
  ASSERT_TRUE(tree.SelectItem(market));
  EXPECT_EQ(Children(market), std::vector<std::string>{});
  // The tree is refilled from what is there now.
  tree.FillFromDesktop();
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"我的文档", "我的电脑", "empty"}));
}

TEST_F(ShellFolderTreeTest, ClosingFreesEveryItemsData) {
  CShellFolderTree& tree = Open();
  tree.Expand(Find(TVI_ROOT, "行情"), TVE_EXPAND);
  HTREEITEM computer = Find(TVI_ROOT, "我的电脑");
  tree.Expand(computer, TVE_EXPAND);
  ASSERT_GT(tree.GetCount(), 10u);
  EXPECT_GT(platform::LiveShellObjects(), m_objects);
  m_chooser->DestroyWindow();
  desk::Pump();
  m_chooser.reset();  // the fixture checks that nothing is left
}

TEST_F(ShellFolderTreeTest, DeletingAnOpenChooserFreesEveryItemsData) {
  CShellFolderTree& tree = Open();
  tree.Expand(Find(TVI_ROOT, "行情"), TVE_EXPAND);
  m_chooser.reset();
  desk::Pump();
}

}  // namespace
