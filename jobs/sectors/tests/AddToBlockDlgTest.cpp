// The sector manager on the headless desktop over a small sector folder: what it lists, and what
// each command leaves in the member and class files, with the questions it asks answered here.
#include "jobs/sectors/AddToBlockDlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/SectorFile.h"
#include "globals/Messages.h"
#include "jobs/sectors/tests/SectorFolder.h"
#include "market/tests/MarketFixture.h"
#include "pageframe/HostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"

namespace {

// Answers the dialog's questions in order (IDYES when none are left) and keeps what was asked.

class AddToBlockDlgTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 3)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "600001", "邯郸钢铁", "HDGT", 0}, {0x1101, "600002", "齐鲁石化", "QLSH", 0}});
    Write("Block/block.def", "[行业板块]\r\n银行=\r\n钢铁=\r\n");
    Write("Block/UsrDefblock.def", "[自定义板块]\r\n我的=\r\n自选板块=\r\n");
    Write("Block/银行.blk", MemberFileBytes({"600000"}));
    Write("Block/钢铁.blk", MemberFileBytes({"600001"}));
    Write("Block/我的.blk", MemberFileBytes({"600001", "999999", "600002"}));
    BindHost<CDialogHost>(&host);
  }
  void TearDown() override {
    if (dialog && ::IsWindow(dialog->m_hWnd)) dialog->DestroyWindow();
    dialog.reset();
    platform::desktop::Pump();
    BindHost<CDialogHost>(nullptr);
    MarketTest::TearDown();
  }
  void Write(const std::string& relative, const std::string& bytes) { WriteProgramFile(m_folder, relative, bytes); }
  std::string Read(const std::string& relative) { return ReadProgramFile(m_folder, relative); }
  CAddToBlockDlg& Open(int mode) {
    dialog = std::make_unique<CAddToBlockDlg>(mode, nullptr);
    EXPECT_TRUE(dialog->Create(IDD_ADD_TO_BLOCK, nullptr));
    return *dialog;
  }
  static std::vector<std::string> Items(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCSTR)list.GetItemText(i, 0));
    return out;
  }
  static void Select(CListCtrl& list, int item) {
    list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  BOOL Enabled(int id) { return dialog->GetDlgItem(id)->IsWindowEnabled(); }
  std::string UserClasses() { return Read("Block/UsrDefblock.def"); }

  AnsweringDialogHost host{IDYES};
  std::unique_ptr<CAddToBlockDlg> dialog;
};

TEST_F(AddToBlockDlgTest, ClassesSectorsAndMembersAreListedFromTheFiles) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  EXPECT_EQ(Items(d.m_classList), (std::vector<std::string>{"自定义板块", "行业板块"}));
  EXPECT_EQ(Items(d.m_sectorList), (std::vector<std::string>{"自选板块", "我的"}));
  EXPECT_EQ(Read("Block/自选板块.blk"), "");  // created empty on opening
  EXPECT_TRUE(Enabled(IDC_BLOCK_NEW) && Enabled(IDC_BLOCK_DELETE));

  Select(d.m_sectorList, 1);
  // Codes the market tables do not know are not listed.
  EXPECT_EQ(Items(d.m_memberList), (std::vector<std::string>{"邯郸钢铁", "齐鲁石化"}));
  EXPECT_STREQ((LPCSTR)d.m_strStatus, "我的 股票数:   2只");

  Select(d.m_classList, 1);
  EXPECT_EQ(d.GetCurrentClass(), CString("行业板块"));
  EXPECT_EQ(Items(d.m_sectorList), (std::vector<std::string>{"银行", "钢铁"}));
  EXPECT_FALSE(Enabled(IDC_BLOCK_NEW));
  EXPECT_FALSE(Enabled(IDC_BLOCK_DELETE));
}

// New sectors: the member file starts empty and the class file names it; a name that is taken
// (on screen, or by a sector of another class) or that is no plain file and ini key is refused
// with a message and changes no file.
TEST_F(AddToBlockDlgTest, ANewSectorIsStoredAndBadNamesAreRefused) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  EXPECT_TRUE(d.CreateSector("  新的  "));
  EXPECT_EQ(Read("Block/新的.blk"), "");
  EXPECT_NE(UserClasses().find("新的="), std::string::npos);
  EXPECT_EQ(d.GetSelectedSector(), CString("新的"));

  const std::string bank = Read("Block/银行.blk");
  const std::string classes = UserClasses();
  struct Refused {
    const char* name;
    const char* message;
  } refused[] = {{"新的", "板块名重复"}, {"银行", "板块名重复"}, {"..\\Setting\\x", "不能"}, {"a=b", "不能"},
                 {"[甲]", "不能"}, {"一二三四五六七八九十一二三四五六七", "不能"}};
  for (const Refused& r : refused) {
    host.asked.clear();
    EXPECT_FALSE(d.CreateSector(r.name)) << r.name;
    ASSERT_EQ(host.asked.size(), 1u) << r.name;
    EXPECT_NE(host.asked[0].find(r.message), std::string::npos) << r.name;
  }
  EXPECT_EQ(Read("Block/银行.blk"), bank);
  EXPECT_EQ(UserClasses(), classes);
  // Names on screen are told apart by case, but member files are not: "ABC" would empty abc's.
  EXPECT_TRUE(d.CreateSector("abc"));
  Write("Block/abc.blk", MemberFileBytes({"600000"}));
  EXPECT_FALSE(d.CreateSector("ABC"));
  EXPECT_EQ(Read("Block/abc.blk"), MemberFileBytes({"600000"}));
}

TEST_F(AddToBlockDlgTest, RenamingMovesTheMembersAndRefusesWhatItMust) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  const std::string members = Read("Block/我的.blk");
  // 33 bytes (the last of 17 two-byte characters cut in half would be 34): refused with the limit.
  EXPECT_FALSE(d.RenameSector(1, "一二三四五六七八九十一二三四五六七"));
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_NE(host.asked[0].find("32"), std::string::npos);
  EXPECT_FALSE(d.RenameSector(1, "自选板块"));
  EXPECT_FALSE(d.RenameSector(0, "别的"));  // the own picks keep their name
  EXPECT_FALSE(d.RenameSector(1, "银行"));  // another class's sector keeps its file
  EXPECT_EQ(Read("Block/银行.blk"), MemberFileBytes({"600000"}));

  EXPECT_TRUE(d.RenameSector(1, " 一二三四五六七八九十一二三四五六 "));  // 32 bytes
  EXPECT_EQ(Read("Block/一二三四五六七八九十一二三四五六.blk"), members);
  EXPECT_EQ(Read("Block/我的.blk"), "<missing>");
  EXPECT_NE(UserClasses().find("一二三四五六七八九十一二三四五六="), std::string::npos);
  EXPECT_EQ(UserClasses().find("我的="), std::string::npos);
}

// Deleting asks first; No keeps everything; the own picks are never deleted; the Delete key does
// nothing where the button is disabled (a system class).
TEST_F(AddToBlockDlgTest, DeletingAsksAndHonoursTheDisabledButton) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  Select(d.m_sectorList, 1);
  host.answers = {IDNO};
  d.OnDeleteSector();
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600001", "999999", "600002"}));

  host.answers = {IDYES};
  d.OnDeleteSector();
  EXPECT_EQ(Read("Block/我的.blk"), "<missing>");
  EXPECT_EQ(UserClasses().find("我的="), std::string::npos);
  EXPECT_EQ(Items(d.m_sectorList), (std::vector<std::string>{"自选板块"}));

  host.asked.clear();
  host.answers = {IDYES, IDOK};
  Select(d.m_sectorList, 0);
  d.OnDeleteSector();
  ASSERT_EQ(host.asked.size(), 2u);
  EXPECT_STREQ(host.asked[1].c_str(), "对不起,自选板块不能删除!");
  EXPECT_EQ(Read("Block/自选板块.blk"), "");

  Select(d.m_classList, 1);
  Select(d.m_sectorList, 0);
  host.asked.clear();
  MSG key{d.m_sectorList.m_hWnd, WM_KEYDOWN, VK_DELETE, 0};
  d.PreTranslateMessage(&key);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(Read("Block/银行.blk"), MemberFileBytes({"600000"}));
}

TEST_F(AddToBlockDlgTest, EmptyingAndRemovingRewriteTheMemberFile) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  Select(d.m_sectorList, 1);
  Select(d.m_memberList, 0);
  d.OnRemoveCode();
  // The unknown code goes with the rewrite; the other stock stays.
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600002"}));
  EXPECT_EQ(Items(d.m_memberList), (std::vector<std::string>{"齐鲁石化"}));

  CPtrArray more;
  more.Add(GetMarketList(0x1100)->GetStock(0));
  more.Add(GetMarketList(0x1100)->GetStock(2));
  EXPECT_EQ(d.AddStocksToSelected(more), 1);
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600002", "600000"}));

  host.answers = {IDNO};
  d.OnEmptySector();
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600002", "600000"}));
  host.answers = {IDYES};
  d.OnEmptySector();
  EXPECT_EQ(Read("Block/我的.blk"), "");
  EXPECT_EQ(d.m_memberList.GetItemCount(), 0);
}

// Deleting a class: the protected ones are refused; "自定义板块" loses its section only.
TEST_F(AddToBlockDlgTest, ClassesAreDeletedOnlyWhenTheyMayBe) {
  CAddToBlockDlg& d = Open(BLOCKDLG_SETTINGS);
  Select(d.m_classList, 1);
  d.DeleteClass();
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_NE(host.asked[0].find("分类不能删除"), std::string::npos);

  Select(d.m_classList, 0);
  host.asked.clear();
  d.DeleteClass();
  EXPECT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(UserClasses().find("[自定义板块]"), std::string::npos);
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600001", "999999", "600002"}));
  EXPECT_EQ(Items(d.m_classList), (std::vector<std::string>{"自定义板块", "行业板块"}));
}

// The chosen sector goes to the opener; with mode 2 and an opener that does not take it, the
// page's stocks would be added by the dialog itself.
TEST_F(AddToBlockDlgTest, OkReportsTheChosenSectorToTheOpener) {
  struct Opener : CWnd {
    CString name;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == g_nMsgCompileData && wParam == 2) {
        name = *reinterpret_cast<const CString*>(lParam);
        return 1;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } opener;
  ASSERT_TRUE(opener.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  dialog = std::make_unique<CAddToBlockDlg>(BLOCKDLG_CHOICE_ONLY, &opener);
  ASSERT_TRUE(dialog->Create(IDD_ADD_TO_BLOCK, &opener));
  EXPECT_FALSE(dialog->m_memberList.IsWindowVisible());
  Select(dialog->m_sectorList, 1);
  dialog->OnOK();
  EXPECT_EQ(opener.name, CString("我的"));
  dialog.reset();
  opener.DestroyWindow();
}

}  // namespace
