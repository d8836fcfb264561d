// The information tree bar: the tree built from "InfoTree.ini", its records, the favourites
// folder kept across a rebuild, and the rebuild on a complete tree-file notice only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DlgToolBarInfoTree.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "testing/TempFolder.h"
#include "companions/RecvSend/PacketTypes.h"

namespace desk = platform::desktop;

namespace {

// The tree as "a/b/c" paths in order.
void Paths(CTreeCtrl* tree, HTREEITEM parent, const std::string& prefix, std::vector<std::string>& out) {
  for (HTREEITEM c = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); c; c = tree->GetNextSiblingItem(c)) {
    const std::string path = prefix + std::string(tree->GetItemText(c));
    out.push_back(path);
    Paths(tree, c, path + "/", out);
  }
}

struct InfoTreeBarTest : ::testing::Test {
  platform::TempFolder folder;
  CFrameWnd* frame = nullptr;
  CMapWordToPtr map{10};
  CDlgToolBarInfoTree* bar = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    // The content mixes valid items with ones that must leave no trace in the tree: a separator
    // key, a value without a semicolon and a section whose name starts with an underscore.
    folder.Write("Setting/InfoTree.ini",
                 "[公司-研究]\r\n报告=r1;url\r\n菜单分割条1=x;y\r\n"
                 "[公司-研究-晨会]\r\n纪要=m1;info\r\n无类型=m2;\r\n坏值=nosemicolon\r\n"
                 "[公司]\r\n公告=a1;URL;extra\r\n"
                 "[_系统信息_]\r\n隐藏=h;url\r\n");
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "info", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
    bar = CDlgToolBarInfoTree::CreateInfoTreeBar(frame, &map);
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    bar->DestroyWindow();
    // The bar does not delete itself with its window, so the test does it; a CFrameWnd does, so
    // for the frame destroying the window is enough.
    delete bar;
    frame->DestroyWindow();
    desk::Pump();
    ResetProgramDirCaches();
  }
  std::vector<std::string> Tree() {
    std::vector<std::string> out;
    Paths(bar->GetInfoTree(), nullptr, "", out);
    return out;
  }
  HTREEITEM Find(std::initializer_list<const char*> path) {
    // Null stands for the top level; each item found becomes the parent for the next name.
    HTREEITEM at = nullptr;
    for (const char* p : path) at = CDlgToolBarInfoTree::FindChildItem(bar->GetInfoTree(), p, at);
    return at;
  }
};

TEST_F(InfoTreeBarTest, SectionsBecomeFoldersAndKeysItemsWithTheirKinds) {
  ASSERT_NE(bar->GetInfoTree(), nullptr);
  // 公司 is first made as the parent of 研究, so the later section [公司] adds 公告 to the same folder,
  // after 研究.
  EXPECT_EQ(Tree(), (std::vector<std::string>{"公司", "公司/研究", "公司/研究/报告", "公司/研究/晨会", "公司/研究/晨会/纪要",
                                              "公司/研究/晨会/无类型", "公司/公告"}));
  struct Case {
    std::initializer_list<const char*> path;
    // The kind comes from the text after the first semicolon, in upper or lower case: url and URL
    // give 6, info gives 4, and an empty one gives 0xFF. A further field, as in "a1;URL;extra",
    // changes neither kind nor target.
    BYTE kind;
    const char* target;
  } cases[] = {{{"公司", "研究", "报告"}, 6, "r1"},
               {{"公司", "研究", "晨会", "纪要"}, 4, "m1"},
               {{"公司", "研究", "晨会", "无类型"}, 0xFF, "m2"},
               {{"公司", "公告"}, 6, "a1"}};
  for (const Case& c : cases) {
    InfoTreeItemRecord* record = bar->GetRecord(Find(c.path));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, c.kind);
    EXPECT_EQ(record->target, c.target);
  }
  EXPECT_EQ(bar->GetTabStrip()->GetItemCount(), 1);  // no formula plug-in here: only "资讯"
}

TEST_F(InfoTreeBarTest, FavouritesSurviveARebuildOnlyOnACompleteNotice) {
  // An empty folder name puts the item in 我的资讯, which is made on demand; adding the same item
  // again is refused with null.
  ASSERT_NE(bar->AddTreeItem("", "收藏一", 4, "t1", ""), nullptr);
  EXPECT_EQ(bar->AddTreeItem("", "收藏一", 4, "t1", ""), nullptr);  // once only
  folder.Write("Setting/InfoTree.ini", "[新闻]\r\n要闻=n1;url\r\n");
  BYTE answer[20] = {};
  const WORD type = PACKET_FILE;
  memcpy(answer, &type, 2);
  CommNotice notice{};
  notice.nStage = 1;
  notice.pData = answer;
  bar->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  EXPECT_NE(Find({"公司"}), nullptr);  // a partial notice changes nothing
  notice.nStage = 4;
  bar->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  // Stage 4 is the complete notice: the old 公司 branch is gone, while the favourites folder, which
  // is not in the file, comes back ahead of the file's sections.
  EXPECT_EQ(Tree(), (std::vector<std::string>{"我的资讯", "我的资讯/收藏一", "新闻", "新闻/要闻"}));
  bar->DeleteTreeItem("", "收藏一");
  EXPECT_EQ(Find({"我的资讯", "收藏一"}), nullptr);
  // Deleting a name that is not there must simply return.
  bar->DeleteTreeItem("", "不存在");
}

}  // namespace
